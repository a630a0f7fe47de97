#pragma once
// A dataset file opened for the length of one call. Table entries are read and written one at a
// time, and a layer moves straight between the file and the caller's array: its rows are gathered
// into one vectored transfer (per 1024 rows), never copied through a buffer of our own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

#include "core/arrays/dataset_layout.h"
#include "platform/vb_array.h"

namespace qx::core::dataset {

// Rows of one layer in a caller's array: `rows` runs of `row_values` singles, the first at
// `first`, each next one `stride` values further on. Empty (no rows) for a grid without cells.
template <class T> struct LayerRows {
    T* first = nullptr;
    std::size_t row_values = 0;
    std::size_t rows = 0;
    std::size_t stride = 0;
};

// The cells (1 To NCOL, 1 To NROW, k) of `a` under shape `s`. Raises 9 when `a` lacks any of them.
template <class A> auto layer_rows(A& a, const Shape& s, std::int64_t k) {
    using T = std::remove_reference_t<decltype(*a.data())>;
    LayerRows<T> r;
    if (s.ncol == 0 || s.nrow == 0) return r;
    // The bounds are a box: its two far corners hold every cell between them.
    r.first = &a(1, 1, k);
    (void)a(s.ncol, s.nrow, k);
    r.row_values = static_cast<std::size_t>(s.ncol);
    r.rows = static_cast<std::size_t>(s.nrow);
    r.stride = static_cast<std::size_t>(std::int64_t{a.ubound(1)} - a.lbound(1) + 1);
    return r;
}

// The period table and the block table of a file, as one transfer reads them.
struct Tables {
    std::array<std::int16_t, 2 * kPeriods> entries; // filled whole by OpenDataset::tables
    // Entry p of the period table, entry q of the block table (1 to 1000).
    std::int16_t period(int p) const { return entries[static_cast<std::size_t>(p - 1)]; }
    std::int16_t block(int q) const { return entries[static_cast<std::size_t>(kPeriods + q - 1)]; }
    std::span<const std::int16_t, kPeriods> blocks() const {
        return std::span<const std::int16_t, kPeriods>(entries.data() + kPeriods, kPeriods);
    }
};

class OpenDataset {
public:
    enum class Mode { Read, Update };

    // Opens the regular file `name` names: that spelling when it exists, else an existing file of
    // the name in any case (as find_nocase). Nothing when there is none; the mapped run-time error
    // when one exists but cannot be opened. For an update a link is treated as file_to_write
    // (platform/files.h) treats it.
    static std::optional<OpenDataset> open(const std::filesystem::path& name, Mode mode);

    OpenDataset(OpenDataset&& o) noexcept;
    OpenDataset& operator=(OpenDataset&& o) noexcept;
    OpenDataset(const OpenDataset&) = delete;
    OpenDataset& operator=(const OpenDataset&) = delete;
    ~OpenDataset();

    // The file's size when it was opened, or the end of the last rows written through it past that.
    std::uint64_t size() const { return size_; }
    const std::filesystem::path& path() const { return path_; }

    // Writes the 16-bit entry at `at`.
    void write_entry(std::uint64_t at, std::int16_t value);
    // `out.size()` bytes from `at`; bytes past the end read as 0.
    void read(std::uint64_t at, std::span<std::byte> out) const;
    // Both tables in one read (entries past the end of the file read as 0).
    Tables tables() const;

    // The rows from the consecutive bytes at `at` (past the end of the file they read as 0), and
    // the rows written there.
    void read_rows(std::uint64_t at, const LayerRows<float>& rows) const;
    void write_rows(std::uint64_t at, const LayerRows<const float>& rows);

    // Closes the file, raising the mapped run-time error when that fails.
    void close();

private:
    OpenDataset(int fd, std::filesystem::path path, std::uint64_t size)
        : fd_(fd), path_(std::move(path)), size_(size) {}

    int fd_ = -1;
    std::filesystem::path path_;
    std::uint64_t size_ = 0;
};

} // namespace qx::core::dataset
