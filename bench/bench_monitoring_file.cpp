// The temporal chart's reader: LoadMatrix over a monitoring file of 10^5 rows of 15 values next to
// std::from_chars over the same text; the temporal chart's adapter drawing five series of 10^5 points
// offscreen.
#include "bench_fixture.h"
#include "platform/qt_charts/chart2d.h"
#include "platform/scripted_ui.h"
#include "viewers/load_matrix.h"
#include "viewers/show2d.h"

#include "bench_application.h"
#include "bench_ratios.h"
#include "bench_text_numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Both readers work from one generated text: text() builds it on first use, folder() writes it to
// m.001, and the benchmarks then only read that file. The LoadMatrix side goes through the
// viewer's shared variables, while the from_chars side opens and reads the file anew in each
// iteration. The chart benchmark needs no file and draws sine curves it computes before its loop.
constexpr int kRows = 100000, kCols = 15;

const std::string& text() {
    static const std::string t = [] {
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
        // Three header lines, the number that from_chars_after_header skips; another count here
        // would shift the baseline's values.
        std::string s = "Monitoring point 1\r\ntime head ...\r\nunits\r\n";
        char buf[32];
        for (int r = 1; r <= kRows; ++r) {
            s += "  ";
            // The first column is the row number, so the time column rises strictly from 1 to
            // 100000; the other 14 columns are random.
            s.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<float>(r)).ptr);
            for (int c = 2; c <= kCols; ++c) {
                s += "  ";
                s.append(buf, std::to_chars(buf, buf + sizeof buf, value(rng), std::chars_format::scientific, 6).ptr);
            }
            s += "\r\n";
        }
        return s;
    }();
    return t;
}

const std::string& folder() {
    static const std::string f = [] {
        const auto d = qx::bench::private_temp("qx_bench_monitoring");
        std::filesystem::create_directories(d);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any reader opens it.
        std::ofstream(d / "m.001", std::ios::binary) << text();
        return d.string();
    }();
    return f;
}

void BM_MonitoringLoadMatrix(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    qx::viewers::Viewed_File = folder() + "/m.nlo";
    qx::viewers::Viewed_Substance_Count = 2;
    qx::viewers::Viewed_Mineral_Count = 1;
    qx::viewers::Monitoring_Matrix m;
    for (auto _ : st) {
        // Set again before each call, so that no iteration depends on what the previous one left
        // in the flag.
        qx::viewers::Reload_File = true;
        qx::viewers::LoadMatrix(m, "001");
        benchmark::DoNotOptimize(m.fMatrix.data());
        // Drops the calls recorded by the scripted interface, which would otherwise pile up over
        // the iterations.
        ui.calls.clear();
    }
}

void BM_MonitoringFromChars(benchmark::State& st) {
    // Creates the file before the loop, which keeps generating it out of the timing.
    folder();
    std::vector<float> values(static_cast<std::size_t>(kRows) * kCols);
    for (auto _ : st) {
        std::ifstream in(folder() + "/m.001", std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        qx::bench::from_chars_after_header(t, values);
        benchmark::DoNotOptimize(values.data());
    }
}

void BM_Chart2DFiveSeries(benchmark::State& st) {
    qx::bench::application();
    std::vector<std::vector<QPointF>> series(5);
    for (int s = 0; s < 5; ++s)
        for (int i = 0; i < kRows; ++i)
            series[s].emplace_back(i, std::sin(i * 0.001 * (s + 1)));
    qx::charts::Chart2D c;
    c.resize(800, 600);
    for (auto _ : st) {
        c.set_batch(true);
        c.clear_series();
        for (int s = 0; s < 5; ++s)
            c.add_series(QString::number(s), s % 2, series[s]);
        c.set_batch(false);
        const QImage image = c.picture();
        // constBits() does not detach the image, so no copy of the pixels is added to the timing.
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_Chart2DFiveSeries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitoringLoadMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitoringFromChars)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("monitoring file LoadMatrix / from_chars", "BM_MonitoringLoadMatrix",
                                        "BM_MonitoringFromChars", 3.0);

} // namespace
