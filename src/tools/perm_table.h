#pragma once
// The zone table of the permeability estimator: 20 columns, one row per property zone (row r is
// zone r + 1). A cell is empty, a number or a text; a number cell's text is its plain form.

#include <array>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qx::tools {

using Cell = std::variant<std::monostate, double, std::string>;

// The numeric reading of a cell: a number gives itself; a text is read by its longest numeric
// prefix with blanks anywhere ignored (empty or no number: 0).
double cell_value(const Cell& c);
// The text of a cell: empty, the number's plain form ("0.5", "1.2E-13") or the text itself.
std::string cell_text(const Cell& c);
bool cell_empty(const Cell& c);
// `s` without its leading and trailing blanks, tabs and line ends.
std::string trim_blanks(std::string_view s);
// False for a text that is not a number as a whole (blanks around it ignored; an empty text is no
// such text): "1,5" or "abc" would shift or spoil the fields of a file that is read back.
bool cell_is_number_or_empty(const Cell& c);

// Columns of the table.
enum Perm_Column : int {
    Col_Zone = 0,
    Col_Current_Porosity = 1,
    Col_Current_Permeability = 2,
    Col_Estimate = 3,
    Col_Porosity = 4,
    Col_Bound_Water = 5,
    Col_Tortuosity = 6,
    Col_Clay = 7,
    Col_Cement = 8,
    Col_Surface = 9,
    Col_Fractal_Dimension = 10,
    Col_Exponent_1 = 11,
    Col_Exponent_2 = 12,
    Col_Coeff_A = 13,
    Col_Coeff_B = 14,
    Col_Coeff_C = 15,
    Col_R25 = 16,
    Col_R50 = 17,
    Col_Grain_Radius = 18,
    Col_Distribution = 19,
};
constexpr int Perm_Columns = 20;

struct Perm_Table {
    std::vector<std::array<Cell, Perm_Columns>> rows;

    explicit Perm_Table(int zones = 15) : rows(static_cast<std::size_t>(zones < 1 ? 1 : zones)) {}
    int row_count() const { return static_cast<int>(rows.size()); }
    Cell& at(int col, int row) {
        return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    }
    const Cell& at(int col, int row) const {
        return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    }
    double value(int col, int row) const { return cell_value(at(col, row)); }
    std::string text(int col, int row) const { return cell_text(at(col, row)); }
};

// The title of a column in the value dialog of a heading click, and in the save refusals
// (column 3: "Estimated permeability [m²]"); columns 3 to 19.
const char* Column_Title(int col);

// The first cell of columns 3 to 19 of `row` that holds text which is not a number (or one beyond the
// double range), as the refusal of number_refusal (typed_numbers.h) naming "<title> in zone <z>";
// empty when every cell can be written.
std::string Not_A_Number_Message(const Perm_Table& t, int row);

} // namespace qx::tools
