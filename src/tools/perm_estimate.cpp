/*
 * Runs the estimate of a zone from its table row and carries finished estimates into the
 * property-zone file. Estimate_Zone first refuses unreadable texts in the columns named by
 * Method_Columns, then shows what Estimate_Checks found, and only then calls the formula, which
 * leaves its raw result in the estimate column for scaling. Transfer_Estimates works from that
 * column later: it validates the chosen rows, asks if need be, rewrites two lines of the file and
 * finally updates the table's current values. The table is the shared state, with rows counted
 * from 0 while messages and file fields count zones from 1.
 */
#include "tools/perm_estimate.h"

#include "core/formats/mco_file.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"
#include "platform/ui.h"
#include "tools/perm_formulas.h"

#include <cmath>

namespace qx::tools {

namespace {

constexpr const char* kTransferTitle = "Estimate permeability - Transfer";

void inform(const std::string& text, const char* title) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, title);
}

} // namespace

// The list index is the option number, and the numbers are table columns. Estimate_Zone uses the
// same lists to choose the cells it tests for unreadable text, so a column that a formula starts
// to read must be added here too. An option outside 0 to 7 gets an empty list.
const std::vector<int>& Method_Columns(int option) {
    static const std::vector<int> columns[8] = {
        {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
        {5, 6, 12, 15},
        {6, 9, 10},
        {7},
        {8},
        {6, 16, 17},
        {19},
        {11, 12, 13, 14, 15},
    };
    static const std::vector<int> none;
    return option >= 0 && option < 8 ? columns[option] : none;
}

std::vector<std::string> Estimate_Checks(const Perm_Table& t, int option, int row) {
    std::vector<std::string> prompts;
    auto v = [&](int col) { return t.value(col, row); };
    // Zero stands for "not entered": an input that is really 0 is refused just like an empty one.
    // Clay and cement codes, for which 0 is a valid code, are therefore not checked this way.
    auto need = [&](int col, const char* prompt) {
        if (v(col) == 0) prompts.emplace_back(prompt);
    };
    const double phi = v(Col_Porosity);
    if (phi == 0) prompts.emplace_back("Please insert porosity for zone ");
    switch (option) {
    case 1: {
        const double w = v(Col_Bound_Water);
        if (w > phi) prompts.emplace_back("Capillary bound water greater than porosity in zone ");
        need(Col_Bound_Water, "Please insert capillary bound water for zone ");
        // The inputs the formula takes by its own ratio.
        if (phi == 0 || (phi - w) / phi <= 0.75) {
            need(Col_Tortuosity, "Please insert tortuosity for zone ");
        } else {
            need(Col_Exponent_2, "Please insert fractal exponent 2 for zone ");
            need(Col_Coeff_C, "Please insert coefficient C for zone ");
        }
        break;
    }
    case 2:
        need(Col_Tortuosity, "Please insert tortuosity for zone ");
        need(Col_Surface, "Please insert inner surface for zone ");
        need(Col_Fractal_Dimension, "Please insert fractal dimension for zone ");
        // Method_2 raises to the power 1 / (3 - dimension), which has no finite value at 3.
        if (v(Col_Fractal_Dimension) == 3)
            prompts.emplace_back("Please insert a fractal dimension other than 3 for zone ");
        break;
    case 5:
        need(Col_Tortuosity, "Please insert tortuosity for zone ");
        need(Col_R25, "Please insert value R25 for zone ");
        need(Col_R50, "Please insert value R50 for zone ");
        break;
    case 6:
        // The mark -1 says that a distribution is defined; Default_Values sets it to 0. The
        // distribution itself is looked up only later, by Method_6.
        if (v(Col_Distribution) != -1)
            prompts.emplace_back("Please define particle size distribution for zone ");
        break;
    case 7:
        need(Col_Exponent_1, "Please insert fractal exponent 1 for zone ");
        need(Col_Exponent_2, "Please insert fractal exponent 2 for zone ");
        need(Col_Coeff_A, "Please insert coefficient A for zone ");
        need(Col_Coeff_B, "Please insert coefficient B for zone ");
        need(Col_Coeff_C, "Please insert coefficient C for zone ");
        break;
    default:
        break;
    }
    // The prompts end in "zone ", so the number is added once here for whichever of them were
    // collected: row 0 gives "zone 1.".
    for (std::string& p : prompts)
        p += std::to_string(row + 1) + ".";
    return prompts;
}

bool Estimate_Zone(Perm_Table& t, int option, int row, const std::string& psd_path) {
    // A decimal comma or a thousands point would be read as another number: nothing is computed from it.
    std::vector<int> read{Col_Porosity};
    // Porosity comes first because it is read under every option but is not in the lists.
    read.insert(read.end(), Method_Columns(option).begin(), Method_Columns(option).end());
    for (const int col : read) {
        const std::string* text = std::get_if<std::string>(&t.at(col, row));
        if (!text) continue;
        const std::string caption = std::string(Column_Title(col)) + " in zone " + std::to_string(row + 1);
        if (const auto refusal = typed_number_refusal(caption, *text, true)) {
            inform(*refusal, "Not able to estimate permeability");
            return false;
        }
    }
    const auto failed = Estimate_Checks(t, option, row);
    // Each failed check gets its own message before the estimate is given up, so the user sees the
    // full list in one run.
    for (const std::string& m : failed)
        inform(m, "Not able to estimate permeability");
    if (!failed.empty()) return false;
    Method_Result r = Method_Result::Not_Finite;
    switch (option) {
    case 1:
        r = Method_1(t, row);
        break;
    case 2:
        r = Method_2(t, row);
        break;
    case 3:
        r = Method_3(t, row);
        break;
    case 4:
        r = Method_4(t, row);
        break;
    case 5:
        r = Method_5(t, row);
        break;
    case 6:
        r = Method_6(t, row, psd_path);
        break;
    case 7:
        r = Method_7(t, row);
        break;
    default:
        return false;
    }
    // Only Not_Finite is reported here, since Method_6 has already shown its own message when it
    // returns No_Distribution. In both cases the estimate cell still holds its earlier value.
    if (r == Method_Result::Not_Finite)
        inform("No permeability could be estimated for zone " + std::to_string(row + 1) + ".",
               "Not able to estimate permeability");
    if (r != Method_Result::Stored) return false;
    // The formula has just overwritten the cell with its unscaled k, so repeating an estimate does
    // not scale twice. A raw k of 1E6 becomes 1E-12.
    t.at(Col_Estimate, row) = t.value(Col_Estimate, row) * 1E-18;
    return true;
}

bool Transfer_Estimates(Perm_Table& t, int current_row, int current_col, bool all_zones,
                        const std::string& mco_path) {
    if (current_col != Col_Estimate) {
        inform("Please choose a cell from column 'Estimated permeability'.", kTransferTitle);
        return false;
    }
    const int zones = t.row_count();
    std::vector<int> rows;
    // One zone with a zero estimate stops the transfer for every zone, before the question is
    // asked and before the file is read.
    if (all_zones) {
        for (int r = 0; r < zones; ++r) {
            if (t.value(Col_Estimate, r) == 0) {
                inform("Value to be transfered of permeability in zone " + std::to_string(r + 1) +
                           " is zero.",
                       kTransferTitle);
                return false;
            }
            rows.push_back(r);
        }
    } else {
        if (t.value(Col_Estimate, current_row) == 0) {
            inform("Value of permeability to be transfered is zero.", kTransferTitle);
            return false;
        }
        rows.push_back(current_row);
    }
    // What cannot go into the fixed fields is refused before anything is asked or written.
    std::vector<std::string> porosity(static_cast<std::size_t>(zones)),
        estimate(static_cast<std::size_t>(zones));
    for (int r : rows) {
        const std::string z = std::to_string(r + 1);
        const Cell& por = t.at(Col_Porosity, r);
        const std::string por_text = trim_blanks(cell_text(por));
        // The number test accepts an empty cell, so emptiness has to be tested separately.
        if (por_text.empty() || !cell_is_number_or_empty(por)) {
            inform("Porosity of zone " + z + " is not a number.", kTransferTitle);
            return false;
        }
        const double por_value = cell_value(por);
        if (por_value < 0 || por_value > 1) {
            inform("Porosity of zone " + z + " must lie between 0 and 1.", kTransferTitle);
            return false;
        }
        // The porosity is written as typed, not shortened, so a long but valid number such as one
        // with many decimals can exceed the field.
        if (por_text.size() > static_cast<std::size_t>(core::Mco_Field_Width(2))) {
            inform("Porosity of zone " + z + " does not fit into the property-zone file.", kTransferTitle);
            return false;
        }
        const Cell& k = t.at(Col_Estimate, r);
        if (!cell_is_number_or_empty(k) || !std::isfinite(cell_value(k))) {
            inform("Estimated permeability of zone " + z + " is not a number.", kTransferTitle);
            return false;
        }
        // Both lists are indexed by zone and filled only for the chosen rows; the other entries
        // stay empty and must not be written.
        porosity[static_cast<std::size_t>(r)] = por_text;
        estimate[static_cast<std::size_t>(r)] = Rundungsfunktion(cell_value(k));
    }
    // A single zone is transferred without a question. Any answer but Yes ends the transfer with
    // nothing written.
    if (all_zones &&
        ui().message_box("Sure you want to transfer permeability for all zones to the current model?",
                         MsgButtons::YesNo, MsgIcon::None, kTransferTitle) != MsgAnswer::Yes)
        return false;

    // Reading after the question means that the fields kept for other zones are those in the file
    // at the time of writing, not those loaded into the table earlier.
    core::Mco_File f = core::Read_Mco_File(mco_path, true); // lines after the 35th stay
    if (f.lines_read < core::Mco_Line_Count) raise(62);
    // Zones that are not transferred keep what the file holds now.
    std::vector<std::string> por_fields, perm_fields;
    std::vector<bool> transferred(static_cast<std::size_t>(zones), false);
    for (int r : rows)
        transferred[static_cast<std::size_t>(r)] = true;
    for (int z = 1; z <= zones; ++z) {
        const auto i = static_cast<std::size_t>(z - 1);
        // Both lines are rebuilt from a field per zone. With three zones and only zone 2 chosen,
        // fields 1 and 3 come from the file and field 2 from the table.
        por_fields.push_back(transferred[i] ? porosity[i] : core::Mco_Field(f, 2, z));
        perm_fields.push_back(transferred[i] ? estimate[i] : core::Mco_Field(f, 3, z));
    }
    f.line(2) = core::Mco_Zone_Line(2, "Por", por_fields);
    f.line(3) = core::Mco_Zone_Line(3, "Perm", perm_fields);
    core::Write_Mco_File(mco_path, f, true);

    // This follows the write so that a write error, which leaves through the caller, does not
    // leave the table showing values the file never received.
    for (int r : rows) {
        t.at(Col_Current_Porosity, r) = porosity[static_cast<std::size_t>(r)];
        t.at(Col_Current_Permeability, r) = trim_blanks(t.text(Col_Estimate, r));
    }
    return true;
}

} // namespace qx::tools
