#pragma once
// Layout of a dataset array file, shared by its readers and writers:
//
//   offset 0     period table: 1000 signed 16-bit entries, entry p = the period whose values apply
//   offset 2000  block table: 1000 entries, entry q = the block holding period q's own values
//   offset 4000  blocks of NCOL x NROW x L single values, column fastest, then row, then layer
//
// Entries read from a file are not trusted: only 1 to 1000 names a period or a block.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/binary_file.h"

namespace qx::core::dataset {

inline constexpr int kPeriods = 1000;
inline constexpr std::uint64_t kPeriodTable = 0;
inline constexpr std::uint64_t kBlockTable = 2000;
inline constexpr std::uint64_t kHeadBytes = 4000;

// Shape of the blocks of one dataset file under the current grid.
struct Shape {
    std::int64_t ncol = 0, nrow = 0, layers = 0;
    std::int64_t layer_values() const { return ncol * nrow; }
    std::int64_t block_bytes() const { return 4 * ncol * nrow * layers; }
};

// The shape of dataset n: one layer a block when it is a single-layer dataset or, if
// `with_refine_flag`, while Refine_IO_Flag is set; NLAY layers otherwise. Raises 9 for a negative
// count.
Shape shape_of(std::int16_t n, bool with_refine_flag);

// True for an entry that names a period or a block.
inline bool valid_entry(int v) {
    return v >= 1 && v <= kPeriods;
}

// Byte offset of block b, or of (block b, layer k, row j, column i). Raises 9 for an index below 1,
// and 6 when `bytes` bytes from there would reach past offset 2147483647.
std::uint64_t block_offset(const Shape& s, std::int64_t b, std::uint64_t bytes = 0);
std::uint64_t value_offset(const Shape& s, std::int64_t b, std::int64_t k, std::int64_t j, std::int64_t i,
                           std::uint64_t bytes);

// The size of the regular file `p`, or nothing when there is none; looked at as files.h's look_at
// looks (beneath the held folder), raising what it raises.
std::optional<std::uint64_t> regular_file_size(const std::filesystem::path& p);

// True when `p` is a file that holds at least the two tables.
inline bool holds_tables(const std::filesystem::path& p) {
    const auto size = regular_file_size(p);
    return size && *size >= kHeadBytes;
}

// Copies `from` over `to` through a temporary file in the target's folder, so a failed copy leaves
// `to` as it was; `to` keeps its permission bits, a new one takes those of `from` less those the
// umask clears (files.h, write_copy). `from` is opened once (files.h, open_copy_source) and the copy read
// from that open. Raises 53 when `from` is missing, 75 (files.h, link_out_text) when it is a link that leads
// out of its folder, before anything is written, and the mapped run-time error otherwise.
void copy_replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace qx::core::dataset
