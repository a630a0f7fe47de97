// The spatial viewer's 3-D chart: one redraw of a 200 x 200 section with the viewer's default surface
// options (what each spin tick costs) next to one pass over the section's cells writing one colour
// per pixel of the same view.
#include "platform/qt_charts/chart3d.h"

#include "bench_application.h"
#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t kSide = 200;
const QSize kView(640, 480);

qx::charts::Chart3D_Grid section() {
    qx::charts::Chart3D_Grid g;
    g.count1 = g.count2 = kSide;
    g.spacing1.assign(kSide - 1, 10.0);
    g.spacing2.assign(kSide - 1, 10.0);
    g.values.resize(std::size_t(kSide) * kSide);
    for (std::int32_t b = 0; b < kSide; ++b)
        for (std::int32_t a = 0; a < kSide; ++a)
            g.values[std::size_t(a) + std::size_t(b) * kSide] =
                static_cast<float>(10 + 5 * std::sin(a * 0.05) * std::cos(b * 0.04));
    return g;
}

void BM_Chart3DRedraw200(benchmark::State& st) {
    qx::bench::application();
    qx::charts::Chart3D_Record r;
    for (int o : {qx::charts::Mesh, qx::charts::Shaded, qx::charts::Zones, qx::charts::XMesh,
                  qx::charts::YMesh, qx::charts::Legend, qx::charts::DoubleBuffer})
        r.options[std::size_t(o)] = true;
    r.header_text = "Temperature in section (X/Y) in layer 1 of 1    [/m/a.nlo]";
    r.header_font = "Times New Roman";
    r.header_size = 11;
    r.header_underline = true;
    r.x_scale = 100;
    r.y_scale = 100;
    r.rotation_x = 45;
    r.rotation_z = 45;
    r.perspective = 2.5;
    r.axis_titles = {"X coordinate [m]", "Y coordinate [m]", "Temperature"};
    r.grid = section();
    QImage image(kView, QImage::Format_RGB32);
    for (auto _ : st) {
        r.rotation_z += 1; // as a spin tick turns it
        QPainter p(&image);
        qx::charts::Chart3D::paint(p, r, image.rect());
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The least work that shows the section in the view: each pixel the band colour of the cell under it.
void BM_Chart3DCellPass200(benchmark::State& st) {
    const qx::charts::Chart3D_Grid g = section();
    const qx::charts::Chart3D_Levels levels = qx::charts::chart3d_levels(g);
    QRgb colours[10];
    for (int b = 0; b < 10; ++b)
        colours[b] = qx::charts::chart3d_band_colour(b).rgb();
    QImage image(kView, QImage::Format_RGB32);
    for (auto _ : st) {
        for (int y = 0; y < kView.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            const float* row = g.values.data() + std::size_t(y * kSide / kView.height()) * kSide;
            for (int x = 0; x < kView.width(); ++x)
                line[x] = colours[levels.band(row[x * kSide / kView.width()])];
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_Chart3DRedraw200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart3DCellPass200)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("viewer 3-D chart redraw 200 x 200 / cell pass",
                                        "BM_Chart3DRedraw200", "BM_Chart3DCellPass200", 10.0);

} // namespace
