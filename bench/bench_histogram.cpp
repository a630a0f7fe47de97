// The histogram's count of 10^6 cells: its field reader next to std::from_chars over the same text,
// and the count into ten classes with the statistics.
#include "bench_fixture.h"
#include "platform/scripted_ui.h"
#include "viewers/histogram_field.h"

#include "bench_ratios.h"
#include "bench_text_numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Generates one text file of random temperatures and times three uses of it: the viewer's field
// reader, a bare number parse of the same text, and the class count over a field already read.
// path() builds the file on its first call and hands out the same name afterwards, so the
// benchmarks share identical input. The reader and the count run under a scripted user interface,
// and the first two timings are paired as a ratio.
constexpr int kSide = 100; // 100 x 100 x 100 cells
constexpr std::size_t kCells = std::size_t{kSide} * kSide * kSide;

// The lambda initialises a function-local static, so the million values are formatted and written
// once per process. The fixed seed 11 repeats the same generator sequence in each run.
const std::string& path() {
    static const std::string p = [] {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> value(5.0f, 95.0f);
        std::string s = "# ANZSUBS\r\n0\r\n# TEMP\r\n";
        char buf[32];
        for (std::size_t i = 1; i <= kCells; ++i) {
            s += ' ';
            s.append(buf,
                     std::to_chars(buf, buf + sizeof buf, value(rng), std::chars_format::scientific, 6).ptr);
            // Ten values to a line: i counts from 1, so the breaks fall after values 10, 20 and so
            // on, and the last line is complete.
            if (i % 10 == 0) s += "\r\n";
        }
        const auto d = qx::bench::private_temp("qx_bench_histogram");
        std::filesystem::create_directories(d);
        std::ofstream(d / "field.nlo", std::ios::binary) << s;
        return (d / "field.nlo").string();
    }();
    return p;
}

void BM_HistogramRead(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    std::int64_t steps = 0;
    qx::viewers::Field_Progress progress;
    progress.step = [&steps] { ++steps; };
    for (auto _ : st) {
        auto field =
            qx::viewers::Get_Matrix_from_NLO(path(), 8, "Temperature", kSide, kSide, kSide, progress);
        if (!field) st.SkipWithError("the field was not read");
        benchmark::DoNotOptimize(field);
    }
    benchmark::DoNotOptimize(steps);
}

void BM_HistogramFromChars(benchmark::State& st) {
    // Makes sure the file exists before timing starts; the returned name is not needed here.
    path();
    std::vector<float> values(kCells);
    for (auto _ : st) {
        std::ifstream in(path(), std::ios::binary);
        const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const char* p = t.data() + t.find("# TEMP");
        const char* const end = t.data() + t.size();
        // Steps past the rest of the key line and stops just behind its line feed, so parsing
        // starts at the first temperature.
        while (p < end && *p++ != '\n') {
        }
        qx::bench::from_chars_numbers(p, end, values);
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_HistogramFrequency(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    // Read once outside the loop, so that the timing covers Get_Frequency alone.
    const auto field = qx::viewers::Get_Matrix_from_NLO(path(), 8, "Temperature", kSide, kSide, kSide);
    std::vector<float> bounds;
    // Bounds 10, 20 to 100; the generated values lie between 5 and 95, so the top bound is above
    // them all.
    for (int b = 1; b <= 10; ++b)
        bounds.push_back(10.0f * b);
    std::vector<std::int32_t> frequency;
    for (auto _ : st) {
        const auto s = qx::viewers::Get_Frequency(*field, bounds, frequency);
        benchmark::DoNotOptimize(s);
    }
}

BENCHMARK(BM_HistogramRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramFromChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramFrequency)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("histogram field read / from_chars", "BM_HistogramRead",
                                        "BM_HistogramFromChars", 3.0);

} // namespace
