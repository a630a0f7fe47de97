#pragma once
// The search-and-modify table (the trace table of the display state, rows 1 to 50): its trace
// files ".TRS", the edits of its cells, the colour gradient and the level split over its active
// rows, and the search that applies it to the cell editor's layer. Qt-free.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qx::structure {

inline constexpr const char* kTraceTag = "KDWIN4000_TRACEFILE";
inline constexpr const char* kOutOfRangeText =
    "Out of range, valid range is -3.402823E38 to -1.401298E-45 for negative values and from "
    "1.401298E-45 to 3.402823E38 for positive values.";

// Columns of the table.
enum Trace_Column {
    Trace_Col_Active,
    Trace_Col_Color,
    Trace_Col_Minimum,
    Trace_Col_Maximum,
    Trace_Col_Value,
    Trace_Col_Options
};

// The words of Trace_Option 0 to 3.
const char* Trace_Option_Text(int option);

// A typed number in single precision: blanks dropped, the longest leading number taken (text
// without one reads 0), with "," read as "." when `commas_are_points`. Nothing when its magnitude
// exceeds the single range or when it would be read as another number ("2,5", ",5" and "1.000.5"
// without the commas read as points, "1.000,5" with them); a magnitude below the smallest single
// gives 0.
std::optional<float> Typed_Single(const std::string& text, bool commas_are_points);

// The default trace file of the open model: the model path less its last four characters, ".TRS".
std::string Default_Trace_File();

// The file's text: the tag and the 50 rows, lines ending in CR LF.
std::string Trace_File_Text();
// Writes the trace file whole (a temporary file renamed over the target); a failure raises its
// error and leaves an older file as it was.
void Write_Trace_File(const std::string& path);
// Reads a trace file into the table: false, with the table unchanged, when its first line is not
// the tag or there is no file; a file that is there but cannot be read (a link out, a swapped
// folder, no regular file) raises naming it, the table unchanged. The 300 numbers are read as a stream; a
// field that is missing or holds no number keeps the table's value.
bool Read_Trace_File(const std::string& path);

// Stores an edited cell (row 1 to 50); false when the number is out of range, for "Active" and
// "Options" out of the 16-bit range (nothing stored). The "Color" column stores nothing.
bool Trace_Cell_Entry(int row, int col, const std::string& text);

// Exchanges minimum and maximum of every active row whose minimum is above its maximum.
void Swap_Reversed_Trace_Rows();
// Spreads Color_Min_Trace .. Color_Max_Trace over the active rows (two or more).
void Trace_Gradient();
// Divides Trace_Level_Min .. Trace_Level_Max among the active rows.
void Trace_Level_Split();

// Applies the confirmed table to slot Trace_Slot of the editor's layer, column by column: the first
// active row whose range holds a cell's value decides, changes the value by its option (a sum or
// product beyond the single range leaves the cell) and gives its colour through `fill`. Cells whose
// Display_Array_1 value is 0 are skipped while Trace_Ignore_Inactive is set. `escape` is asked once
// before each column (with the column); true ends the search there. Returns the columns searched.
int Run_Trace_Search(const std::function<bool(int column)>& escape,
                     const std::function<void(int column, int row, std::int32_t color)>& fill);

// The quick search of one range over slot `slot` of the editor's layer: option 0 replace, 1 add,
// 2 multiply, 3 display only. Every hit is filled with `color`; with the flow boundary dataset
// edited, Display_Array_1 follows changed cells. Returns the hits.
int Modify_Cell_Values(int slot, float minimum, float maximum, float value, int option, std::int32_t color,
                       const std::function<void(int column, int row, std::int32_t color)>& fill);

} // namespace qx::structure
