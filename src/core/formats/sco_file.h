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
#include <string>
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

// Writes the identifiers at byte 1 and the rows at byte 1001 into the file in place (created when
// missing, found without regard to case): bytes 401 to 1000 and anything after the rows keep what
// they held, and the file is never shortened.
void Write_Sco_File(const std::filesystem::path& path, const Sco_Table& table);
// The bytes the file holds after that write, nothing written: the file's present bytes (none when
// it is missing) with the identifiers and the rows put in.
std::string Sco_File_Bytes(const std::filesystem::path& path, const Sco_Table& table);

// The cell columns (1 to 3) of each stored row compared with `cells` (three values a well, as the
// rows show them): true when every well's cell is the same.
bool Sco_Cells_Match(const Sco_Table& table, std::size_t values_per_row, const std::vector<float>& cells);

// The cells of the union well list (Well_Data row 0, NWELAR(0) wells) as the table's columns 1 to 3
// show them: model column, then for a horizontal grid the model row and layer, for a vertical
// section the model layer and row.
std::vector<float> Shown_Well_Cells(bool horizontal);

// The file of the source-concentration table: ".dhs" under the Debye-Hückel chemistry models 1 and
// 3, ".sco" otherwise.
const char* Sco_Extension(int chemistry_model);

} // namespace qx::core
