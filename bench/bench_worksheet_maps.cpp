// Map overlays and the base map: drawing a DXF map of 100,000 LINE entities into an offscreen
// worksheet beside reading the same file line by line, and turning a picture into a 2000 x 2000
// target beside a plain copy of as many pixels.

#include "bench_fixture.h"
#include "bench_application.h"
#include "bench_ratios.h"
#include "core/display/color_palette.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/maps/qt/base_map.h"
#include "display/worksheet/layers.h"
#include "platform/qt/canvas_widget.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The file is written on the first call only; later calls return the same path. Entity i starts at
// (x * 10 + 0.5, y + 0.25) and ends 7 further right and 5.5 further up: i = 1234 gives x = 234 and
// y = 10, so it runs from (2340.5, 10.25) to (2347.5, 15.75).
const std::string& dxf_file() {
    static const std::string path = [] {
        const auto p = qx::bench::private_temp("qx_bench_lines", ".dxf");
        // Binary mode keeps each "\r\n" as written; text mode on Windows would add a second "\r".
        std::ofstream out(p, std::ios::binary);
        out << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
        for (int i = 0; i < 100000; ++i) {
            const int x = i % 1000, y = (i / 1000) * 10;
            out << "  0\r\nLINE\r\n  8\r\nROADS\r\n 10\r\n"
                << x * 10 << ".5\r\n 20\r\n"
                << y << ".25\r\n 30\r\n0.0\r\n 11\r\n"
                << x * 10 + 7 << ".5\r\n 21\r\n"
                << y + 5 << ".75\r\n 31\r\n0.0\r\n";
        }
        out << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        // The stream closes as the lambda returns, so the file is complete before a caller gets
        // its path.
        return p.string();
    }();
    return path;
}

// The canvas is static because the hook set below hands out a reference to it after this function
// has returned. A QWidget needs a QApplication first, hence the call at the top.
qx::CanvasWidget& worksheet() {
    qx::bench::application();
    static std::unique_ptr<qx::CanvasWidget> canvas;
    if (!canvas) {
        canvas = std::make_unique<qx::CanvasWidget>();
        canvas->resize(1000, 800);
    }
    qx::bench::Owned_State::fresh();
    auto& s = qx::core::state();
    s.Model_Path_Name = "/nonexistent/bench/model.qx1";
    s.DXF_Map_List.redim({0, 8});
    auto& m = s.DXF_Map_List(1);
    m.File = dxf_file();
    m.Factor = 1;
    m.Display = -1;
    m.Color = 0x0000FF;
    qx::core::Init_Color_Palette();
    s.Grid_Cos = 1;
    s.Grid_Sin = 0;
    // Y1 is above Y2, so y grows upwards, and set_scale must get the same four values. The
    // entities span 0.5 to 9997.5 by 0.25 to 995.75, so the view holds them all.
    s.View_X1 = 0;
    s.View_Y1 = 1000;
    s.View_X2 = 10000;
    s.View_Y2 = 0;
    canvas->set_scale(0, 1000, 10000, 0);
    qx::Hooks& h = qx::hooks();
    h.model_worksheet = []() -> qx::Canvas& { return *canvas; };
    h.toolbar_button_value = [](int i) { return i == 15 ? 1 : 0; };
    h.window_state = [] { return 0; };
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
    h.line_map_window_events = [] {};
    return *canvas;
}

void BM_DrawDxfMap100kLines(benchmark::State& st) {
    qx::CanvasWidget& canvas = worksheet();
    for (auto _ : st) {
        qx::display::Draw_DXF_Map();
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

void BM_ReadDxfLines(benchmark::State& st) {
    // Fetched before the loop, so writing the file is not timed.
    const std::string& path = dxf_file();
    for (auto _ : st) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::size_t n = 0;
        // getline drops the "\n" but keeps the "\r", which n therefore counts; handing n on keeps
        // the loop from being optimised away.
        while (std::getline(in, line))
            n += line.size();
        benchmark::DoNotOptimize(n);
    }
}

QImage source_picture() {
    QImage img(1600, 1600, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // Neighbouring pixels differ: x = 300, y = 5 gives red 44, green 5, blue 41.
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return img;
}

void BM_BasmapRotate2000(benchmark::State& st) {
    qx::bench::application();
    qx::bench::Owned_State::fresh();
    qx::Hooks& h = qx::hooks();
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
    const QImage source = source_picture();
    QImage target(2000, 2000, QImage::Format_RGB32);
    for (auto _ : st) {
        // The baseline makes the same fill inside its timed loop, so both sides of the ratio carry
        // its cost.
        target.fill(0xF0F0F0);
        qx::display::Basmap_rotate(source, target, -0.5235988f);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_CopyPixels2000(benchmark::State& st) {
    const QImage source(2000, 2000, QImage::Format_RGB32);
    QImage target(2000, 2000, QImage::Format_RGB32);
    for (auto _ : st) {
        target.fill(0xF0F0F0);
        // One block copy works because both images share size and format, hence the row stride:
        // 2000 * 2000 * 4 = 16,000,000 bytes.
        std::memcpy(target.bits(), source.constBits(), std::size_t(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The strings repeat the function names registered below, so rename both together.
const bool ratios = qx::bench::add_ratio("DXF map of 100k lines / reading its lines",
                                         "BM_DrawDxfMap100kLines", "BM_ReadDxfLines", 3.0) &&
                    qx::bench::add_ratio("Base map turned into 2000 x 2000 / plain copy",
                                         "BM_BasmapRotate2000", "BM_CopyPixels2000", 10.0);

} // namespace

BENCHMARK(BM_ReadDxfLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDxfMap100kLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPixels2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BasmapRotate2000)->Unit(benchmark::kMillisecond);
