#include "core/arrays/dataset_layout.h"

#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>

namespace qx::core::dataset {

namespace {
constexpr std::int64_t kLastOffset = std::numeric_limits<std::int32_t>::max();
}

Shape shape_of(std::int16_t n, bool with_refine_flag) {
    const State& s = state();
    const bool single = Is_Transient_Array(n) != 0 || (with_refine_flag && s.Refine_IO_Flag != 0);
    Shape shape{s.Model_Header.NCOL, s.Model_Header.NROW, single ? 1 : s.Model_Header.NLAY};
    if (shape.ncol < 0 || shape.nrow < 0 || shape.layers < 0) qx::raise(9);
    return shape;
}

std::uint64_t block_offset(const Shape& s, std::int64_t b, std::uint64_t bytes) {
    return value_offset(s, b, 1, 1, 1, bytes);
}

std::uint64_t value_offset(const Shape& s, std::int64_t b, std::int64_t k, std::int64_t j, std::int64_t i,
                           std::uint64_t bytes) {
    if (b < 1 || k < 1 || j < 1 || i < 1 || k > s.layers || j > s.nrow || i > s.ncol) qx::raise(9);
    // Every factor comes from a 16-bit value, so the products stay far inside 64 bits.
    const std::int64_t value =
        (b - 1) * s.ncol * s.nrow * s.layers + (k - 1) * s.ncol * s.nrow + (j - 1) * s.ncol + (i - 1);
    const std::int64_t offset = static_cast<std::int64_t>(kHeadBytes) + 4 * value;
    if (offset + static_cast<std::int64_t>(bytes) > kLastOffset) qx::raise(6);
    return static_cast<std::uint64_t>(offset);
}

std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& p) {
    // Looked at beneath the held folder, as the file is opened: a folder swapped meanwhile, or a
    // link out, is refused, never taken for a missing file that a default would be written over.
    const auto st = look_at(p);
    if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st->st_size);
}

void copy_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Read from one open of the source, so the copy holds what was checked.
    mode_t mode = 0;
    const std::string bytes = read_copy_source(from, &mode);
    write_copy(to, bytes, mode);
}

} // namespace qx::core::dataset
