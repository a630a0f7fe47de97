// Storing and reading back a 200 x 200 x 50 dataset (2 million single values) a layer at a time
// through the dataset array file, next to raw layer writes and reads of the same bytes: through one
// open file, and with the file opened and closed for each layer as every dataset operation does.
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/binary_file.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kCols = 200, kRows = 200, kLayers = 50;
constexpr std::int64_t kLayerBytes = 4LL * kCols * kRows;
constexpr std::int64_t kBytes = kLayerBytes * kLayers;

// A model with the grid above in a fresh folder, and a created permeability file.
class Model {
public:
    Model() {
        folder_ =
            std::filesystem::temp_directory_path() / ("qxbench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        using namespace qx::core;
        reset_state();
        Set_Model_Paths((folder_ / "bench.qx1").string());
        Init_File_Extensions();
        auto& h = state().Model_Header;
        h.NCOL = kCols;
        h.NROW = kRows;
        h.NLAY = kLayers;
        std::int16_t created = 0;
        Write_Array(1401, created, 1.0f);
        values_.redim({0, kCols}, {0, kRows}, {1, 1});
        for (std::size_t i = 0; i < values_.size(); ++i)
            values_.data()[i] = static_cast<float>(i % 977);
    }
    ~Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    qx::VbArray<float, 3>& values() { return values_; }
    std::filesystem::path raw_file() const { return folder_ / "raw.bin"; }

private:
    std::filesystem::path folder_;
    qx::VbArray<float, 3> values_;
};

Model& model() {
    static Model m;
    return m;
}

void BM_DatasetWriteLayers(benchmark::State& state) {
    auto& values = model().values();
    for (auto _ : state) {
        for (std::int16_t k = 1; k <= kLayers; ++k) {
            std::int16_t ok = 0;
            qx::core::Copy_Array_Data(1401, 1, 1, k, values, ok, 0);
        }
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_DatasetReadLayers(benchmark::State& state) {
    auto& values = model().values();
    for (auto _ : state) {
        for (std::int16_t k = 1; k <= kLayers; ++k) {
            std::int16_t ok = 0;
            qx::core::read_array(1401, 1, 1, k, values, 0.0f, ok, 0);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// Raw layer transfers of the same bytes; `open_each` opens and closes the file for every layer.
void raw_layers(benchmark::State& state, bool write, bool open_each) {
    std::vector<float> layer(static_cast<std::size_t>(kCols) * kRows, 2.0f);
    const auto mode = write ? qx::BinaryFile::Mode::Update : qx::BinaryFile::Mode::Read;
    for (auto _ : state) {
        std::optional<qx::BinaryFile> f;
        for (std::int64_t k = 0; k < kLayers; ++k) {
            if (!f) f.emplace(model().raw_file(), mode);
            const auto at = 4000 + static_cast<std::uint64_t>(k * kLayerBytes);
            if (write)
                f->write_at(at, std::as_bytes(std::span(layer)));
            else
                f->read_at(at, std::as_writable_bytes(std::span(layer)));
            if (open_each) f.reset();
        }
        benchmark::DoNotOptimize(layer.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_RawWriteLayers(benchmark::State& state) {
    raw_layers(state, true, false);
}
void BM_RawWriteLayersOpenEach(benchmark::State& state) {
    raw_layers(state, true, true);
}
void BM_RawReadLayers(benchmark::State& state) {
    raw_layers(state, false, false);
}
void BM_RawReadLayersOpenEach(benchmark::State& state) {
    raw_layers(state, false, true);
}

} // namespace

BENCHMARK(BM_RawWriteLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteLayersOpenEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetWriteLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadLayersOpenEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatasetReadLayers)->Unit(benchmark::kMillisecond);
