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

// Writes the given lines (Windows-1252 bytes, each ended by CR LF) and then the empty mineral block
// of a generated model: for each of 20 rows g, `zones` + 7 blanks each placed at column 10g + 1 and
// one blank at column `zones` + 71, every blank by the print-column rule (a column left of the
// current position starts a new line), so the block is lines of blanks and the file ends without
// a line end. Replaces the file atomically (an existing one found without regard to case).
void Write_Mco_Blank_Minerals(const std::string& path, const std::vector<std::string>& lines, int zones);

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
