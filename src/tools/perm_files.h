#pragma once
// The estimator's own files: the table file ".pes" (one zone line per zone) and the zone file
// ".prz" (one zone line), both columns 3 to 19 of the zone table; and the current porosity and
// permeability read from the property-zone file ".mco".

#include "tools/perm_table.h"

#include <string>

namespace qx::tools {

// The zone line of `row` with its CR LF: fields 1 to 16 each as its text and ", " (field 1 with
// "E+00" after a non-zero value written without "E"), field 17 in print form (" 0 ", "-1 ").
std::string Zone_Line(const Perm_Table& t, int row);

// ".pes": the zone lines of every row, replacing the file.
void Save_Data(const Perm_Table& t, const std::string& path);
// ".prz": the zone line of `row`, replacing the file.
void Save_Zone_File(const Perm_Table& t, int row, const std::string& path);

// Fields separated by commas and line ends, blanks around them skipped: a number field becomes a
// number, an empty field an empty cell, anything else its text. Columns 3 to 19 of every row
// (Load_Data_from_File) or of `row` (Load_Zone_Data), in order. Raises 53 for a missing file and 62
// when the fields end early; the cells read before keep their new values.
void Load_Data_from_File(Perm_Table& t, const std::string& sFile);
void Load_Zone_Data(Perm_Table& t, const std::string& sFile, int row);

// Lines 2 and 3 of the property-zone file: each zone's porosity text into columns 1 and 4, its
// permeability text into column 2. Raises 53 for a missing file and 62 for fewer than 3 lines.
void Load_Mco_Values(Perm_Table& t, const std::string& mco_path);

} // namespace qx::tools
