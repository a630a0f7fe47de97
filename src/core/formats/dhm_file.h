#pragma once
// The Debye-Hückel mineral file ".dhm": its first 14 lines have the layout and meaning of the
// property-zone file's lines 1 to 14 (mco_file.h); the mineral rows follow from line 16.

#include <string>
#include <vector>

namespace qx::core {

struct Dhm_File {
    std::vector<std::string> lines; // bytes of the file's lines (index 0 is line 1)

    int line_count() const { return static_cast<int>(lines.size()); }
    // Line n (from 1); raises 62 (input past end of file) when the file has fewer lines.
    const std::string& line(int n) const;
};

// Reads every line of the file (found without regard to case). Raises 53 when it is missing.
Dhm_File Read_Dhm_File(const std::string& path);

} // namespace qx::core
