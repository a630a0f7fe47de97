#include "core/formats/tma_file.h"

#include "platform/files.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace qx::core {

namespace {

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

} // namespace

void Read_Tma_File(const std::filesystem::path& path, Tma_Fields& fields) {
    const auto file = find_nocase(path);
    if (!file) raise(53, "The transport properties file " + path.string() + " is missing");
    TextIn in(*file);
    for (std::string* f : {&fields.Diffusion, &fields.Transversal, &fields.Longitudinal})
        *f = in.input_text();
}

void Write_Tma_File(const std::filesystem::path& path, const Tma_Fields& fields) {
    const std::string line =
        trim(fields.Diffusion) + ", " + trim(fields.Transversal) + ", " + trim(fields.Longitudinal) + "\r\n";
    const auto existing = find_nocase(path);
    atomic_write(existing ? *existing : path, line);
}

} // namespace qx::core
