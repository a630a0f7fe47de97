/*
 * Turns the active minerals' rate parameters into editable text rows and puts edited rows back
 * into kinetik.dat. Load_Kinetic_Rows reads the databases through Fill_MinKin_Array and
 * Get_Active_Minerals; saving checks the texts, rebuilds the matching lines in memory and commits
 * them together with the model file. Rewriting uses MinKin_Count from the shared state, so the
 * databases must have been loaded before a save.
 */
#include "chemdb/kinetic_parameters.h"

#include "chemdb/cell_number.h"
#include "chemdb/kinetic_database.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <filesystem>
#include <optional>

namespace qx::chemdb {

// The index is the column number: parameter c has its caption at c and its text in
// Kinetic_Row::values[c - 1].
const std::array<const char*, 16> kKineticCaptions = {"Mineral", "k_p",  "k_m",    "ap1", "am1", "ap2",
                                                      "am2",     "om_p", "om_m",   "A",   "rev", "r_tol",
                                                      "a_tol",   "r0",   "om_nuc", "B"};

namespace {

const char* const kTitle = "Specify Kinetic Reaction Properties";

std::optional<double> cell_number(const std::string& text) {
    return Cell_Number(text);
}

// Blanks and tabs both separate here. A line of nothing else gives an empty name, which the
// rewrite passes over.
std::string first_field(const std::string& line) {
    const auto a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const auto b = line.find_first_of(" \t", a);
    return line.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string formatted(int col, double v) {
    return Kinetic_Column_Fixed(col) ? fixed_point_text(v, 2) : exp_form_text(v);
}

// The refusal of the first parameter of a named row that is not a number (an empty one
// included: every parameter line holds fifteen values), naming mineral, column and text; empty
// when every parameter is a number.
std::string first_refusal(const std::vector<Kinetic_Row>& rows) {
    for (const Kinetic_Row& r : rows) {
        // Unnamed rows are never written to the file, so their empty values must not block a save.
        if (r.name.empty()) continue;
        for (int c = 1; c <= 15; ++c) {
            const std::string where = "The value of " + std::string(kKineticCaptions[c]) + " of " + r.name;
            if (std::string m = Cell_Number_Refusal(where, r.values[c - 1]); !m.empty()) return m;
        }
    }
    return {};
}

} // namespace

bool Kinetic_Column_Fixed(int col) {
    // The fixed columns are ap1 to om_m (3 to 8) and om_nuc (14); the others are written in
    // exponent form.
    return (col >= 3 && col <= 8) || col == 14;
}

std::string Kinetic_Cell_Text(int col, const std::string& value) {
    // Column 0, the mineral name, and any column beyond 15 come back unchanged.
    if (col < 1 || col > 15) return value;
    const auto v = cell_number(value);
    return v ? formatted(col, *v) : value;
}

std::vector<Kinetic_Row> Load_Kinetic_Rows() {
    ErrorScope err{"React_Kin", "Form_Load", Trap::Dialog, "[React_Kin] Sub Form_Load()"};
    std::vector<Kinetic_Row> rows;
    // The order matters: this builds the records on which Get_Active_Minerals then sets the flags.
    err.step([&] { Fill_MinKin_Array(); });
    std::int16_t count = 0;
    err.step([&] { count = Get_Active_Minerals(core::Companion_File(".nkm")); });
    err.step([&] {
        auto& s = core::state();
        rows.assign(static_cast<std::size_t>(std::max<std::int16_t>(count, 0)), {});
        std::int16_t k = 1;
        for (Kinetic_Row& r : rows) {
            // k only moves forward, so rows follow the record table and not the ".nkm" file. If
            // that file lists three minerals and only records 2 and 5 are active, the first two
            // rows take those and the third stays empty.
            while (k <= s.MinKin_Count && s.MinKin(k).Active != 1)
                ++k;
            if (k > s.MinKin_Count) break;
            const core::MinKin_Record& m = s.MinKin(k);
            r.name = m.Name;
            for (int p = 1; p <= 15; ++p)
                r.values[p - 1] = plain_text(m.Parameter(p));
            ++k;
        }
    });
    return rows;
}

std::vector<std::string> Rewrite_Kinetic_Lines(std::vector<std::string> lines,
                                               const std::vector<Kinetic_Row>& rows, int minkin_count) {
    if (lines.empty()) raise(62, "kinetik.dat is empty.");
    // Checked before any line is touched; the dereference of cell_number below relies on every
    // named row holding numbers.
    if (const std::string m = first_refusal(rows); !m.empty()) raise(5, m);
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (lines[i].find("om_nuc") == std::string::npos) continue;
        // The last parameter line has index i + minkin_count. With the header at index 40 and 12
        // minerals that is 52, so the file needs at least 53 lines.
        if (i + static_cast<std::size_t>(minkin_count) >= n)
            raise(62, "kinetik.dat has fewer parameter lines after its header line than minerals.");
        for (int m = 1; m <= minkin_count; ++m) {
            std::string& line = lines[i + static_cast<std::size_t>(m)];
            const std::string name = first_field(line);
            if (name.empty()) continue;
            // name is a copy taken before the line changes and the loop does not stop at a match,
            // so of two rows with the same name the later one wins.
            for (const Kinetic_Row& r : rows) {
                if (r.name.empty() || r.name != name) continue;
                // The line is rebuilt from the row alone, so anything that stood after the fifteen
                // values is dropped. The blanks keep the fields apart for the next read by
                // Fill_MinKin_Array.
                std::string out = r.name + "   ";
                for (int c = 1; c <= 15; ++c)
                    out += formatted(c, *cell_number(r.values[c - 1])) + "   ";
                line = std::move(out);
            }
        }
    }
    return lines;
}

namespace {

std::filesystem::path kinetik_path() {
    return resolve_nocase(std::filesystem::path(core::state().Model_Directory) / "kinetik.dat");
}

// The file's new bytes: its lines with the rows' parameters put in.
std::string kinetik_bytes(const std::filesystem::path& path, const std::vector<Kinetic_Row>& rows) {
    const auto lines =
        Rewrite_Kinetic_Lines(read_lines(read_whole_file(path)), rows, core::state().MinKin_Count);
    TextOut out({}, TextOut::Mode::Output);
    for (const std::string& l : lines)
        out.print_line(l);
    return out.bytes();
}

} // namespace

void Rewrite_Kinetik_File(const std::vector<Kinetic_Row>& rows) {
    const auto path = kinetik_path();
    // The new bytes are complete before atomic_write is called, so a refused parameter or a short
    // file raises with the old file still in place.
    atomic_write(path, kinetik_bytes(path, rows));
}

bool Save_Kinetic_Parameters(const std::vector<Kinetic_Row>& rows) {
    // Checked here ahead of the same check in Rewrite_Kinetic_Lines, so that a typing mistake gets
    // a plain message and not the error dialog.
    if (const std::string m = first_refusal(rows); !m.empty()) {
        ui().beep();
        ui().message_box(m, MsgButtons::OK, MsgIcon::Exclamation, kTitle);
        return false;
    }
    ErrorScope err{"React_Kin", "cmdOK_Click", Trap::Dialog, "[React_Kin] Sub cmdOK_Click()"};
    // The file and the model file, marked as changed, go in place as one change; a failure leaves
    // both as they were.
    bool written = false;
    err.step([&] {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            const auto path = kinetik_path();
            change.add(path, kinetik_bytes(path, rows));
            core::Data_Status(10, 15) = 2;
            core::Data_Status(1, 2) = 1;
        });
        // Reached only when the commit has returned without raising, so a failure keeps the result
        // false.
        written = true;
    });
    return written;
}

} // namespace qx::chemdb
