/*
 * Builds, loads, checks and saves the input of six solutions, with one row per element.
 * Fluids_Load makes the rows from the element catalogue in the shared state, then lays the stored
 * composition file and the BetaC values of ".izv" over them. FluidsSave checks everything and
 * commits both files and the status cells as one change, whereas SaveFluidsInput writes the files
 * one after the other without those checks. Read_PHRQPITZ_Input fills a single solution from a
 * separate input file. Status cell (10,13) steers much of this: 5 selects the kinetic catalogue
 * and file, 2 and 4 restrict the elements.
 */
#include "chemistry/fluid_input.h"

#include "chemdb/kinetic_database.h"
#include "chemdb/pitzer_database.h"
#include "chemdb/string_parts.h"
#include "chemistry/units.h"
#include "core/formats/flu_file.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace qx::chemistry {

// The position in this array is the solution index used throughout, so the order must match
// Fluid_Input::solution.
const std::array<const char*, 6> kSolutionCaptions{"Formation Water", "Solution 2", "Solution 3",
                                                   "Solution 4",      "Solution 5", "Solution 6"};

namespace {

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string field(const std::string& line, std::size_t first, std::size_t width) {
    // Lines may end before the column asked for; without this test substr would throw for such a
    // line.
    if (first - 1 >= line.size()) return {};
    return line.substr(first - 1, width);
}

// A typed number as the file stores it: the text the input writer takes (trimmed, its exponent
// "E": "1.5e-3" is "1.5E-3"); a text it would not take stays as typed (the check refuses it).
std::string stored_number(const std::string& typed) {
    return input_number_text(typed).value_or(typed);
}

// True when the row goes into the composition file: a concentration other than zero in any
// solution.
bool row_written(const Fluid_Row& row) {
    return std::any_of(row.conc.begin(), row.conc.end(),
                       [](const std::string& c) { return read_number_ignoring_blanks(c) != 0; });
}

std::string solution_name(int s) {
    return kSolutionCaptions[static_cast<std::size_t>(s)];
}

// True when the row matches a line's name field under the catalogue's rule.
bool name_matches(const std::string& catalogue_name, const std::string& line, bool kinetic) {
    // In the kinetic case the whole trimmed five-character field has to equal the name.
    if (kinetic) return trim(field(line, 1, 5)) == trim(catalogue_name);
    // Otherwise two characters decide, padded with blanks so that one-letter names stay distinct:
    // "S" becomes "S " and does not match a line that starts with "SR".
    std::string two = catalogue_name.substr(0, std::min<std::size_t>(2, catalogue_name.size()));
    two.resize(2, ' ');
    std::string col = field(line, 1, 2);
    col.resize(2, ' ');
    return two == col;
}

} // namespace

std::string Fluid_File_Path() {
    return core::Model_Stem() + (core::Data_Status(10, 13) == 5 ? ".nkf" : ".flu");
}

Fluid_Input Fluids_From_Catalogue(int maxrow) {
    auto& st = core::state();
    Fluid_Input in;
    in.kinetic = core::Data_Status(10, 13) == 5;
    // These values stay in place when no stored composition is read.
    for (std::size_t s = 0; s < 6; ++s) {
        Fluid_Solution& so = in.solution[s];
        so.title = "Title Solution " + std::to_string(s + 1);
        so.temperature = "25.0";
        so.density = "1.0";
        so.pH = "7.0";
        so.pe = "4.0";
    }
    for (int r = 0; r < maxrow; ++r) {
        const std::int16_t order = st.Element_Order(r + 1);
        // The kinetic catalogue is read straight through from entry 2, so row 0 takes entry 2.
        // Otherwise Element_Order gives the entry for each row. The order value itself is kept in
        // both cases because it is written to the files.
        const std::int16_t e = in.kinetic ? static_cast<std::int16_t>(r + 2) : order;
        Fluid_Row row;
        row.element = st.Element_Name(e);
        row.order = order;
        row.species = st.Species_Name(e);
        row.molar_weight = st.Element_Value(e);
        row.betac = "0.";
        in.rows.push_back(std::move(row));
    }
    return in;
}

Fluid_Input Fluids_Load() {
    ErrorScope err{"Fluids", "Form_Load", Trap::Dialog, "[Fluids] Private Sub Form_Load()"};
    int maxrow = 0;
    const bool kinetic = core::Data_Status(10, 13) == 5;
    err.step([&] {
        if (kinetic) {
            const auto n = chemdb::Read_Components("Species");
            const std::string* text = std::get_if<std::string>(&n);
            // The count as read, also one its reader refused: bounded before it becomes an int.
            maxrow = text ? static_cast<int>(std::clamp(read_number(*text) - 2, 0.0, 28.0)) : 0;
        } else {
            maxrow = static_cast<int>(chemdb::ReadPHRQPITZ_Datfile(1));
        }
        // Bounds the row count for both databases before it is used to index the catalogue.
        maxrow = std::clamp(maxrow, 0, kinetic ? 28 : 30);
    });
    Fluid_Input in;
    err.step([&] { in = Fluids_From_Catalogue(maxrow); });
    // The codes are reset before the file is read, because ReadFluFile passes the current code of
    // each solution to Units_Change.
    for (int s = 0; s < 6; ++s)
        core::state().Unit_Code(s) = 1;
    // FluidsSave sets cell (10,12) to 2. With any other value the catalogue rows and their default
    // values are the result.
    if (err.left() || core::Data_Status(10, 12) != 2) return in;
    err.step([&] { ReadFluFile(Fluid_File_Path(), in); });
    err.step([&] {
        for (Fluid_Row& row : in.rows) {
            // This runs after the composition file has been read and covers every row, also those
            // of elements that are in no solution.
            const std::string v = core::Get_IZV_Data("Pitzer_BetaC", row.element);
            row.betac =
                v.find('\t') == std::string::npos ? trim(v) : chemdb::Get_Part_of_String(v, 2, 1, "\t");
        }
    });
    return in;
}

std::string Check_Fluids_Input(const Fluid_Input& in) {
    // The tests run from form to emptiness to width, and the first refusal is returned. A width of
    // 0 switches the width test off.
    auto refuse = [](const std::string& what, int s, const std::string& text,
                     std::size_t width) -> std::string {
        const std::string where = "The " + what + " of " + solution_name(s);
        if (const auto refusal = number_refusal(where, text, Number_Type::Double)) return *refusal;
        if (trim(text).empty()) return empty_number_refusal(where);
        if (width > 0)
            if (const auto refusal = field_width_refusal(where, trim(text), width)) return *refusal;
        return {};
    };
    for (int s = 0; s < 6; ++s) {
        const Fluid_Solution& so = in.solution[static_cast<std::size_t>(s)];
        // Lengths are taken without surrounding blanks, so padding alone does not lead to a
        // refusal.
        if (trim(so.charge).size() > 9)
            return "The charge option of " + solution_name(s) + " is longer than its field of 9 characters.";
        if (trim(so.units).size() > 14)
            return "The unit of " + solution_name(s) + " is longer than its field of 14 characters.";
        // The pH gets width 0 because the file holds its converted mmol value and not the typed
        // text.
        for (const auto& [what, text, width] :
             {std::tuple<const char*, const std::string&, std::size_t>{"temperature", so.temperature, 9},
              {"pH", so.pH, 0},
              {"pe", so.pe, 9},
              {"density", so.density, 9}})
            if (std::string m = refuse(what, s, text, width); !m.empty()) return m;
        // Every row is checked, even one that is zero in all solutions and will not be written,
        // since row_written has to read its numbers as well.
        for (const Fluid_Row& r : in.rows)
            if (std::string m =
                    refuse("concentration of " + trim(r.element), s, r.conc[static_cast<std::size_t>(s)], 14);
                !m.empty())
                return m;
    }
    // The BetaC may stay empty where its element is in no solution; the input writer needs it for
    // every element of the composition file.
    for (const Fluid_Row& r : in.rows) {
        const std::string where = "The BetaC of " + trim(r.element) + " of " + solution_name(0);
        // The form is checked for every row; only emptiness depends on whether the element is
        // written.
        if (const auto refusal = number_refusal(where, r.betac, Number_Type::Double)) return *refusal;
        if (trim(r.betac).empty() && row_written(r))
            return where + " is empty; the element is in the composition, so a number is needed there.";
    }
    return {};
}

std::string Fluids_File_Text(const Fluid_Input& in, int maxrow) {
    core::Flu_File f;
    for (std::size_t s = 0; s < 6; ++s) {
        const Fluid_Solution& so = in.solution[s];
        f.title[s] = utf8_to_cp1252(so.title);
        f.charge[s] = so.charge;
        f.units[s] = so.units;
        f.temperature[s] = stored_number(so.temperature);
        // The file holds the hydrogen ion in mmol, not the pH. ReadFluFile converts it back with
        // Calculate_mmol_pH, so the two calls must stay a pair.
        f.hplus_mmol[s] = chemdb::Calculate_pH_mmol(so.pH);
        f.pe[s] = stored_number(so.pe);
        f.density[s] = stored_number(so.density);
    }
    for (int r = 0; r < maxrow && r < static_cast<int>(in.rows.size()); ++r) {
        const Fluid_Row& row = in.rows[static_cast<std::size_t>(r)];
        // Elements that are zero in all six solutions get no line, so a line's place in the file
        // does not tell its row. ReadFluFile therefore matches lines by name.
        if (!row_written(row)) continue;
        core::Flu_Element_Row e;
        e.name = trim(row.element);
        e.number = std::to_string(row.order);
        e.molar_weight = row.molar_weight;
        for (std::size_t s = 0; s < 6; ++s)
            e.conc[s] = stored_number(row.conc[s]);
        f.rows.push_back(std::move(e));
    }
    return core::Flu_File_Text(f);
}

bool SaveFluidsInput(const Fluid_Input& in, int maxrow) {
    const std::string path = Fluid_File_Path();
    try {
        // The composition file comes first; if it fails, the function returns before any BetaC key
        // is touched.
        atomic_write(path, Fluids_File_Text(in, maxrow));
    } catch (const RuntimeError& e) {
        ui().message_box(path + " could not be written: " + e.text(), MsgButtons::OK, MsgIcon::Exclamation,
                         "Message");
        return false;
    }
    // Unlike the composition file, the keys are written for rows without a concentration too, so
    // the BetaC of an element not in use is kept.
    for (int r = 0; r < maxrow && r < static_cast<int>(in.rows.size()); ++r) {
        const Fluid_Row& row = in.rows[static_cast<std::size_t>(r)];
        if (!core::Save_IZV_Data("Pitzer_BetaC", trim(row.element),
                                 "\t" + std::to_string(row.order) + "\t" + trim(stored_number(row.betac))))
            return false;
    }
    return true;
}

void ReadFluFile(const std::string& path, Fluid_Input& in) {
    ErrorScope err{"Fluids", "ReadFluFile", Trap::Dialog, "[Fluids] Public Sub ReadFluFile(sFile As String)"};
    // The file is read into a local object first, so a failed read leaves the caller's input as it
    // was.
    core::Flu_File f;
    err.step([&] { f = core::Read_Flu_File(path); });
    if (err.failed()) return;
    auto& st = core::state();
    for (std::size_t s = 0; s < 6; ++s) {
        Fluid_Solution& so = in.solution[s];
        so.title = cp1252_to_utf8(f.title[s]);
        so.charge = cp1252_to_utf8(f.charge[s]);
        so.units = cp1252_to_utf8(f.units[s]);
        const int k = static_cast<int>(s);
        // The previous code goes in along with the unit text, and the result replaces it for this
        // solution.
        st.Unit_Code(k) = Units_Change(so.units, st.Unit_Code(k));
        so.temperature = f.temperature[s];
        so.pH = chemdb::Calculate_mmol_pH(f.hplus_mmol[s]); // reports a field it cannot convert
        so.pe = f.pe[s];
        so.density = f.density[s];
    }
    // One forward pass matches lines to rows, which requires the file to list its elements in
    // catalogue order. After a match in row 4 the search for the next line starts at row 5.
    std::size_t pointer = 0;
    std::string unmatched;
    for (std::size_t n = 0; n < f.rows.size() && pointer < in.rows.size(); ++n) {
        const std::string& line = f.rows[n].line;
        std::size_t r = pointer;
        while (r < in.rows.size() && !name_matches(in.rows[r].element, line, in.kinetic))
            ++r;
        if (r == in.rows.size()) {
            // Only the first unmatched name is kept for the message. The pointer does not move, so
            // the lines after it can still find their rows.
            if (unmatched.empty()) unmatched = trim(field(line, 1, 5));
            continue;
        }
        // The six concentrations start at columns 25, 40, 55, 70, 85 and 100, each 14 characters
        // wide.
        for (std::size_t s = 0; s < 6; ++s)
            in.rows[r].conc[s] = field(line, 25 + 15 * s, 14);
        pointer = r + 1;
    }
    if (!unmatched.empty())
        ui().message_box("The element " + unmatched + " of " + path +
                             " matches no element of the database in its order; its row is skipped.",
                         MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

int Solution_Of_Caption(const std::string& caption, int current) {
    for (int s = 0; s < 6; ++s)
        if (caption == kSolutionCaptions[static_cast<std::size_t>(s)]) return s;
    // An unknown caption leaves the selection where it is.
    return current;
}

void Read_PHRQPITZ_Input(const std::string& path, Fluid_Input& in, int s) {
    auto& st = core::state();
    const std::vector<std::string> lines = read_lines(read_whole_file(path));
    if (lines.size() < 6) raise(62, "Input past end of file");
    auto integer = [](const std::string& t) { return to_int16(read_number_ignoring_blanks(t)); };
    Fluid_Solution& so = in.solution[static_cast<std::size_t>(s)];
    const std::string& l2 = lines[1];
    // Digits 0 to 2 select the charge text. Any other digit is still stored in the table but
    // leaves the text as it was.
    const std::int16_t charge = integer(field(l2, 2, 1));
    st.IZV_Table(s, 1) = charge;
    if (charge == 0) so.charge = "Imbalance";
    if (charge == 1) so.charge = "pH";
    if (charge == 2) so.charge = "NEUTRAL";
    st.IZV_Table(s, 2) = integer(field(l2, 3, 1));
    st.IZV_Table(s, 3) = integer(field(l2, 10, 1));
    so.title = lines[3];
    const std::string& l5 = lines[4];
    // The table holds this number one higher than the file does.
    st.IZV_Table(s, 4) = static_cast<std::int16_t>(integer(field(l5, 1, 2)) + 1);
    st.IZV_Table(s, 5) = integer(field(l5, 3, 3));
    const std::int16_t unit = integer(field(l5, 6, 2));
    st.IZV_Table(s, 6) = unit;
    static const std::array<const char*, 5> names{"mol/kg Water", "mmol/L", "mg/L", "ppm", "mmol/kg Sol."};
    // A unit number outside the list changes neither the unit's name nor its code, although the
    // table has already taken it.
    if (unit >= 0 && unit <= 4) {
        so.units = names[static_cast<std::size_t>(unit)];
        st.Unit_Code(s) = unit;
    }
    // This is a warning only; the import goes on with the unit as read.
    if (unit == 0) {
        ui().beep();
        ui().message_box(
            "The concentration unit of the solution is mol/kg Water!\n\rYou are strongly recommended "
            "to change the unit, because otherwise the input file for TERVAN can't be written.",
            MsgButtons::OK, MsgIcon::Exclamation, "Message");
    }
    so.pH = field(l5, 11, 10);
    so.pe = field(l5, 21, 10);
    so.temperature = field(l5, 31, 10);
    so.density = field(l5, 41, 10);
    // The element lines need not name every element, so the column is cleared first; otherwise old
    // concentrations would mix with the new ones.
    for (Fluid_Row& r : in.rows)
        r.conc[static_cast<std::size_t>(s)] = "0.";
    // An element line starts with a blank. The first empty line, or one with another first
    // character, ends the block.
    for (std::size_t n = 5; n < lines.size() && !lines[n].empty() && lines[n][0] == ' '; ++n) {
        const std::string& line = lines[n];
        // Each element takes 15 columns, but the last group may be cut short, so the length is
        // rounded and not truncated: 41 characters give 2.73 and thus 3 groups.
        const std::size_t groups =
            static_cast<std::size_t>(round_half_even(static_cast<double>(line.size()) / 15.0));
        for (std::size_t j = 0; j < groups; ++j) {
            // Within group j the element number is at columns 15j + 3 and 15j + 4, and the value
            // is in the ten columns from 15j + 6. For the second group, j = 1, that means 18 to 19
            // and 21 to 30.
            const std::string number = trim(field(line, 15 * j + 3, 2));
            if (number.empty()) raise(13, "Type mismatch");
            const std::int16_t e = integer(number);
            // The bounds are tested before the number is used as an index into Element_Flag.
            if (e < 1 || e > 30) raise(9, "Subscript out of range");
            // Element_Flag gives the 1-based row of the element. A value that fits no row is
            // reported, and the loop continues with the next group.
            const std::int16_t row = st.Element_Flag(e);
            if (row >= 1 && static_cast<std::size_t>(row) <= in.rows.size()) {
                in.rows[static_cast<std::size_t>(row - 1)].conc[static_cast<std::size_t>(s)] =
                    field(line, 15 * j + 6, 10);
            } else {
                ui().beep();
                ui().message_box("Element No." + std::to_string(e) + " not in Data Base", MsgButtons::OK,
                                 MsgIcon::Exclamation, "Message");
            }
        }
    }
}

// True means that the data are refused and the user has been told. Models other than 2 and 4 have
// no restriction and give false at once.
bool Check_Input_Regarding_Interpol(const Fluid_Input& in) {
    const std::int16_t model = core::Data_Status(10, 13);
    std::vector<std::string> allowed;
    std::string first;
    if (model == 2) {
        allowed = {"CA", "NA", "CL", "S"};
        first =
            "Only elements CA, NA, CL, and S allowed to input when using the anhydrite solubility function!";
    } else if (model == 4) {
        allowed = {"Si"};
        first = "Only element Si allowed to input when using the Quartz (solubility P/T) function!";
    } else {
        return false;
    }
    for (const Fluid_Row& r : in.rows) {
        if (std::find(allowed.begin(), allowed.end(), trim(r.element)) != allowed.end()) continue;
        // One value other than zero in any solution is enough, and the first one found ends the
        // search, so a single message appears.
        for (const std::string& c : r.conc)
            if (read_number(c) != 0) {
                ui().message_box(first + "\n\r\rCheck the fluid data and put in null for all other elements.",
                                 MsgButtons::OK, MsgIcon::Exclamation, "Wrong Data");
                return true;
            }
    }
    return false;
}

bool FluidsSave(const Fluid_Input& in) {
    // The number check has to precede the model check, which reads every concentration it looks at
    // as a number.
    if (const std::string m = Check_Fluids_Input(in); !m.empty()) {
        ui().beep();
        ui().message_box(m, MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return false;
    }
    const std::int16_t model = core::Data_Status(10, 13);
    if ((model == 2 || model == 4) && Check_Input_Regarding_Interpol(in)) return false;
    // ".flu", the coefficients of ".izv" and the model file go in place as one change.
    const std::string path = Fluid_File_Path();
    const auto maxrow = static_cast<int>(in.rows.size());
    try {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            // The text is built inside the change, so an error raised while building it reaches
            // the same handler as a failed write.
            change.add(path, Fluids_File_Text(in, maxrow));
            ProfileFile izv = core::IZV_Profile();
            for (int r = 0; r < maxrow; ++r) {
                const Fluid_Row& row = in.rows[static_cast<std::size_t>(r)];
                izv.write_text("Pitzer_BetaC", trim(row.element),
                               "\t" + std::to_string(row.order) + "\t" + trim(stored_number(row.betac)));
            }
            change.add(izv);
            // Fluids_Load looks for this 2 before it reads the stored files back.
            core::Data_Status(10, 12) = 2;
            core::Data_Status(1, 2) = 1;
        });
    } catch (const RuntimeError& e) {
        ui().message_box(path + " could not be written: " + e.text(), MsgButtons::OK, MsgIcon::Exclamation,
                         "Message");
        return false;
    }
    return true;
}

} // namespace qx::chemistry
