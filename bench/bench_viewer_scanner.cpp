// The spatial viewer: ReadMatrixElements of 10^6 values (every tenth token a repeat of five) next to
// std::from_chars over the same text; the 2-D projection of a 1000 x 1000 layer (cut included) next
// to the least work that draws the same picture: one pass over the layer's values writing one colour
// per pixel of an image of the same size.
#include "platform/qt_charts/chart3d.h"
#include "platform/vb_array.h"
#include "viewers/show2d.h"
#include "viewers/spatial_viewer.h"

#include "bench_ratios.h"
#include "bench_text_numbers.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kI = 100, kJ = 100, kK = 100; // 10^6 cells
constexpr std::size_t kCells = std::size_t{kI} * kJ * kK;

const std::string& block() {
    static const std::string text = qx::bench::repeat_token_text(kCells, 11);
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
        qx::bench::from_chars_repeats(text.data(), text.data() + text.size(), values);
        benchmark::DoNotOptimize(values.data());
    }
}

constexpr std::int32_t kSide = 1000;

void BM_ViewerProjection1000(benchmark::State& st) {
    qx::viewers::Spatial_Viewer v;
    v.nIDim = v.nJDim = kSide;
    v.nKDim = 1;
    for (auto* w : {&v.fDelX, &v.fDelY}) {
        w->redim({1, kSide});
        w->fill(10);
    }
    v.fDelZ.redim({1, 1});
    v.fDelZ(1) = 5;
    qx::viewers::View_Array.redim({1, kSide}, {1, kSide}, {1, 1});
    float x = 0;
    for (float& c : qx::viewers::View_Array.all())
        c = x += 0.001f;
    v.sPlane = "Z";
    v.nSchichte = 1;
    qx::charts::Chart3D_Record chart;
    chart.options[qx::charts::Zones] = chart.options[qx::charts::Contour] = true;
    // The chart keeps its picture from one redraw to the next, as the baseline keeps its image.
    QImage image;
    for (auto _ : st) {
        const qx::viewers::Section_Grid s = v.Cut_Section();
        chart.grid = qx::charts::Chart3D_Grid{s.count1, s.count2, s.origin1, s.origin2, s.spacing1, s.spacing2,
                                              std::vector<float>(s.values.all().begin(), s.values.all().end())};
        qx::charts::Chart3D::draw_projection(chart, QSize(kSide, kSide), image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The baseline: the 10^6 values (4 MB) read once, each pixel of the 1000 x 1000 image given the
// colour of the band of the cell under its centre.
void BM_ViewerCellPass1000(benchmark::State& st) {
    std::vector<float> values(std::size_t{kSide} * kSide);
    float x = 0;
    for (float& c : values)
        c = x += 0.001f;
    const float lo = values.front(), per_value = 16 / (values.back() - lo);
    QRgb palette[16];
    for (int b = 0; b < 16; ++b)
        palette[b] = qRgb(b * 16, 255 - b * 16, 128);
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (auto _ : st) {
        for (int y = 0; y < kSide; ++y) {
            const float* row = values.data() + std::size_t(kSide - 1 - y) * kSide;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int c = 0; c < kSide; ++c)
                out[c] = palette[std::min(15, int((row[c] - lo) * per_value))];
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_ViewerProjection1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerCellPass1000)->Unit(benchmark::kMillisecond);
const bool projection_ratio =
    qx::bench::add_ratio("viewer 2-D projection 1000 x 1000 / one pass over the values", "BM_ViewerProjection1000",
                         "BM_ViewerCellPass1000", 3.0);

BENCHMARK(BM_ViewerReadMatrixElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerFromChars)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("viewer block reader / from_chars", "BM_ViewerReadMatrixElements",
                                        "BM_ViewerFromChars", 3.0);

} // namespace
