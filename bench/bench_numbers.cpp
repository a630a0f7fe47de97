// Writing and reading a million single-precision values in the short form, next to the bare
// standard conversions on the same values.
#include "platform/numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Each benchmark passes over the same list of kCount floats, or over texts made from it, and
// reports values per second. The lists are function-local statics built on first use, and the
// benchmarks fetch them before their loops, so building them is not timed. The writers differ in
// the conversion called and in whether the text goes into a string or a reused buffer. Each reader
// gets the texts of its own writer: read_single those of short_text, from_chars those of to_chars.
constexpr std::size_t kCount = 1'000'000;

// Values over many magnitudes, with both notations of the short form represented.
const std::vector<float>& sample_values() {
    static const std::vector<float> values = [] {
        std::vector<float> v;
        v.reserve(kCount);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < kCount; ++i) {
            // A linear congruential step modulo 2^32; the fixed start value makes every run use
            // the same list.
            state = state * 1664525u + 1013904223u;
            // The upper 24 bits fit a float exactly, so the mantissa is in [0, 1). The first state
            // is 87628868: mantissa 342300 / 2^24, about 0.0204, exponent 87628868 % 24 - 12 = 8,
            // even state, hence about +2.04e6.
            const float mantissa = static_cast<float>(state >> 8) / 16777216.0f;
            // Ranges from -12 to 11; of the two loops below at most one runs, and neither does for
            // 0.
            const int exponent = static_cast<int>(state % 24) - 12;
            float x = mantissa;
            for (int e = 0; e < exponent; ++e)
                x *= 10.0f;
            for (int e = 0; e > exponent; --e)
                x /= 10.0f;
            v.push_back((state & 1) ? -x : x);
        }
        return v;
    }();
    return values;
}

// `write` turns one float into a string; the texts keep the order of sample_values().
std::vector<std::string> texts_of(auto&& write) {
    std::vector<std::string> texts;
    texts.reserve(kCount);
    for (float v : sample_values())
        texts.push_back(write(v));
    return texts;
}

const std::vector<std::string>& short_texts() {
    static const auto texts = texts_of([](float v) { return qx::short_text(v); });
    return texts;
}

const std::vector<std::string>& bare_texts() {
    static const auto texts = texts_of([](float v) {
        char buf[32];
        // Without a format or precision, to_chars gives the shortest text that reads back as the
        // same float.
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    });
    return texts;
}

void BM_WriteShortText(benchmark::State& state) {
    const auto& values = sample_values();
    for (auto _ : state)
        for (float v : values)
            benchmark::DoNotOptimize(qx::short_text(v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_WriteShortTextBuffer(benchmark::State& state) {
    const auto& values = sample_values();
    char buf[qx::kNumberTextMax];
    for (auto _ : state)
        for (float v : values) {
            benchmark::DoNotOptimize(qx::write_short_text(buf, v));
            // DoNotOptimize covers only the returned pointer; the clobber makes the characters in
            // buf count as used, so that writing them cannot be dropped.
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_WriteBareToChars(benchmark::State& state) {
    const auto& values = sample_values();
    char buf[32];
    for (auto _ : state)
        for (float v : values) {
            benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, v).ptr);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_WriteBareToCharsPrecision7(benchmark::State& state) {
    const auto& values = sample_values();
    char buf[32];
    for (auto _ : state)
        for (float v : values) {
            // Precision 6 in scientific form always gives seven significant digits: 0.1f becomes
            // "1.000000e-01", where the plain overload gives "0.1".
            benchmark::DoNotOptimize(
                std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6).ptr);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

void BM_ReadSingle(benchmark::State& state) {
    const auto& texts = short_texts();
    for (auto _ : state)
        for (const std::string& s : texts)
            benchmark::DoNotOptimize(qx::read_single(s));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

void BM_ReadBareFromChars(benchmark::State& state) {
    const auto& texts = bare_texts();
    for (auto _ : state)
        for (const std::string& s : texts) {
            // Needs no initial value: each text is to_chars output of a finite float, so
            // from_chars always stores a result.
            float v;
            std::from_chars(s.data(), s.data() + s.size(), v);
            benchmark::DoNotOptimize(v);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

} // namespace

BENCHMARK(BM_WriteShortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteShortTextBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBareToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBareToCharsPrecision7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSingle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBareFromChars)->Unit(benchmark::kMillisecond);
