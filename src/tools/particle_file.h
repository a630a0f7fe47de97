#pragma once
// The particle-size file ".psd": one line per zone, each class written as its lower radius, upper
// radius and share [nm, nm, -], every value followed by ", "; an empty line means no classes.

#include "tools/perm_table.h"

#include <array>
#include <string>
#include <vector>

namespace qx::tools {

using Particle_Class = std::array<Cell, 3>;

// Zone_Lines 1 to `zones` (index 0 is zone 1): the file's lines; lines the file does not have, or
// all of them when there is no file, are empty. A file that is there but cannot be read is raised
// naming it (read_file_if_there).
std::vector<std::string> Read_Classes(const std::string& path, int zones);

// The commas of a zone line divided by 3, to the nearest whole number (half to even).
int Get_Number_of_Classes(const std::string& line);

// `n` classes of a zone line: the text before each comma read as a number.
std::vector<Particle_Class> Read_Data_of_Zone(const std::string& line, int n);

// Writes the file anew: the lines of `Zone_Lines`, zone `CurrentZone`'s made from `classes`. Every
// line ends with CR LF, except the last when `CurrentZone` is the last zone.
void Store_Data(const std::string& path, std::vector<std::string> Zone_Lines, int CurrentZone,
                const std::vector<Particle_Class>& classes);

// The refusals of the window's OK, in order: a cell with text that is not a number (or one beyond the
// double range; worded by number_refusal, naming "<column> in class <n>"), a share sum
// more than 1E-9 away from 1, a radius not greater than 0. Empty when the classes may be saved.
std::string Check_Classes(const std::vector<Particle_Class>& classes);

} // namespace qx::tools
