#pragma once
// Dataset numbers (0 to 2000), their file extensions and the files they name.
//
// The file of dataset n is the model stem followed by Array_Extension(n), in lower case. Numbers
// fall into hundreds: the data hundreds 1-100, 201-300, ..., 1401-1500 and, after each, the zone
// hundred that holds the polygon-zone files of its data datasets (zone file of N is N + 100).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qx::core {

// Datasets that several parts of the program name.
inline constexpr std::int16_t Dataset_Porosity = 6;
inline constexpr std::int16_t Dataset_Vertical_Conductivity = 9;
inline constexpr std::int16_t Dataset_Permeability = 1401;
inline constexpr std::int16_t Dataset_Zone_Map = 1403;
inline constexpr std::int16_t Dataset_Thermal_Boundaries = 1405;

// Fills Array_Extension: the fixed rows, the generated ranges, then every entry in lower case.
void Init_File_Extensions();

// -1 for the datasets whose file blocks hold a single layer, 0 for every other number.
std::int16_t Is_Transient_Array(std::int16_t n);

// True for a number of a data hundred (1-100, 201-300, 401-500, ..., 1401-1500).
bool is_data_number(int n);

// The file of dataset n: an existing file of that name found without regard to case, else the stem
// plus the lower-case extension (the name a new file takes). Nothing when the extension is empty:
// such a number names no file. Raises 9 for a number outside 0 to 2000.
std::optional<std::filesystem::path> dataset_file_name(std::int16_t n);

// The existing file of dataset n, found without regard to case; nothing when there is none or the
// extension is empty.
std::optional<std::filesystem::path> existing_dataset_file(std::int16_t n);

// The name a new file of dataset n takes (the stem plus the lower-case extension), without a look
// at the disk; nothing when the extension is empty. Raises 9 for a number outside 0 to 2000.
std::optional<std::filesystem::path> dataset_new_file_name(std::int16_t n);

// As dataset_new_file_name, but raises error 52 with a text naming the dataset when the extension
// is empty.
std::filesystem::path dataset_new_file_name_required(std::int16_t n);

// As dataset_file_name, but raises error 52 with a text naming the dataset when the extension is
// empty; for the operations that must create or replace the file.
std::filesystem::path dataset_file_required(std::int16_t n);

} // namespace qx::core
