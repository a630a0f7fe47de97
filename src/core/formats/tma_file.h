#pragma once
// The transport properties stem + ".tma": one line "diffusion, transversal, longitudinal" with CR LF.
// Field 1 is the molecular diffusion coefficient in units of 1E-08 m²/s (a plain decimal number: the
// writer appends "E-08"), field 2 the transversal dispersion length, negative when dispersion and
// diffusion act across the boundaries, field 3 the longitudinal dispersion length. Qt-free.

#include <filesystem>
#include <string>

namespace qx::core {

struct Tma_Fields {
    std::string Diffusion;    // field 1
    std::string Transversal;  // field 2, with its sign
    std::string Longitudinal; // field 3
};

// Reads the first three comma-separated fields (blanks around a field dropped). A missing file
// raises 53; a file with fewer fields raises 62 after storing those it holds.
void Read_Tma_File(const std::filesystem::path& path, Tma_Fields& fields);

// The line as the file holds it.
std::string Tma_File_Bytes(const Tma_Fields& fields);

// Writes the line to a temporary file and renames it over the old one (an existing file is found
// without regard to case). Raises 75 when it cannot be written.
void Write_Tma_File(const std::filesystem::path& path, const Tma_Fields& fields);

} // namespace qx::core
