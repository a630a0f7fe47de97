#include "viewers/settings_file_name.h"

#include "platform/text_units.h"

#include <filesystem>

namespace qx::viewers {

std::optional<std::string> Settings_File_Name(const std::string& viewed_file) {
    if (viewed_file.size() < 3) return std::nullopt;
    const std::string name = viewed_file.substr(0, viewed_file.size() - 3) + "ini";
    const std::string base = fold_case(std::filesystem::path(name).filename().string());
    // The simulator's exchanger file, the program's own settings and the viewed file itself are
    // never the viewer's settings.
    if (base == "ghe.ini" || base == "qx.ini" || equal_nocase(name, viewed_file)) return std::nullopt;
    return name;
}

} // namespace qx::viewers
