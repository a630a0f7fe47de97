/*
 * Reads the variant cells of the permeability table as numbers or texts and tests whether their
 * texts can stand as numbers. The readers are lenient: a text without a number counts as 0. The
 * tests judge a text as a whole, so code that must tell a typed 0 from a spoiled entry has to ask
 * them and not cell_value. Nothing here changes a cell.
 */
#include "tools/perm_table.h"

#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"

#include <algorithm>

namespace qx::tools {

std::string trim_blanks(std::string_view s) {
    return std::string(strip_blanks(s, " \t\r\n"));
}

double cell_value(const Cell& c) {
    if (const double* d = std::get_if<double>(&c)) return *d;
    if (const std::string* s = std::get_if<std::string>(&c)) return read_number_ignoring_blanks(*s);
    return 0;
}

std::string cell_text(const Cell& c) {
    if (const double* d = std::get_if<double>(&c)) return plain_text(*d);
    if (const std::string* s = std::get_if<std::string>(&c)) return *s;
    return {};
}

bool cell_empty(const Cell& c) {
    return std::holds_alternative<std::monostate>(c);
}

bool cell_is_number_or_empty(const Cell& c) {
    const std::string* s = std::get_if<std::string>(&c);
    if (!s) return true;
    std::string t = trim_blanks(*s);
    if (t.empty()) return true;
    // The test gets a capital exponent letter, so "1.2e-13" is judged as "1.2E-13". Only the copy
    // changes; the cell keeps its spelling.
    std::replace(t.begin(), t.end(), 'e', 'E');
    return is_number_text(t);
}

const char* Column_Title(int col) {
    // The order must follow Perm_Column from column 3 on, since the index is col - 3: column 4
    // takes entry 1, "Porosity [-]". A new column needs its title at the same place.
    static const char* const titles[] = {"Estimated permeability [m²]",
                                         "Porosity [-]",
                                         "Capillary water [-]",
                                         "Tortuosity [-]",
                                         "Clay minerals [-]",
                                         "Cement minerals [-]",
                                         "Inner surface [nm²]",
                                         "Fractal dimension [-]",
                                         "Fractal exp. 1 [-]",
                                         "Fractal exp. 2 [-]",
                                         "Coeff. A [-]",
                                         "Coeff. B [-]",
                                         "Coeff. C [-]",
                                         "R25",
                                         "R50",
                                         "Effective grainsize [-]",
                                         "Particle size distribution [-]"};
    if (col < Col_Estimate || col >= Perm_Columns) return "";
    return titles[col - Col_Estimate];
}

std::string Not_A_Number_Message(const Perm_Table& t, int row) {
    // Empty and number cells are passed over, and the search ends at the first refused text in
    // column order. Row 0 is named as zone 1.
    for (int col = Col_Estimate; col < Perm_Columns; ++col)
        if (const std::string* text = std::get_if<std::string>(&t.at(col, row)))
            if (const auto refusal =
                    number_refusal(std::string(Column_Title(col)) + " in zone " + std::to_string(row + 1),
                                   *text, Number_Type::Double))
                return *refusal;
    return {};
}

} // namespace qx::tools
