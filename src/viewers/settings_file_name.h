#pragma once
// The name of the spatial viewer's settings file (read and written by viewers/qt/show_view_settings.cpp).

#include <optional>
#include <string>

namespace qx::viewers {

// The viewer's settings file for a viewed file: its path with the last three characters "ini";
// nothing when that names the simulator's exchanger file "ghe.ini", the program's "qx.ini" or the
// viewed file itself (names compared without case).
std::optional<std::string> Settings_File_Name(const std::string& viewed_file);

} // namespace qx::viewers
