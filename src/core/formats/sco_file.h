#pragma once
// The source-concentration file stem + ".sco" (or ".dhs" for the Debye-Hückel chemistry), binary,
// single-precision little-endian values:
//
//   bytes 1 to 400     100 identifiers of the transported substances in table order, ended by 0
//   bytes 401 to 1000  not used
//   from byte 1001     one row per union well in list order: five values (the well, its cell and
//                      its first rate), then one injected concentration per substance

#include <array>
#include <filesystem>
#include <vector>

namespace qx::core {

struct Sco_Table {
    std::array<float, 100> substances{};
    std::vector<float> rows; // wells x values_per_row, row after row
};

// Reads the identifiers and `wells` rows of `values_per_row` values. A missing file reads as zeros;
// bytes past the end of a short file read as zeros. The counts are bounded by the caller (at most
// 100 wells and a few hundred values a row).
Sco_Table Read_Sco_File(const std::filesystem::path& path, std::size_t wells, std::size_t values_per_row);

} // namespace qx::core
