#include "core/arrays/dataset_file.h"

#include "core/arrays/dataset_io.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/errors/call_stack.h"
#include "core/modelfile/model_change.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace qx::core {

using namespace dataset;

namespace {

constexpr const char* kReadArraySignature =
    "Sub read_array(From_file_no%, Array_Nr%, From_Period%,from_Layer%, r_Array!(), default_value!, "
    "readOK%,Optional ChangeMouse% = True)";

std::uint64_t period_entry(int p) {
    return kPeriodTable + 2 * static_cast<std::uint64_t>(p - 1);
}
std::uint64_t block_entry(int q) {
    return kBlockTable + 2 * static_cast<std::uint64_t>(q - 1);
}

// The block that holds the values applying in period p, or 0 when none apply: both tables in one
// read, as every read costs a call into the kernel.
int applying_block(const OpenDataset& f, int p) {
    if (!valid_entry(p)) qx::raise(9);
    const Tables t = f.tables();
    const int q = t.period(p);
    if (!valid_entry(q)) return 0;
    const int b = t.block(q);
    return valid_entry(b) ? b : 0;
}

std::uint64_t layer_bytes(const Shape& s) {
    return 4 * static_cast<std::uint64_t>(s.layer_values());
}

} // namespace

void read_array(std::int16_t From_file_no, std::int16_t Array_Nr, std::int16_t From_Period,
                std::int16_t from_Layer, VbArray<float, 3>& r_Array, float default_value,
                std::int16_t& readOK, std::int16_t ChangeMouse) {
    ErrorScope err{"ARRAYIO", "read_array", Trap::Dialog, kReadArraySignature};
    // Last to first, so that the report lists them in declaration order.
    CallStackParam("ChangeMouse%", ChangeMouse);
    CallStackParam("readOK%", readOK);
    CallStackParam("default_value!", default_value);
    CallStackParam("r_Array!()", CallValue::Array{});
    CallStackParam("from_Layer%", from_Layer);
    CallStackParam("From_Period%", From_Period);
    CallStackParam("Array_Nr%", Array_Nr);
    CallStackParam("From_file_no%", From_file_no);

    Shape shape;
    err.step([&] { shape = shape_of(From_file_no, true); });
    BusyPointer busy(ChangeMouse != 0);
    readOK = -1;
    const int p = From_file_no == 85 ? 1 : From_Period;

    std::optional<OpenDataset> file;
    err.step([&] {
        if (const auto name = dataset_new_file_name(From_file_no))
            file = OpenDataset::open(*name, OpenDataset::Mode::Read);
    });
    int b = 0;
    err.step([&] {
        if (file) b = applying_block(*file, p);
    });

    if (b != 0) {
        err.step([&] {
            const auto rows = layer_rows(r_Array, shape, Array_Nr);
            file->read_rows(value_offset(shape, b, from_Layer, 1, 1, layer_bytes(shape)), rows);
        });
    } else {
        err.step([&] {
            const auto rows = layer_rows(r_Array, shape, Array_Nr);
            for (std::size_t j = 0; j < rows.rows; ++j)
                std::fill_n(rows.first + j * rows.stride, rows.row_values, default_value);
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
    const auto name = dataset_new_file_name(dataset);
    auto file = name ? OpenDataset::open(*name, OpenDataset::Mode::Read) : std::nullopt;
    if (!file) {
        value = default_value;
        ok = 0;
        return;
    }
    ok = -1;
    const int b = applying_block(*file, p);
    if (b == 0) {
        value = default_value;
    } else {
        float v = 0;
        file->read(value_offset(shape, b, layer, row, column, 4), std::as_writable_bytes(std::span(&v, 1)));
        value = v;
    }
    file->close();
}

namespace {

// Stores the rows as layer `layer` of period `period`'s own values in `file`, which holds its tables.
void store_layer(OpenDataset& file, const Shape& shape, std::int16_t period, std::int16_t layer,
                 const LayerRows<const float>& rows) {
    // Both tables in one read; the values written below lie past them, so they stay as read.
    const Tables tables = file.tables();
    int b = tables.block(period);
    const bool new_block = b == 0;
    if (new_block) {
        const auto blocks = tables.blocks();
        b = 1 + std::max<int>(0, *std::max_element(blocks.begin(), blocks.end()));
        // The new block follows the highest one, which must begin inside the file.
        if (b > kPeriods || (b > 1 && block_offset(shape, b - 1) > file.size()))
            qx::raise(63, "The block table of " + file.path().filename().string() +
                              " is damaged: no room for a new block " + std::to_string(b) + ".");
    } else if (!valid_entry(b) || block_offset(shape, b) > file.size()) {
        qx::raise(63, "The block table of " + file.path().filename().string() + " is damaged: period " +
                          std::to_string(period) + " names block " + std::to_string(b) + ".");
    }

    file.write_rows(value_offset(shape, b, layer, 1, 1, layer_bytes(shape)), rows);
    if (new_block) file.write_entry(block_entry(period), static_cast<std::int16_t>(b));
    // An entry that holds the period already is left alone: a write of two bytes costs as much
    // as the file system's bookkeeping of the whole cached stretch around it.
    if (tables.period(period) != period) file.write_entry(period_entry(period), period);
}

} // namespace

void Copy_Array_Data(std::int16_t dataset, std::int16_t third_index, std::int16_t period, std::int16_t layer,
                     const VbArray<float, 3>& values, std::int16_t& ok, std::int16_t busy_pointer) {
    ok = -1;
    BusyPointer busy(busy_pointer != 0);
    if (!valid_entry(period)) qx::raise(9);
    const Shape shape = shape_of(dataset, true);
    const auto rows = layer_rows(values, shape, third_index);
    // A layer beyond the block would overwrite the next block: refused before any file is made.
    if (layer < 1 || layer > shape.layers) qx::raise(9);

    const auto name = dataset_new_file_name_required(dataset);
    auto file = OpenDataset::open(name, OpenDataset::Mode::Update);
    if (!file || file->size() < kHeadBytes) {
        // A missing file, or one too short for its tables, is first made whole.
        file.reset();
        std::int16_t created = 0;
        Write_Array(dataset, created, 0.0f);
        file = OpenDataset::open(name, OpenDataset::Mode::Update);
        if (!file) qx::raise(53, std::string(error_text(53)) + ": " + name.string());
    }
    store_layer(*file, shape, period, layer, rows);
    file->close();
}

void Store_Array_Layers(const std::filesystem::path& file, std::int16_t dataset, std::int16_t third_index,
                        std::int16_t period, std::int16_t layers, VbArray<float, 3>& values,
                        const std::function<void(std::int16_t layer)>& fill) {
    if (!valid_entry(period)) qx::raise(9);
    const Shape shape = shape_of(dataset, true);
    if (layers < 0 || layers > shape.layers) qx::raise(9);
    auto open = OpenDataset::open(file, OpenDataset::Mode::Update);
    if (!open || open->size() < kHeadBytes)
        qx::raise(63, "The file " + file.filename().string() + " does not hold its tables.");
    for (std::int16_t layer = 1; layer <= layers; ++layer) {
        fill(layer);
        store_layer(*open, shape, period, layer, layer_rows(std::as_const(values), shape, third_index));
    }
    open->close();
}

std::string Fresh_Array_Bytes(std::int16_t dataset, float fill_value) {
    const Shape shape = shape_of(dataset, false);
    const std::int64_t count = shape.layer_values() * shape.layers;
    if (static_cast<std::int64_t>(kHeadBytes) + 4 * count > std::numeric_limits<std::int32_t>::max())
        qx::raise(6);

    std::string bytes(kHeadBytes + 4 * static_cast<std::size_t>(count), '\0');
    const std::int16_t one = 1;
    std::memcpy(bytes.data() + kPeriodTable, &one, 2);
    std::memcpy(bytes.data() + kBlockTable, &one, 2);
    if (count > 0 && std::bit_cast<std::uint32_t>(fill_value) != 0) {
        // One value, then the filled part doubled until the block is full.
        char* values = bytes.data() + kHeadBytes;
        const std::size_t total = 4 * static_cast<std::size_t>(count);
        std::memcpy(values, &fill_value, 4);
        for (std::size_t filled = 4; filled < total; filled *= 2)
            std::memcpy(values + filled, values, std::min(filled, total - filled));
    }
    return bytes;
}

void Write_Array(std::int16_t dataset, std::int16_t& created, float fill_value) {
    const auto path = dataset_file_required(dataset);
    if (holds_tables(path)) {
        created = 0;
        return;
    }
    BusyPointer busy(true);
    created = -1;
    atomic_write(path, Fresh_Array_Bytes(dataset, fill_value));
}

std::filesystem::path Add_Built_Array(Model_Change& change, std::int16_t dataset) {
    // The file as it stands, or made whole as an update in place would make it.
    const auto old = existing_dataset_file(dataset);
    const bool whole = old && dataset::holds_tables(*old);
    const std::filesystem::path built =
        change.add_built(old ? *old : dataset_new_file_name_required(dataset), whole);
    if (!whole) {
        BinaryFile out(built, BinaryFile::Mode::Update);
        const std::string bytes = Fresh_Array_Bytes(dataset, 0.0f);
        out.write_at(0, std::as_bytes(std::span(bytes.data(), bytes.size())));
        out.close();
    }
    return built;
}

} // namespace qx::core
