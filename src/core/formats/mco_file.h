#pragma once
// The property-zone file ".mco": 35 fixed-column lines, one line per property and one field per
// zone. The field of zone z covers the 10 columns 10z+1 to 10z+10; on the "Perm" line (line 3) it
// covers the 20 columns 20z-9 to 20z+10. Lines 1 to 8 are the flow block, 9 to 14 the heat block,
// 15 onward the mineral block. Lines are held as their Windows-1252 bytes, so columns are bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx::core {

constexpr int Mco_Line_Count = 35;
constexpr int Mco_Perm_Line = 3;

struct Mco_File {
    std::array<std::string, Mco_Line_Count> lines; // bytes of lines 1 to 35 (index 0 is line 1)
    int lines_read = 0;                            // how many of them the file had (a fresh one: 35)
    std::vector<std::string> further;              // bytes of the lines after the 35th, when asked for

    std::string& line(int n) { return lines.at(static_cast<std::size_t>(n - 1)); }
    const std::string& line(int n) const { return lines.at(static_cast<std::size_t>(n - 1)); }
};

// Width and first column (from 1) of zone z's field on line `line_no`.
int Mco_Field_Width(int line_no);
int Mco_Field_Column(int line_no, int zone);

// Reads lines 1 to 35 of the file; lines the file does not have are empty (`lines_read` tells how
// many it had). With `keep_further` the lines after the 35th go into `further`, so that a rewrite
// keeps them. Raises 53 when it is missing.
Mco_File Read_Mco_File(const std::string& path, bool keep_further = false);

// The active minerals of the model's mineral block: the file by the chemistry model
// (Data_Status (10, 13): ".dhm" for 1 and 3, ".nkm" for 5, ".mco" otherwise), lines after line 15,
// counted from 1. The block ends at a line that starts with a blank, at an empty line or at the end
// of the file. A mineral is active when its columns 10 Max_Zones + 11 and + 12 hold "-1" (kinetic
// model: when its columns 1 to 10 are not blank). Fills Active_Minerals (1 to count; later entries
// keep their values; the kinetic model leaves the table alone) and returns the count. Raises 53 for
// a missing file and 9 (naming the mineral's line) for a 21st active mineral.
std::int16_t Read_mco();

// The text of zone z's field on line `line_no`, trimmed (empty for a short line).
std::string Mco_Field(const Mco_File& f, int line_no, int zone);

// Line `line_no` made of its keyword at column 1 and one value per zone (values[0] is zone 1), each
// trimmed and starting at its field's first column; nothing follows the last value. A value wider
// than its field is refused with "The value of <keyword> for zone <z> is longer than its field of
// <10|20> characters." (a Refusal, run-time error 5 with that text, which traps show alone).
std::string Mco_Zone_Line(int line_no, std::string_view keyword, const std::vector<std::string>& values);

// The fresh file for `zones` zones with the default values of every zone and empty mineral rows.
Mco_File Fresh_Mco_File(int zones);

// Writes lines 1 to 35 and the further lines with CR LF between them, and after the last one too
// when `final_line_end` (the fresh file of the main window has none there), replacing the file
// atomically.
void Write_Mco_File(const std::string& path, const Mco_File& f, bool final_line_end = false);
// The bytes Write_Mco_File writes.
std::string Mco_File_Bytes(const Mco_File& f, bool final_line_end = false);

// The given lines (Windows-1252 bytes, each ended by CR LF) and then the empty mineral block
// of a generated model: for each of 20 rows g, `zones` + 7 blanks each placed at column 10g + 1 and
// one blank at column `zones` + 71, every blank by the print-column rule (a column left of the
// current position starts a new line), so the block is lines of blanks and the file ends without
// a line end.
std::string Mco_Blank_Minerals_Bytes(const std::vector<std::string>& lines, int zones);

// ---- The mineral block: line 15 "LOOK MIN" and one row per mineral from line 16 ----
// A row's fields: 0 the name, 1 to Max_Zones the content of each zone, then seven reaction fields
// (active flag, saturation index, molar volume, kinetic flag, portion of surface, reaction rate,
// activation energy). Field c starts at column 10c + 1 and is 10 wide, except the reaction rate
// (20 wide) and the activation energy (30 wide, from column 10 (Max_Zones + 6) + 21). The same
// block ends ".mco", ".dhm" and ".nkm".

int Mineral_Field_Count(int zones);
int Mineral_Field_Column(int field, int zones);
int Mineral_Field_Width(int field, int zones);
// What a field holds, for messages: "name", "content of zone 3", "molar volume", ...
std::string Mineral_Field_Title(int field, int zones);

// The mineral name of a row: columns 1 to 10 up to the first blank (UTF-8).
std::string Mineral_Row_Name(std::string_view line);

// The fields of a row (UTF-8, trimmed); the name by Mineral_Row_Name, each further field from its
// columns; a field beyond the end of the line is empty.
std::vector<std::string> Split_Mineral_Row(std::string_view line, int zones);

// A row made of its fields (missing ones empty): each trimmed text at its field's column, the gap
// before every column filled with blanks, so an empty row is 10 (zones + 6) + 20 blanks. A text
// wider than its field is refused with "The <field> of mineral <name> is longer than its field of
// <n> characters." (a Refusal, error 5); nothing is written then.
std::string Mineral_Row_Line(const std::vector<std::string>& fields, int zones);

// The whole text of a mineral file: `head` (lines 1 to 15, bytes) and then the rows as the
// chemistry model lays them out:
//   0, 1, 3  every row, each begun on a new line; the last row has no line end;
//   2, 4     the first row, then 15 blanks and a line end for each row number 2 to 21;
//   5        every row, then 15 blanks and a line end for each row number rows + 1 to 21;
//   1, 3     (".dhm") then sorted by Sort_Mineral_Rows; all 35 lines end with a line end.
std::string Mineral_File_Text(const std::vector<std::string>& head,
                              const std::vector<std::vector<std::string>>& rows, int model, int zones);

// Sorts mineral rows (lines 16 to 15 + `rows` of `lines`, index 0 is line 1) by their bytes, in
// ascending order of the byte values, equal lines keeping their order. Sorting stops at the first
// row that is empty or blank: that row and every later one stay where they are.
void Sort_Mineral_Rows(std::vector<std::string>& lines, int rows);

enum class Mco_Extension {
    Complete, // the "Por" line already holds every zone: nothing to do
    Extended, // default fields were added for the missing zones
    Refused   // a line's text already reaches a new zone's column: the file is left as it is
};

// Adds default fields for the zones the file lacks (the zone count is taken from the length of the
// "Por" line) so that it holds `zones` zones; mineral rows get a "0." field per new zone inserted
// after the last present zone. `refused_line` names the line that stopped an extension.
Mco_Extension Extend_Mco_File(Mco_File& f, int zones, int* refused_line = nullptr);

} // namespace qx::core
