/*
 * Turns the typed texts of a ground heat exchanger design into numbers, a grid of one layer and
 * twelve rows, and the model's files. Ghe_Design_Values converts the texts for both the check and
 * the generation, so both work on the same numbers. Generate_Ghe_Model does not run the check
 * itself; Ghe_Design_Check has to have accepted the texts first, since the layout relies on
 * positive widths. The files go out as one change, partly built from the shared state, whose grid
 * is put back if that change fails. Title, cell coordinates and layer follow only once it has
 * succeeded.
 */
#include "tools/ghe_design.h"

#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/companion/stress_periods.h"
#include "core/display/grid_coordinates.h"
#include "core/formats/ghe_file.h"
#include "core/formats/ghe_ini_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/number_forms.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/title_validation.h"

#include <cmath>
#include <limits>

namespace qx::tools {

namespace {

double value(const std::string& text) {
    return read_typed_number(text);
}

// A width or position in single precision; a magnitude beyond its range raises 6.
float single(double v) {
    if (std::fabs(v) > std::numeric_limits<float>::max()) raise(6, "A grid value overflows a single");
    return static_cast<float>(v);
}

constexpr const char* Positive = "Value must be greater than zero!";
constexpr const char* Missing = "Value missing, enter a number!";

} // namespace

// Returns only the first refusal, with the name of the field it concerns, so the order of the
// tests decides which message appears.
std::optional<Ghe_Refusal> Ghe_Design_Check(const Ghe_Design_Texts& t) {
    const core::Ghe_Design d = Ghe_Design_Values(t);
    const double L = d.Length, D = d.Depth, E = d.Extent, r = d.Inner, R = d.Inner_and_Outer;
    const double ti = d.Inner_thickness, to = d.Outer_thickness;
    using R_ = std::optional<Ghe_Refusal>;
    if (L <= 0) return R_({Positive, "txtLength"});
    if (D <= 0) return R_({Positive, "txtDepth"});
    if (L >= D) return R_({"Model depth must be greater than exchanger length!", "txtDepth"});
    if (E <= 0) return R_({Positive, "txtExtent"});
    if (R >= E) return R_({"Model extent must be greater than the radius of the exchanger!", "txtExtent"});
    if (r <= 0) return R_({Positive, "txtInner"});
    if (R <= 0) return R_({Positive, "txtInner_and_Outer"});
    if (r >= R)
        return R_({"Inner plus outer radius of exchanger must be greater than the inner radius!",
                   "txtInner_and_Outer"});
    if (ti <= 0) return R_({Positive, "txtInner_thickness"});
    if (to <= 0) return R_({Positive, "txtOuter_thickness"});
    // Room for the last row and for the annular channel: neither may come out 0 wide or less.
    if (D <= L + to)
        return R_({"Model depth must be greater than exchanger length plus outer tube wall!", "txtDepth"});
    // An inner radius of 2, a wall of 1 and R of 3 pass the earlier test of r against R, yet the
    // third column, R - r - ti, would be 0.
    if (R <= r + ti)
        return R_({"Radius of inner and outer tube must be greater than inner radius plus inner tube wall!",
                   "txtInner_and_Outer"});
    if (d.Model_Temp <= 0) return R_({Positive, "txtModel_Temp"});
    const std::pair<const std::string*, const char*> material[] = {
        {&t.Inner_Cond, "txtInner_Cond"}, {&t.Outer_Cond, "txtOuter_Cond"}, {&t.Model_Cond, "txtModel_Cond"},
        {&t.Inner_Cap, "txtInner_Cap"},   {&t.Outer_Cap, "txtOuter_Cap"},   {&t.Model_Cap, "txtModel_Cap"},
        {&t.Model_Por, "txtModel_Por"},   {&t.ModelPerm, "txtModelPerm"}};
    for (const auto& [text, name] : material) {
        // Emptiness is tested on the text, so a blank field gets its own message while a typed 0
        // is accepted.
        if (text->empty()) return R_({Missing, name});
        if (value(*text) < 0) return R_({"Values below zero not allowed!", name});
    }
    const std::pair<const std::string*, const char*> operation[] = {
        {&t.Op_length, "txtOp_length"}, {&t.Rest_length, "txtRest_length"}, {&t.Op_Rate, "txtOp_Rate"},
        {&t.Rest_Rate, "txtRest_Rate"}, {&t.Op_Temp, "txtOp_Temp"},         {&t.Rest_Temp, "txtRest_Temp"}};
    // Apart from the operating rate, only a missing text is refused in this loop, so a negative
    // temperature passes.
    for (const auto& [text, name] : operation) {
        if (text->empty()) return R_({Missing, name});
        // The builder needs a flow through the exchanger; a rest rate of 0 is a valid design.
        if (text == &t.Op_Rate && d.Rate <= 0) return R_({Positive, name});
    }
    if (d.Cycle < d.Operation)
        return R_({"Operation time length must be smaller than cycle time length!", "txtRest_length"});
    if (t.TotalTime.empty()) return R_({Missing, "txtTotalTime"});
    if (d.Total_Time <= 0) return R_({"Zero or values below zero not allowed!", "txtTotalTime"});
    return std::nullopt;
}

core::Ghe_Design Ghe_Design_Values(const Ghe_Design_Texts& t) {
    core::Ghe_Design d;
    d.Length = value(t.Length);
    d.Depth = value(t.Depth);
    d.Extent = value(t.Extent);
    d.Inner = value(t.Inner);
    d.Inner_and_Outer = value(t.Inner_and_Outer);
    d.Inner_thickness = value(t.Inner_thickness);
    d.Outer_thickness = value(t.Outer_thickness);
    d.Inner_Injection = t.Inner_Injection;
    d.Model_Temp = value(t.Model_Temp);
    d.Inner_Cond = value(t.Inner_Cond);
    d.Outer_Cond = value(t.Outer_Cond);
    d.Model_Cond = value(t.Model_Cond);
    d.Inner_Cap = value(t.Inner_Cap);
    d.Outer_Cap = value(t.Outer_Cap);
    d.Model_Cap = value(t.Model_Cap);
    d.Model_Por = value(t.Model_Por);
    d.Model_Perm = value(t.ModelPerm);
    // The names of the texts do not match the fields they fill: Op_length gives Cycle, Rest_length
    // gives Operation, Rest_Rate gives Day_Drift and Rest_Temp gives Year_Drift. The check names
    // its fields by the same pairing.
    d.Cycle = value(t.Op_length);
    d.Operation = value(t.Rest_length);
    d.Rate = value(t.Op_Rate);
    d.Day_Drift = value(t.Rest_Rate);
    d.Fluid_Temp = value(t.Op_Temp);
    d.Year_Drift = value(t.Rest_Temp);
    d.Total_Time = value(t.TotalTime);
    return d;
}

// Columns run outward from the axis: inner tube, its wall, the annular channel, the outer wall,
// then widening cells that together span E. Rows start at the top of the model and end below the
// exchanger.
Ghe_Grid Ghe_Grid_Layout(const core::Ghe_Design& d) {
    const double E = d.Extent, r = d.Inner, R = d.Inner_and_Outer, ti = d.Inner_thickness;
    const double to = d.Outer_thickness, L = d.Length, D = d.Depth;
    // The doubling cells beyond the outer tube wall.
    double sum = 0, w = 2 * to;
    int n = 0;
    // Counts the cells needed to reach E. With a wall of 1 and E of 10 the widths 2, 4 and 8 sum
    // to 14, so n is 3 and NCOL 7.
    while (E > sum) {
        sum += w;
        w *= 2;
        ++n;
        // With a wall of 0 the sum would stay 0 and the loop would not end; stopping at n = 32001
        // also keeps NCOL, 32005, within 16 bits.
        if (n > 32000) break; // a checked design never gets here
    }
    Ghe_Grid g;
    g.NCOL = static_cast<std::int16_t>(n + 4);
    g.DELR = {single(r), single(ti), single(R - r - ti), single(to)};
    double doubling = 0, width = 2 * to;
    for (int c = 5; c < g.NCOL; ++c) {
        g.DELR.push_back(single(width));
        doubling += width;
        width *= 2;
    }
    // The last counted cell is replaced by what is left of E: in the example above 2 and 4 are
    // stored, then 10 - 6 = 4. The remainder is positive because the count went on only while E
    // exceeded the sum.
    g.DELR.push_back(single(E - doubling));

    // Each row is four times the one before, and the loop below mirrors all but the first. A
    // length of 2048 gives 3, 12, 48, 192, 768, 768, 192, 48, 12 and a remainder of 5.
    const double fine[] = {L * 3 / 2048, L * 3 / 512, L * 3 / 128, L * 3 / 32, L * 3 / 8};
    for (double f : fine)
        g.DELC.push_back(single(f));
    for (int k = 4; k >= 1; --k)
        g.DELC.push_back(g.DELC[static_cast<std::size_t>(k)]);
    // Sums the singles as stored rather than the exact fractions, so their rounding errors are
    // taken up by the remainder row.
    double stored = 0;
    for (float c : g.DELC)
        stored += c;
    g.DELC.push_back(single(L - stored));
    g.DELC.push_back(single(to));
    // Brings the rows to twelve, the count Generate_Ghe_Model sets as NROW, and their sum to the
    // model depth.
    g.DELC.push_back(single(D - L - to));

    // The points lie midway across the first and third columns: r 2, ti 1 and R 7 give x 1 and 5.
    // Their y counts up from the foot of the model, hence the depth less half the first row.
    g.Point1_X = single(r / 2);
    g.Point2_X = single(r + ti + (R - r - ti) / 2);
    g.Point_Y = single(D - static_cast<double>(g.DELC[0]) / 2);
    return g;
}

bool Generate_Ghe_Model(const Ghe_Design_Texts& t, const Ghe_Kept_Periods* kept) {
    auto& s = core::state();
    const core::Ghe_Design d = Ghe_Design_Values(t);
    ErrorScope err{"Ground_Heat_Exchanger", "cmdOK_Click", Trap::Dialog, "Private Sub cmdOK_Click()"};

    // The old file is read completely before anything is written; periods kept from the periods
    // dialog take its place.
    core::Ghe_Ini_Periods periods;
    if (kept) {
        periods.kind = core::Ghe_Ini_Periods::Kind::Carried;
        periods.count = kept->count;
        periods.tail = kept->tail;
    } else {
        err.step([&] { periods = core::Read_Ghe_Ini_Periods(core::Ghe_Ini_Path()); });
    }
    // No file has been written and the grid is untouched here, so leaving needs no restoring.
    if (err.left()) return false;
    if (periods.kind == core::Ghe_Ini_Periods::Kind::Unreadable)
        ui().message_box("ghe.ini holds no readable period table; it is written without periods.",
                         MsgButtons::OK, MsgIcon::Exclamation, "");

    // The exchanger file, "ghe.ini", the first period, the grid's counts and widths, the
    // monitoring points and the model file go in place as one change. The model file keeps what it
    // held before the grid is placed and the title prefixed (the mesh-size editor's Yes saves them);
    // a failure leaves every file and the grid in memory as they were, and the dialog open.
    Ghe_Grid g;
    float X = 0, Y = 0;
    // Becomes true only after the commit has returned, which lets the code after the step tell
    // success from failure.
    bool placed = false;
    err.step([&] {
        g = Ghe_Grid_Layout(d);
        // Copies of the parts of the state that the change overwrites, taken before its first
        // assignment so that the catch block can put them back.
        const core::Model_Header_Record header = s.Model_Header;
        const core::GridGeometry geometry = s;
        const core::ObservationTables observations = s;
        const float length = s.Period_Length(1);
        try {
            core::Commit_Model_Change([&](core::Model_Change& change) {
                change.add(core::Companion_File(".ghe"), core::Ghe_File_Bytes(d));
                core::Ghe_Ini_Head head;
                head.Periodical = t.Periodical;
                head.Cycle = d.Cycle;
                head.Operation = d.Operation;
                head.Day_Drift = d.Day_Drift;
                head.Year_Drift = d.Year_Drift;
                change.add(core::Ghe_Ini_Path(), core::Ghe_Ini_Bytes(head, periods.count, periods.tail));
                if (kept) {
                    // Has to precede TRN_File_Bytes, which takes no argument and so draws on the
                    // shared state. Thirty days are stored as 720.
                    s.Period_Length(1) = static_cast<float>(kept->days * 24);
                    change.add(core::Companion_File(".TRN"), core::TRN_File_Bytes());
                }
                core::Data_Status(2, 5) = 3;
                X = Y = 0;
                auto& h = s.Model_Header;
                h.NCOL = g.NCOL;
                h.NROW = 12;
                h.NLAY = 1;
                // The geometry is dimensioned for the new counts before any width is stored in it.
                s.Dimension_Geometry(h.NCOL, h.NROW);
                // The state's arrays count from 1 and the layout's vectors from 0, hence the shift
                // by one.
                for (int i = 1; i <= h.NCOL; ++i)
                    s.DELR(i) = g.DELR[static_cast<std::size_t>(i - 1)];
                for (int j = 1; j <= 12; ++j)
                    s.DELC(j) = g.DELC[static_cast<std::size_t>(j - 1)];
                // X and Y add up the singles as stored in the grid, and Place_New_Grid later
                // receives these sums.
                for (int i = 1; i <= h.NCOL; ++i)
                    X += s.DELR(i);
                for (int j = 1; j <= 12; ++j)
                    Y += s.DELC(j);
                change.add(core::Companion_File(".xy"), core::Grid_Dimension_Bytes());
                // Overwrites monitoring points 1 and 2 only. Both must be set before the bytes of
                // the ".pol" file are formed.
                auto point = [&](int n, const char* name, float x) {
                    core::Bore_Record& b = s.Observation_Bores(n);
                    b.name = name;
                    b.active = -1;
                    b.x = x;
                    b.y = g.Point_Y;
                    b.layer = 1;
                };
                point(1, "1", g.Point1_X);
                point(2, "2", g.Point2_X);
                change.add(core::Companion_File(".pol"), core::Observation_File_Bytes());
            });
        } catch (...) {
            s.Model_Header = header;
            // Assigning through the base reference replaces only that part of the state and leaves
            // the rest of it alone.
            static_cast<core::GridGeometry&>(s) = geometry;
            static_cast<core::ObservationTables&>(s) = observations;
            s.Period_Length(1) = length;
            // Thrown on so that the enclosing step still learns of the failure and placed stays
            // false.
            throw;
        }
        placed = true;
    });
    if (!placed) return false;
    // From here on the files are in place, so a failure in these steps no longer takes back the
    // change.
    err.step([&] { writer::Title_Grid_Orientation(); });
    err.step([] { core::Calc_Cell_Coordinates(); });
    core::Place_New_Grid(X, Y);
    core::Count_Named_Records(s.Observation_Named_Count);
    err.step([] {
        std::int16_t ok = 0;
        core::Read_L_File(ok);
    });
    if (err.left()) return false;
    // Reached only when the steps left no error, so a failed run does not clear the flag here.
    s.Dialog_Cancelled = 0;
    return true;
}

} // namespace qx::tools
