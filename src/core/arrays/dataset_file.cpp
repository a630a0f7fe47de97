#include "core/arrays/dataset_file.h"

#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qx::core {

using namespace dataset;

namespace {

constexpr const char* kReadArraySignature =
    "Sub read_array(From_file_no%, Array_Nr%, From_Period%,from_Layer%, r_Array!(), default_value!, "
    "readOK%,Optional ChangeMouse% = True)";

// The two tables of a dataset file, read in one transfer.
struct Tables {
    std::array<std::int16_t, 2 * kPeriods> entries{};
    explicit Tables(const BinaryFile& f) {
        f.read_at(kPeriodTable, std::as_writable_bytes(std::span(entries)));
    }
    int period(int p) const { return entries[static_cast<std::size_t>(p - 1)]; }
    int block(int q) const { return entries[static_cast<std::size_t>(kPeriods + q - 1)]; }
};

// The block that holds the values applying in period p, or 0 when none apply.
int applying_block(const BinaryFile& f, int p) {
    if (!valid_entry(p)) qx::raise(9);
    const Tables t(f);
    const int q = t.period(p);
    if (!valid_entry(q)) return 0;
    const int b = t.block(q);
    return valid_entry(b) ? b : 0;
}

// Checks that cells (1 To ncol, 1 To nrow, k) exist in `a`; raises 9 otherwise.
template <class A> void check_layer_bounds(A& a, const Shape& s, std::int64_t k) {
    if (s.ncol == 0 || s.nrow == 0) return;
    (void)a(1, 1, k);
    (void)a(s.ncol, s.nrow, k);
}

} // namespace

void read_array(std::int16_t From_file_no, std::int16_t Array_Nr, std::int16_t From_Period,
                std::int16_t from_Layer, VbArray<float, 3>& r_Array, float default_value,
                std::int16_t& readOK, std::int16_t ChangeMouse) {
    ErrorScope err{"ARRAYIO", "read_array", Trap::Dialog, kReadArraySignature};
    Shape shape;
    std::span<float> work;
    err.step([&] {
        shape = shape_of(From_file_no, true);
        work = work_layer(shape.layer_values());
    });
    BusyPointer busy(ChangeMouse != 0);
    readOK = -1;
    const int p = From_file_no == 85 ? 1 : From_Period;

    std::optional<BinaryFile> file;
    err.step([&] {
        if (const auto path = existing_dataset_file(From_file_no))
            file.emplace(*path, BinaryFile::Mode::Read);
    });
    int b = 0;
    err.step([&] {
        if (file) b = applying_block(*file, p);
    });

    if (b != 0) {
        err.step([&] {
            const auto bytes = static_cast<std::uint64_t>(work.size()) * 4;
            const auto at = value_offset(shape, b, from_Layer, 1, 1, bytes);
            file->read_at(at, std::as_writable_bytes(work));
        });
        err.step([&] {
            check_layer_bounds(r_Array, shape, Array_Nr);
            for (std::int64_t j = 1; j <= shape.nrow; ++j)
                std::copy_n(work.data() + (j - 1) * shape.ncol, shape.ncol, &r_Array(1, j, Array_Nr));
        });
    } else {
        err.step([&] {
            check_layer_bounds(r_Array, shape, Array_Nr);
            for (std::int64_t j = 1; j <= shape.nrow; ++j)
                std::fill_n(&r_Array(1, j, Array_Nr), shape.ncol, default_value);
        });
    }
    err.step([&] {
        if (file) file->close();
    });
}

void Read_Array_Header(std::int16_t dataset, std::int16_t period, std::int16_t column, std::int16_t row,
                       std::int16_t layer, float& value, float default_value, std::int16_t& ok) {
    const Shape shape = shape_of(dataset, true);
    const int p = dataset == 85 ? 1 : period;
    const auto path = existing_dataset_file(dataset);
    if (!path) {
        value = default_value;
        ok = 0;
        return;
    }
    ok = -1;
    BinaryFile file(*path, BinaryFile::Mode::Read);
    const int b = applying_block(file, p);
    if (b == 0) {
        value = default_value;
    } else {
        if (column > shape.ncol || row > shape.nrow) qx::raise(9);
        float v = 0;
        file.read_at(value_offset(shape, b, layer, row, column, 4), std::as_writable_bytes(std::span(&v, 1)));
        value = v;
    }
    file.close();
}

void Copy_Array_Data(std::int16_t dataset, std::int16_t third_index, std::int16_t period, std::int16_t layer,
                     const VbArray<float, 3>& values, std::int16_t& ok, std::int16_t busy_pointer) {
    ok = -1;
    BusyPointer busy(busy_pointer != 0);
    if (!valid_entry(period)) qx::raise(9);
    const Shape shape = shape_of(dataset, true);
    const std::span<float> work = work_layer(shape.layer_values());
    check_layer_bounds(values, shape, third_index);
    for (std::int64_t j = 1; j <= shape.nrow; ++j)
        std::copy_n(&values(1, j, third_index), shape.ncol, work.data() + (j - 1) * shape.ncol);

    auto path = dataset_file_required(dataset);
    auto size = regular_file_size(path);
    if (!size || *size < kHeadBytes) {
        std::int16_t created = 0;
        Write_Array(dataset, created, 0.0f);
        path = dataset_file_required(dataset);
        size = regular_file_size(path);
        if (!size) qx::raise(53);
    }
    BinaryFile file(path, BinaryFile::Mode::Update);

    const Tables tables(file);
    const auto blocks = std::span(tables.entries).subspan(kPeriods);
    int b = tables.block(period);
    const bool new_block = b == 0;
    const std::string name = file.path().filename().string();
    if (new_block) {
        b = 1 + std::max<int>(0, *std::max_element(blocks.begin(), blocks.end()));
        // The new block follows the highest one, which must begin inside the file.
        if (b > kPeriods || (b > 1 && block_offset(shape, b - 1) > *size))
            qx::raise(63, "The block table of " + name + " is damaged: no room for a new block " +
                              std::to_string(b) + ".");
    } else if (!valid_entry(b) || block_offset(shape, b) > *size) {
        qx::raise(63, "The block table of " + name + " is damaged: period " + std::to_string(period) +
                          " names block " + std::to_string(b) + ".");
    }

    const auto bytes = static_cast<std::uint64_t>(work.size()) * 4;
    file.write_at(value_offset(shape, b, layer, 1, 1, bytes), std::as_bytes(work));
    if (new_block) {
        const auto entry = static_cast<std::int16_t>(b);
        file.write_at(kBlockTable + 2 * static_cast<std::uint64_t>(period - 1),
                      std::as_bytes(std::span(&entry, 1)));
    }
    if (tables.period(period) != period)
        file.write_at(kPeriodTable + 2 * static_cast<std::uint64_t>(period - 1),
                      std::as_bytes(std::span(&period, 1)));
    file.close();
}

void Write_Array(std::int16_t dataset, std::int16_t& created, float fill_value) {
    const auto path = dataset_file_required(dataset);
    if (holds_tables(path)) {
        created = 0;
        return;
    }
    BusyPointer busy(true);
    created = -1;
    const Shape shape = shape_of(dataset, false);
    const std::int64_t count = shape.layer_values() * shape.layers;
    if (static_cast<std::int64_t>(kHeadBytes) + 4 * count > std::numeric_limits<std::int32_t>::max())
        qx::raise(6);

    std::string bytes(kHeadBytes + 4 * static_cast<std::size_t>(count), '\0');
    const std::int16_t one = 1;
    std::memcpy(bytes.data() + kPeriodTable, &one, 2);
    std::memcpy(bytes.data() + kBlockTable, &one, 2);
    const std::vector<float> fill(static_cast<std::size_t>(count), fill_value);
    std::memcpy(bytes.data() + kHeadBytes, fill.data(), fill.size() * 4);
    atomic_write(path, bytes);
}

} // namespace qx::core
