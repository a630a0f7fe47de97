#pragma once
// The parameter keys of a keyword file, as the window Other (viewers/qt/other_window.h) lists them.

#include <string>
#include <vector>

namespace qx::viewers {

// The keys the window lists for the text of a keyword file.
std::vector<std::string> Other_Keys(const std::string& text);

} // namespace qx::viewers
