// Reading result files: ReadGrossArray of 10^7 values (every tenth token a repeat of five) next to
// std::from_chars over the same tokens; SaveArray and GetArray of a 10^7-value field next to a raw
// 40 MB write and read of the same bytes.
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/text_stream.h"
#include "results/read_nlo.h"
#include "results/result_store.h"

#include "bench_ratios.h"
#include "bench_text_numbers.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Two groups of benchmarks share one temporary folder owned by files(). The first reads the
// generated text bench.nlo; the second uses a StoreFixture, which refills the global NLO_Array and
// names the files to be saved or read. Because NLO_Array is shared by the result routines, each
// store benchmark builds its own fixture instead of relying on what ran before. The raw benchmarks
// move the same number of bytes through BinaryFile and serve as the denominators of the ratios.
constexpr std::int32_t kCols = 250, kRows = 200, kLayers = 200; // 10^7 cells
// The first factor is a size_t, so the whole product is computed in that type: 250 * 200 * 200 =
// 10^7, or 40,000,000 bytes of floats.
constexpr std::size_t kCells = std::size_t{kCols} * kRows * kLayers;

// Owns the temporary folder for the whole run. The random suffix keeps runs side by side apart,
// and the destructor, run at program exit for the static instance, also removes the store and raw
// files placed there later.
struct Files {
    std::filesystem::path folder;
    std::filesystem::path nlo;
    Files() {
        folder = std::filesystem::temp_directory_path() /
                 ("qxbench-results-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        nlo = folder / "bench.nlo";
        std::ofstream(nlo, std::ios::binary) << "# TEMP\r\n" << qx::bench::repeat_token_text(kCells, 7);
    }
    ~Files() {
        // The error_code overload reports failure without throwing a filesystem error, which would
        // end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Files& files() {
    static Files f;
    return f;
}

std::string whole(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make a default iterator, which marks the end of the stream.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void BM_ReadGrossArray(benchmark::State& st) {
    for (auto _ : st) {
        qx::TextStream in(files().nlo);
        // Consumes the "# TEMP" line, so that reading starts at the first token; the baseline
        // skips it with find('\n') + 1.
        in.line_input();
        if (!qx::results::ReadGrossArray(kCols, kRows, kLayers, in, "# TEMP")) st.SkipWithError("not read");
        benchmark::DoNotOptimize(qx::results::NLO_Array.data());
    }
}

// The same tokens read with std::from_chars alone: the file read whole, blanks and line ends
// skipped, a repeat's count and value each read.
void BM_FromCharsSameTokens(benchmark::State& st) {
    std::vector<float> values(kCells);
    for (auto _ : st) {
        const std::string text = whole(files().nlo);
        qx::bench::from_chars_repeats(text.data() + text.find('\n') + 1, text.data() + text.size(), values);
        benchmark::DoNotOptimize(values.data());
    }
}

struct StoreFixture {
    std::string nlo = (files().folder / "store.nlo").string();
    std::filesystem::path rvb = files().folder / "store.rvb";
    std::filesystem::path raw = files().folder / "raw.bin";
    StoreFixture() {
        qx::results::NLO_Array.redim({1, kCols}, {1, kRows}, {1, kLayers});
        float x = 0;
        // Runs through 0.5, 1.0, ... up to 5,000,000. Every step is exact in a float, so all 10^7
        // values are distinct.
        for (float& v : qx::results::NLO_Array.all())
            v = x += 0.5f;
    }
};

void BM_SaveArray(benchmark::State& st) {
    StoreFixture f;
    for (auto _ : st) {
        // Removing the old file is not timed, and each save starts without one, as each raw write
        // does.
        st.PauseTiming();
        std::filesystem::remove(f.rvb);
        st.ResumeTiming();
        if (!qx::results::SaveArray(1, f.nlo)) st.SkipWithError("not saved");
    }
}

void BM_RawWrite40MB(benchmark::State& st) {
    StoreFixture f;
    // A view of the array's own storage, not a copy; NLO_Array must not be redimensioned while it
    // is in use.
    const auto bytes = std::as_bytes(qx::results::NLO_Array.all());
    for (auto _ : st) {
        st.PauseTiming();
        std::filesystem::remove(f.raw);
        st.ResumeTiming();
        qx::BinaryFile out(f.raw, qx::BinaryFile::Mode::Update);
        out.write_at(0, bytes);
        out.close();
    }
}

void BM_GetArray(benchmark::State& st) {
    StoreFixture f;
    // Starts from no store file, so that the one read below holds just this single save.
    std::filesystem::remove(f.rvb);
    qx::results::SaveArray(1, f.nlo);
    qx::VbArray<float, 3> view({1, kCols}, {1, kRows}, {1, kLayers});
    std::int16_t ph = 0;
    for (auto _ : st) {
        qx::results::GetArray("TEMP", kCols, kRows, kLayers, view, ph, "", f.nlo, nullptr, "");
        benchmark::DoNotOptimize(view.data());
    }
}

void BM_RawRead40MB(benchmark::State& st) {
    StoreFixture f;
    {
        // The inner block ends the writer's lifetime before the loop opens the file for reading.
        qx::BinaryFile out(f.raw, qx::BinaryFile::Mode::Update);
        out.write_at(0, std::as_bytes(qx::results::NLO_Array.all()));
    }
    std::vector<float> values(kCells);
    for (auto _ : st) {
        qx::BinaryFile in(f.raw, qx::BinaryFile::Mode::Read);
        in.read_at(0, std::as_writable_bytes(std::span<float>(values)));
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK(BM_ReadGrossArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsSameTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWrite40MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetArray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead40MB)->Unit(benchmark::kMillisecond);

using qx::bench::add_ratio;
// Initialising this constant registers the ratios before main runs; the names must match the
// BENCHMARK lines, or the ratio is left out.
const bool ratios = [] {
    add_ratio("ReadGrossArray 10^7 values / from_chars over the same tokens", "BM_ReadGrossArray",
              "BM_FromCharsSameTokens", 2.0);
    add_ratio("SaveArray 10^7 values / raw 40 MB write", "BM_SaveArray", "BM_RawWrite40MB", 1.5);
    add_ratio("GetArray 10^7 values / raw 40 MB read", "BM_GetArray", "BM_RawRead40MB", 1.5);
    return true;
}();

} // namespace
