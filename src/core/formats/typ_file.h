#pragma once
// The run settings file ".typ": exactly 20 lines, one value per line, CR LF after each. Every writer
// reads all 20 lines, replaces its own and rewrites all 20.

#include <array>
#include <string>

namespace qx::core {

constexpr int Typ_Line_Count = 20;

struct Typ_File {
    std::array<std::string, Typ_Line_Count> lines; // index 0 is line 1

    std::string& line(int n) { return lines.at(static_cast<std::size_t>(n - 1)); }
    const std::string& line(int n) const { return lines.at(static_cast<std::size_t>(n - 1)); }
};

// The run settings of a new model.
Typ_File Default_Typ_File();

// Lines 1 to 20 of the file (missing lines empty). Raises 53 when the file is missing.
Typ_File Read_Typ_File(const std::string& path);

// Writes the 20 lines, each followed by CR LF, replacing the file atomically.
void Write_Typ_File(const std::string& path, const Typ_File& f);

} // namespace qx::core
