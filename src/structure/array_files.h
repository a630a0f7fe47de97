#pragma once
// The array browser's files, without windows: the number rule of typed cell texts, the four text
// exports of a layer and the two imports (ASCII array and "DSAA" grid file) into a block of values.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui.h"

namespace qx::structure {

// The value of a typed cell text: commas become points, blanks, tabs and line feeds are dropped,
// then the leading number is read (E or D exponents, &H and &O integers); no number gives 0. A
// magnitude beyond single precision gives the largest single of its sign.
float Cell_Text_Value(std::string_view text);

// True when the whole text is one plain number: optional sign, digits with at most one point, an
// optional exponent after E or D. Surrounding blanks are allowed.
bool Plain_Number_Text(std::string_view text);

// The texts of the slot a browser shows: a cell keeps its own text once it is edited (`edited`
// gives it, or nullptr), otherwise it shows its value in the short form.
struct Array_Cells {
    int ncol = 0, nrow = 0;
    std::function<float(int, int)> value;               // (column, row) from 1
    std::function<const std::string*(int, int)> edited; // nullptr: not edited
};

// The four export forms by the save dialog's filter index.
enum class Export_Form { Wrap = 1, Rows = 2, Model_XY = 3, World_XY = 4 };

// The export as bytes (lines end in CR LF). Cell texts that are not plain numbers are written as
// the value the number rule gives. The x-y forms leave out cells holding a no-data marker.
std::string Export_Array_Text(const Array_Cells& cells, Export_Form form);

// Writes the export to `path` through a temporary file renamed over the target; raises the
// platform's error (the old file stays) when it cannot be written.
void Export_Array(const std::string& path, const Array_Cells& cells, Export_Form form);

// ---- Import ----

enum class Load_Mode { Replace = 0, Add = 1, Subtract = 2, Multiply = 3, Divide = 4 };

// A block of single values, column c and row r from 1, stored at (r - 1) * ncol + (c - 1).
struct Value_Block {
    int ncol = 0, nrow = 0;
    std::vector<float> values;
    float& at(int c, int r) { return values[static_cast<std::size_t>(r - 1) * ncol + (c - 1)]; }
    float at(int c, int r) const { return values[static_cast<std::size_t>(r - 1) * ncol + (c - 1)]; }
};

// The answer of an import: done, or refused with a message (the block then unchanged).
struct Load_Outcome {
    bool done = false;
    std::string message;
    MsgIcon icon = MsgIcon::None;
};

// Combines one file value with a cell's value by the mode; the file value is first limited to
// -1E+30 .. 1E+30.
float Combine_Value(Load_Mode mode, float cell, double file_value);

// Reads `path` (shown as `name` in messages) as an ASCII array (type 0) or a grid file (type 1) and
// combines it into `block` from the start cell; a value beyond the block's right or bottom edge is
// read and dropped. Any other type reads nothing and is done. A refused file leaves `block` as it
// was.
Load_Outcome Load_Array_File(const std::string& path, const std::string& name, int file_type, Load_Mode mode,
                             int start_column, int start_row, Value_Block& block);

} // namespace qx::structure
