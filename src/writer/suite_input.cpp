/*
 * Turns the open model into one text input for the simulator. CreateSuiteInput runs the check, has
 * Write_Input produce the file, then saves the model with a mark for the outcome, judged by the
 * shared Input_Error. Datasets covering the grid pass through the shared Work_Array, so each is
 * printed before the next is loaded, and come out as runs of the form count*value. The boundary
 * blocks rest on face codes and cell counts held in module state, which must be set before the
 * values are written. Work is done in steps of Suite_Trap objects, with left() asked before going
 * on.
 */
#include "writer/suite_input.h"

#include "core/companion/free_format_fields.h"
#include "core/errors/call_stack.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/completeness_check.h"
#include "writer/input_command.h"
#include "writer/keyword_values.h"
#include "writer/run_settings_reader.h"
#include "writer/suite_trap.h"

#include <cmath>
#include <optional>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

constexpr const char* kTitle = "Create Input TERVAN Suite";

std::string trim_blanks(const std::string& s) {
    const std::size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool horizontal() {
    return Data_Status(2, 5) == 0;
}

// Equal neighbours (exact single equality) joined into runs, each through the real form of
// Format_Print, then the line end.
void print_runs(TextOut& out, const std::vector<float>& values) {
    std::size_t i = 0;
    while (i < values.size()) {
        // Starting one past i gives every run at least one value, so the walk moves on even for a
        // NaN, which is unequal to itself. The widths 2, 2, 5 give a run of two, then a run of
        // one.
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i])
            ++j;
        Format_Print(out, values[i], static_cast<std::int32_t>(j - i));
        i = j;
    }
    out.line();
}

// The model's widths 1 To n of `widths` (zeros where the grid has none).
std::vector<float> model_widths(const VbArray<float, 1>& widths, int n) {
    std::vector<float> v(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    if (!widths.dimensioned()) return v;
    // Stops at the smaller of n and the array's upper bound, so a shorter array leaves zeros at
    // the end. The array counts from 1, the vector from 0.
    for (int i = 1; i <= n && i <= widths.ubound(1); ++i)
        v[static_cast<std::size_t>(i - 1)] = widths(i);
    return v;
}

// The walk of one block of Work_Array, writing its runs.
class Run_Writer {
public:
    Run_Writer(TextOut& out, std::string_view key) : out_(out), key_(key) {}
    // A value the simulator cannot read (infinity, NaN) is written as 0. inside its run; the first
    // one's cell is kept for the report.
    void add(float v, int i, int j, int k) {
        if (!std::isfinite(v)) {
            if (bad_.empty())
                bad_ =
                    "cell (" + std::to_string(i) + ", " + std::to_string(j) + ", " + std::to_string(k) + ")";
            // The replacement comes before the comparison, so 0, NaN, 0 becomes one run of three
            // zeros.
            v = 0.0f;
        }
        if (n_ > 0 && v == value_) {
            ++n_;
            return;
        }
        flush();
        value_ = v;
        n_ = 1;
    }
    void flush() {
        // add writes a run only when a different value arrives, so the caller must flush once
        // after the last cell or that run is lost. The count of 0 makes a further flush write
        // nothing.
        if (n_ > 0) Format_Print_Suite(out_, value_, n_, key_);
        n_ = 0;
    }

    const std::string& bad_place() const { return bad_; }

private:
    TextOut& out_;
    std::string_view key_;
    std::string bad_;
    float value_ = 0;
    std::int32_t n_ = 0;
};

// Checks the corner indices only, which is enough because the walks stay between them. A min may
// exceed its max, as rows are passed in descending order. An array without dimensions raises 9
// before its bounds are asked for.
void check_block(int imin, int imax, int jmin, int jmax, int kmin, int kmax) {
    const auto& w = state().Work_Array;
    auto inside = [&](int v, int dim) { return v >= w.lbound(dim) && v <= w.ubound(dim); };
    if (!w.dimensioned() || !inside(imin, 1) || !inside(imax, 1) || !inside(jmin, 2) || !inside(jmax, 2) ||
        !inside(kmin, 3) || !inside(kmax, 3))
        raise(9);
}

void register_bounds(const std::string& sKey, int imin, int imax, int jmin, int jmax, int kmin, int kmax) {
    core::CallStackParam("sKey", sKey);
    core::CallStackParam("imin", imin);
    core::CallStackParam("imax", imax);
    core::CallStackParam("jmin", jmin);
    core::CallStackParam("jmax", jmax);
    core::CallStackParam("kmin", kmin);
    core::CallStackParam("kmax", kmax);
}

// Writes the block of Work_Array in runs under the trap of its procedure: `rows` walks the (j, k) rows
// in the file's order, passing each to the row writer it is given.
template <class Rows>
void print_block(TextOut& out, Suite_Trap& trap, const std::string& sKey, int imin, int imax, int jmin,
                 int jmax, int kmin, int kmax, const Rows& rows) {
    register_bounds(sKey, imin, imax, jmin, jmax, kmin, kmax);
    std::optional<Run_Writer> runs;
    trap.step([&] {
        check_block(imin, imax, jmin, jmax, kmin, kmax);
        const auto& w = state().Work_Array;
        runs.emplace(out, sKey);
        rows([&](int j, int k) {
            // Walks the row through a pointer, which relies on the columns being adjacent in
            // storage (first index fastest). add gets the model's column number for the report:
            // with imin 1, row[4] is column 5.
            const float* row = &w(imin, j, k);
            for (int i = 0; i <= imax - imin; ++i)
                runs->add(row[i], imin + i, j, k);
        });
        runs->flush();
        // The only line end of the block, so equal values join across row ends too: two rows of
        // four cells at 1.5 give one run of eight.
        out.line();
    });
    // Reported in a step of its own after the block's step, so a value that is not finite does not
    // cut the array line short.
    if (runs && !runs->bad_place().empty())
        trap.step([&] { Raise_Non_Finite("The array " + sKey, runs->bad_place()); });
}

} // namespace

void Format_Print_Suite(TextOut& out, float Parameter, std::int32_t Zaehler, std::string_view sKey) {
    // The token is built without a trap of its own on the way through; a failure registers the
    // procedure and goes to the error dialog like every other step of the writer.
    auto write = [&] {
        char buf[kPointTextMax + 16];
        char* p = buf;
        if (Zaehler != 1) {
            p = write_short_text(p, static_cast<std::int64_t>(Zaehler));
            *p++ = '*';
        }
        if (sKey == "mds") {
            out.print(std::string(buf, p) + plain_text(std::isfinite(Parameter) ? Parameter : 0.0f) + " ");
            return;
        }
        p = write_point_text(p, std::isfinite(Parameter) ? Parameter : 0.0f);
        *p++ = ' ';
        out.print(std::string_view(buf, static_cast<std::size_t>(p - buf)));
    };
    try {
        write();
    } catch (const EndProgram&) {
        // Must stand before the general handler, so that EndProgram travels on instead of being
        // retried as a failed token.
        throw;
    } catch (const std::exception&) {
        // The token runs again under the trap, which reports its error.
        Suite_Trap trap{
            "Format_Print_Suite",
            "Format_Print_Suite(FN_NML As Integer, Parameter As Variant,Zaehler As Long, sKey As String)"};
        trap.step(write);
    }
}

void Print_Array_Horizontal(TextOut& out, const std::string& sKey, int imin, int imax, int jmin, int jmax,
                            int kmin, int kmax) {
    Suite_Trap trap{"Print_Array_Horizontal",
                    "Print_Array_Horizontal(FN_Suite As Integer, sKey As String,imin As Integer, imax As "
                    "Integer,jmin As Integer, jmax As Integer,kmin As Integer, kmax As Integer)"};
    print_block(out, trap, sKey, imin, imax, jmin, jmax, kmin, kmax, [&](const auto& row) {
        // Both loops count down, so kmin and jmin take the larger index; with kmin below kmax no
        // cell is written, just the line end. For 3 rows and 2 layers the order is layer 2 with
        // rows 3, 2, 1, then layer 1 with rows 3, 2, 1.
        for (int k = kmin; k >= kmax; --k)
            for (int j = jmin; j >= jmax; --j)
                row(j, k);
    });
}

void Print_Array_Vertical(TextOut& out, const std::string& sKey, int imin, int imax, int jmin, int jmax,
                          int kmin, int kmax) {
    Suite_Trap trap{"Print_Array_Vertical",
                    "Print_Array_Vertical(FN_Suite As Integer, sKey As String,imin As Integer, imax As "
                    "Integer,jmin As Integer, jmax As Integer,kmin As Integer, kmax As Integer)"};
    print_block(out, trap, sKey, imin, imax, jmin, jmax, kmin, kmax, [&](const auto& row) {
        // Rows count down but layers count up, and the row is the outer loop: 2 rows and 3 layers
        // give row 2 with layers 1, 2, 3, then row 1 with layers 1, 2, 3.
        for (int j = jmin; j >= jmax; --j)
            for (int k = kmin; k <= kmax; ++k)
                row(j, k);
    });
}

void Initials(TextOut& out, const std::string& sKey) {
    Suite_Trap trap{"Initials", "Initials(FN_Suite As Integer, sKey As String)"};
    core::CallStackParam("sKey", sKey);
    trap.step([] { Size_Work_Array(); });
    trap.step([&] { Load_First_Block(core::Companion_File("." + sKey), state().Work_Array.all()); });
    if (trap.left()) return;
    const auto& h = state().Model_Header;
    if (horizontal())
        Print_Array_Horizontal(out, sKey, 1, h.NCOL, h.NROW, 1, h.NLAY, 1);
    else
        Print_Array_Vertical(out, sKey, 1, h.NCOL, h.NROW, 1, 1, h.NLAY);
}

void Grid_size(TextOut& out) {
    Suite_Trap trap{"Grid_size", "Grid_size(FN_new As Integer)"};
    const auto& s = state();
    const auto& h = s.Model_Header;
    const int ncol = h.NCOL, nrow = h.NROW, nlay = h.NLAY;
    // The open model's grid, replaced by the widths of ".xy" when that file holds the same grid.
    std::vector<float> delr = model_widths(s.DELR, ncol), delc = model_widths(s.DELC, nrow);
    trap.step([&] {
        TextIn in(core::Companion_File(".xy"));
        // The three reads happen left to right, so the file must hold columns, rows and layers in
        // that order. The counts are compared as doubles, so 10.5 does not pass for 10.
        const double n1 = in.input_number(), n2 = in.input_number(), n3 = in.input_number();
        if (n1 != ncol || n2 != nrow || n3 != nlay) raise(5, "The grid file does not match the open model.");
        // Both sets are read in full into local vectors before they are taken over, so a file that
        // ends halfway leaves the open model's widths whole instead of a mix.
        std::vector<float> r(delr.size()), c(delc.size());
        for (float& v : r)
            v = core::to_single(in.input_number());
        for (float& v : c)
            v = core::to_single(in.input_number());
        delr = std::move(r);
        delc = std::move(c);
    });
    if (trap.left()) return;
    std::vector<float> thickness(static_cast<std::size_t>(std::max(nlay, 0)), 0.0f);
    trap.step([&] {
        TextIn in(core::Companion_File(".l"));
        // The bound is inclusive, so nlay + 1 lines are skipped: with 3 layers the thicknesses
        // start on the fifth line. Those that could not be read stay 0.
        for (int n = 0; n <= nlay; ++n)
            in.line_input();
        for (float& t : thickness)
            t = core::to_single(in.input_number());
    });
    if (trap.left()) return;
    prbar_plus();
    const bool horiz = horizontal();
    trap.step([&] {
        out.print_line("# grid");
        // The second and third extents swap with the layout: 40 columns, 20 rows and 3 layers give
        // "40 20 3" when horizontal and "40 3 20" when vertical. The same swap decides which
        // widths go under "# dely" and "# delz".
        out.print_line(std::to_string(ncol) + " " + std::to_string(horiz ? nrow : nlay) + " " +
                       std::to_string(horiz ? nlay : nrow));
    });
    prbar_plus();
    // Reversed to match the print procedures, which write the last row first: widths 10, 20, 30
    // become 30, 20, 10. Thicknesses are reversed only for the horizontal layout, where layers are
    // counted down as well.
    const std::vector<float> rows_up(delc.rbegin(), delc.rend());
    trap.step([&] {
        out.print_line("# delx");
        print_runs(out, delr);
    });
    prbar_plus();
    trap.step([&] {
        out.print_line("# dely");
        print_runs(out, horiz ? rows_up : thickness);
    });
    prbar_plus();
    trap.step([&] {
        out.print_line("# delz");
        print_runs(out, horiz ? std::vector<float>(thickness.rbegin(), thickness.rend()) : rows_up);
    });
}

namespace {

// One boundary block: the face form when no face is mixed, else the cell lists.
void boundary_block(TextOut& out, bool flow, Suite_Trap& trap) {
    const std::string boundary = flow ? "ibd" : "hbo";
    const std::string fixed = flow ? "hea" : "tem";
    // Must come first: it sets the face codes that any_mixed, the code line and Value_Boundary use
    // below.
    CheckBoundary(boundary);
    if (!Face_Codes().any_mixed()) {
        trap.step([&] {
            out.print_line(flow ? "# bcf   (flow boundary conditions)"
                                : "# bct  (temperature boundary conditions)");
            std::string line;
            for (std::int16_t c : Face_Codes().codes())
                line += (line.empty() ? "" : " ") + std::to_string(c);
            out.print_line(line);
        });
        Value_Boundary(fixed, out);
        return;
    }
    // One code cannot describe a mixed face, so the cells are listed one by one instead.
    // Get_bcd_bcn keeps the dataset and its two counts, which the tests and the list writers below
    // use; a kind with no cells gets no heading.
    Get_bcd_bcn(boundary);
    if (Count_bcd() != 0) {
        trap.step([&] {
            out.print_line(flow ? "# phi bcd" : "# temp bcd");
            out.print_line(integer_item(Count_bcd()));
        });
        Write_bcd_bcn(fixed, out);
    }
    if (Count_bcn() != 0) {
        trap.step([&] {
            out.print_line(flow ? "# phi bcn" : "# temp bcn");
            out.print_line(integer_item(Count_bcn()));
        });
        if (flow)
            Write_Flow_bcn(out);
        else
            Write_bcd_bcn("qba", out);
    }
}

void blank_lines(TextOut& out, int n) {
    for (int i = 0; i < n; ++i)
        out.line();
}

} // namespace

void Write_Input() {
    Suite_Trap trap{"Write_Input", "Write_Input()"};
    auto& s = state();
    // Runs before the sections because "# rref" takes RHOF from it. A settings file that cannot be
    // read marks the run as failed, yet the input file is still written.
    TervanSteuerzeichen();
    std::optional<TextOut> file;
    trap.step([&] { file.emplace(core::Companion_File(".suite"), TextOut::Mode::Output); });
    if (!file) return;
    TextOut& out = *file;
    // Writes `lines` after one step of the progress window.
    auto comment = [&](std::initializer_list<std::string_view> lines) {
        if (trap.left()) return;
        prbar_plus();
        trap.step([&] {
            for (std::string_view l : lines)
                out.print_line(l);
        });
    };
    // A procedure called while the writer has not been left through its trap.
    auto call = [&](auto&& f) {
        if (!trap.left()) f();
    };
    auto blank = [&] { call([&] { blank_lines(out, 3); }); };
    auto sections = [&] {
        comment({"#==========>>>>> INFO"});
        comment({"# title", s.Model_Header.Model_Description.str()});
        comment({"# linfo", "4*1"});
        comment({"# runmode", "2"});
        blank();
        comment({"#==========>>>>> MESH"});
        call([&] { Grid_size(out); });
        blank();
        comment({"#==========>>>>>  NONLINEAR SOLVER"});
        comment({"# niter  relax"});
        comment({"# nlsolve", "  50      0.5"});
        blank();
        comment({"#==========>>>>>  FLOW"});
        comment({"# lsolvef  (linear solver control)", "1.d-8 67  500"});
        comment({"# nliterf (nonlinear iteration control)", "1.0d-6"});
        prbar_plus();
        // boundary_block works under this procedure's trap, so an error that leaves it also skips
        // the texts and calls that follow.
        call([&] { boundary_block(out, true, trap); });
        blank();
        comment({"#==========>>>>>   TEMPERATURE"});
        comment({"# lsolvet  (linear solver control)", "1.d-8  67  500"});
        comment({"# nlitert(nonlinear iteration control)", "1.0d-02"});
        prbar_plus();
        call([&] { boundary_block(out, false, trap); });
        blank();
        comment({"#==========>>>>>   INITIAL VALUES"});
        comment({"# phi init"});
        call([&] { Initials(out, "hea"); });
        comment({"# temp init"});
        call([&] { Initials(out, "tem"); });
        blank();
        comment({"#==========>>>>>   GENERAL"});
        comment({"# tref", "10.0d0"});
        comment({"# rref", trim_blanks(s.RHOF)});
        comment({"# uindex"});
        call([&] { Initials(out, "mds"); });
        call([&] { out.line(); });
        call([&] { Write_Perm_Por_Table(out); });
    };
    // Running the list as one step also covers errors raised between its inner steps, such as in
    // prbar_plus.
    trap.step(sections);
    // The file is stored when the writer ends, also after a failure: it keeps what was written.
    Suite_Trap close_trap{"Write_Input", "Write_Input()"};
    // Closed under a trap of its own, since the first may already have been left by a failure.
    close_trap.step([&] { out.close(); });
}

void CreateSuiteInput() {
    auto& s = state();
    Suite_Trap trap{"CreateSuiteInput", "CreateSuiteInput()"};
    s.Input_Error = 0;
    // Starts as true so that a Control that fails before returning counts as a refusal.
    bool refused = true;
    trap.step([&] { refused = Control(); });
    if (refused || s.Input_Error) {
        s.Input_Error = -1;
        return;
    }
    trap.step([] { hooks().show_progress_window("Creating Input File, please wait ...", 0, 150); });
    Write_Input();
    // Shrinks the array to bounds 0 to 1 in each dimension, which gives up the storage sized to
    // the grid.
    trap.step([&] { s.Work_Array.redim({0, 1}, {0, 1}, {0, 1}); });
    trap.step([] { hooks().hide_progress_window(); });

    if (!s.Input_Error) {
        Data_Status(1, 2) = 0;
        trap.step([] { core::Write_Model_File(); });
        // The save itself can fail; control then drops to the failure branch, which sets the mark
        // to 1 and saves again.
        if (!s.Input_Error) {
            ui().message_box("Inputfile successfully created.", MsgButtons::OK, MsgIcon::Information, kTitle);
            return;
        }
    }
    Data_Status(1, 2) = 1;
    trap.step([] { core::Write_Model_File(); });
    ui().beep();
    ui().message_box("Error occured -> TERVAN Inputfile not complete.", MsgButtons::OK, MsgIcon::Exclamation,
                     kTitle);
}

} // namespace qx::writer
