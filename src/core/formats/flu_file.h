#pragma once
// The Pitzer fluid file ".flu": six solutions in fixed columns. Lines 1 to 6 the titles, 7 the
// charge options, 8 the unit names, 9 the temperatures, 10 the hydrogen-ion concentrations in
// mmol/L, 11 the pe values, 12 the densities, 13 "ELEMENTS", then one element row per line (name
// from column 1, element number in columns 6-7, concentrations from columns 25, 40, 55, 70, 85, 100).
// Lines are held as their Windows-1252 bytes, so columns are bytes.

#include <array>
#include <string>
#include <vector>

namespace qx::core {

struct Flu_Element_Row {
    std::string name;                // columns 1-5, trimmed
    std::string number;              // columns 6-7, trimmed
    std::string molar_weight;        // written from column 10; not read back
    std::array<std::string, 6> conc; // 14 columns from 25 + 15 (f - 1), trimmed
    std::string line;                // the row as it stands (read only)
};

struct Flu_File {
    std::array<std::string, 6> title;                                // whole lines 1 to 6
    std::array<std::string, 6> charge;                               // line 7, 9 columns each
    std::array<std::string, 6> units;                                // line 8, 14 columns each (not trimmed)
    std::array<std::string, 6> temperature, hplus_mmol, pe, density; // trimmed fields
    std::vector<Flu_Element_Row> rows;                               // lines 14 on
};

// Field columns (from 1) of solution f (0 to 5) on the lines of 9 and 14 characters, and on the
// hydrogen-ion line of 20 characters.
int Flu_Field_Column(int f);
int Flu_Hplus_Column(int f);

// Reads the file; a missing file raises 53. Lines the file lacks read as empty; every line after
// line 13 is an element row.
Flu_File Read_Flu_File(const std::string& path);

// Places `text` at column `col` (from 1) of the text being built: blanks up to the column, or, when
// the line has already passed it, a line end and blanks up to the column on a new line.
void Flu_Put_Field(std::string& out, std::size_t& line_start, int col, const std::string& text);

// The file's bytes: the titles as they stand, every other text at its column, the element number
// as a blank, its digits and a blank from column 5, the molar weight from column 10, lines ended by
// CR LF. Fields too wide for their place push the rest of the row onto a new line.
std::string Flu_File_Text(const Flu_File& f);

} // namespace qx::core
