#include "core/formats/sco_file.h"

#include "platform/binary_file.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <span>

namespace qx::core {

Sco_Table Read_Sco_File(const std::filesystem::path& path, std::size_t wells, std::size_t values_per_row) {
    if (wells > 100 || values_per_row > 1000) raise(9, "Too many values asked of " + path.string());
    Sco_Table t;
    t.rows.assign(wells * values_per_row, 0.0f);
    const auto file = find_nocase(path);
    if (!file) return t;
    BinaryFile in(*file, BinaryFile::Mode::Read);
    in.read_at(0, std::as_writable_bytes(std::span<float>(t.substances)));
    in.read_at(1000, std::as_writable_bytes(std::span<float>(t.rows)));
    in.close();
    return t;
}

} // namespace qx::core
