/*
 * Keeps three transport values as text from file to fields and back, without turning them into
 * numbers, so their spelling survives a rewrite.
 */
#include "core/formats/tma_file.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::core {

void Read_Tma_File(const std::filesystem::path& path, Tma_Fields& fields) {
    const auto file = find_nocase(path);
    if (!file) raise(53, "The transport properties file " + path.string() + " is missing");
    TextIn in(*file);
    // Fields are assigned one by one in file order, so a failed read leaves the later ones with
    // their former text.
    for (std::string* f : {&fields.Diffusion, &fields.Transversal, &fields.Longitudinal})
        *f = in.input_text();
}

std::string Tma_File_Bytes(const Tma_Fields& fields) {
    return std::string(strip_blanks(fields.Diffusion)) + ", " +
           std::string(strip_blanks(fields.Transversal)) + ", " +
           std::string(strip_blanks(fields.Longitudinal)) + "\r\n";
}

void Write_Tma_File(const std::filesystem::path& path, const Tma_Fields& fields) {
    const auto existing = find_nocase(path);
    atomic_write(existing ? *existing : path, Tma_File_Bytes(fields));
}

} // namespace qx::core
