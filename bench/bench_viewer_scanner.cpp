// The spatial viewer's block reader: ReadMatrixElements of 10^6 values (every tenth token a repeat
// of five) next to std::from_chars over the same text.
#include "platform/vb_array.h"
#include "viewers/show2d.h"
#include "viewers/spatial_viewer.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kI = 100, kJ = 100, kK = 100; // 10^6 cells
constexpr std::size_t kCells = std::size_t{kI} * kJ * kK;

const std::string& block() {
    static const std::string text = [] {
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        std::string t;
        t.reserve(kCells * 14);
        std::size_t n = 0, tokens = 0;
        char buf[32];
        while (n < kCells) {
            const bool repeat = ++tokens % 10 == 0 && kCells - n >= 5;
            if (repeat) t += "5*";
            t.append(buf, std::to_chars(buf, buf + sizeof buf, value(rng), std::chars_format::scientific, 6).ptr);
            t += tokens % 8 == 0 ? "\r\n" : " ";
            n += repeat ? 5 : 1;
        }
        return t;
    }();
    return text;
}

void BM_ViewerReadMatrixElements(benchmark::State& st) {
    qx::viewers::Spatial_Viewer v;
    qx::viewers::Viewed_Key = "TEMP";
    qx::VbArray<float, 3> a({1, kI}, {1, kJ}, {1, kK});
    for (auto _ : st) {
        st.PauseTiming();
        v.Open_File1_Text(block());
        st.ResumeTiming();
        std::int16_t ph = 0;
        v.ReadMatrixElements(kI, kJ, kK, a, ph);
        benchmark::DoNotOptimize(a.data());
    }
}

void BM_ViewerFromChars(benchmark::State& st) {
    std::vector<float> values(kCells);
    for (auto _ : st) {
        const std::string& text = block();
        const char* p = text.data();
        const char* const end = p + text.size();
        std::size_t n = 0;
        while (n < kCells && p < end) {
            while (p < end && (*p == ' ' || *p == '\r' || *p == '\n'))
                ++p;
            float v = 0;
            auto r = std::from_chars(p, end, v);
            if (r.ptr < end && *r.ptr == '*') {
                const float count = v;
                r = std::from_chars(r.ptr + 1, end, v);
                for (int c = 0; c < static_cast<int>(count) && n < kCells; ++c)
                    values[n++] = v;
            } else {
                values[n++] = v;
            }
            p = r.ptr;
        }
        benchmark::DoNotOptimize(values.data());
    }
}

BENCHMARK(BM_ViewerReadMatrixElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerFromChars)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("viewer block reader / from_chars", "BM_ViewerReadMatrixElements",
                                        "BM_ViewerFromChars", 3.0);

} // namespace
