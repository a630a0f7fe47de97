#pragma once
// The model paths the commands that open or make a model refuse before they touch anything.

#include <cstddef>
#include <string>

namespace qx::core {

// The position, counted from 1 in characters of the path as shown, of the first control character
// (below 0x20, or 0x7F) in `path`; 0 when it holds none.
std::size_t Control_Character_Position(const std::string& path);

// Whether `path` may name a model. A path holding a control character would carry it into every
// file that names the model (the simulator's control file reads it as a line break): it is
// refused with a message titled `title` that names the character's position, and false returned.
bool Model_Path_Accepted(const std::string& path, const std::string& title);

// Whether the simulator can read the model name of `path` (its file name; blanks in the folders
// above it do not count). The control file names the project and its type separated by a blank,
// so a name holding a blank is refused with "The simulator cannot read a model name with a blank;
// choose another name: <name>" titled `title`, and false returned.
bool Model_Name_Accepted(const std::string& path, const std::string& title);

} // namespace qx::core
