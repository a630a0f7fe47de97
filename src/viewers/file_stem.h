#pragma once
// The stem the viewers name a file's companions from ("model.nlo" gives "model", then ".his",
// ".cal", ".fwp"): its path less the last four characters, the dot and a three-letter extension;
// empty for a shorter path.

#include <string>

namespace qx::viewers {

inline std::string less_extension(const std::string& path) {
    return path.substr(0, path.size() >= 4 ? path.size() - 4 : 0);
}

} // namespace qx::viewers
