// Drawing the model grid of 1000 x 1000 cells into an offscreen worksheet, beside the least work
// that draws the same picture: one pass over the layer's boundary codes writing one colour per
// pixel of the same view (each pixel takes the colour of the cell under its centre).

#include "bench_fixture.h"
#include "bench_application.h"
#include "bench_ratios.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/worksheet/mesh_lines.h"
#include "display/worksheet/redraw.h"
#include "platform/qt/canvas_widget.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kCells = 1000;
constexpr int kWidth = 1000, kHeight = 800;

using qx::bench::application;

// A model of kCells x kCells cells, every other cell of the first rows inactive (painted by the
// inactive-cell painter), shown whole in the local view of an offscreen worksheet. The package
// painters find no dataset files.
qx::CanvasWidget& worksheet(bool broken, bool world = false) {
    application();
    static std::unique_ptr<qx::CanvasWidget> canvas;
    if (!canvas) {
        canvas = std::make_unique<qx::CanvasWidget>();
        canvas->resize(kWidth, kHeight);
    }
    qx::bench::Owned_State::fresh();
    auto& s = qx::core::state();
    s.Model_Header.NCOL = s.Model_Header.NROW = kCells;
    s.Dimension_Geometry(kCells, kCells);
    for (int i = 1; i <= kCells; ++i)
        s.DELR(i) = s.DELC(i) = 10;
    qx::core::Calc_Cell_Coordinates();
    s.Display_Array_1.redim({0, kCells + 1}, {0, kCells + 1});
    for (int c = 1; c <= kCells; ++c)
        for (int r = 1; r <= kCells; ++r)
            s.Display_Array_1(c, r) = (r < 100 && (c + r) % 2) ? 0 : 1;
    s.Display_Array_2 = s.Display_Array_1;
    s.Display_Array_3 = s.Display_Array_1;
    s.Model_Path_Name = "/nonexistent/bench/model.qx1";
    s.Editor_State = 1;
    s.Show_Mesh = -1;
    s.Color_Mesh = 0xC0C0C0;
    s.Show_Inactive_Cell = s.Show_Fixedhead_Cell = s.Show_River = s.Show_Fixedconc_Cell = -1;
    s.Color_Inactive_Cell = 0x808080;
    s.View_X1 = s.View_Y1 = 0;
    s.View_X2 = s.View_Width = kCells * 10;
    s.View_Y2 = s.View_Height = kCells * 10;
    canvas->set_scale(0, 0, kCells * 10, kCells * 10);
    s.View_Scale = float(kCells * 10) / kHeight;
    // The real-world view: the grid turned by 30 degrees about its top-left corner at (0, 10000).
    s.Grid_Top = world ? kCells * 10 : 0;
    s.Grid_Cos = world ? 0.8660254f : 1;
    s.Grid_Sin = world ? 0.5f : 0;
    if (world) {
        s.View_Y1 = kCells * 10;
        s.View_Y2 = 0;
        canvas->set_scale(0, kCells * 10, kCells * 10, 0);
    }
    qx::Hooks& h = qx::hooks();
    h.model_worksheet = []() -> qx::Canvas& { return *canvas; };
    h.toolbar_button_value = [world](int i) { return i == (world ? 15 : 14) ? 1 : 0; };
    h.window_state = [] { return 0; };
    h.menu_checked = [broken](const std::string&) { return broken; };
    h.set_worksheet_pointer = [](int) {};
    h.set_worksheet_focus = [] {};
    h.set_worksheet_visible = [](bool) {};
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
    return *canvas;
}

void BM_DrawModelGrid(benchmark::State& st, bool broken, bool world = false) {
    qx::CanvasWidget& canvas = worksheet(broken, world);
    for (auto _ : st) {
        qx::display::Draw_Model_Grid(1, -1, -1);
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

void BM_DrawModelGridWhole(benchmark::State& st) {
    BM_DrawModelGrid(st, false);
}
void BM_DrawModelGridBroken(benchmark::State& st) {
    BM_DrawModelGrid(st, true);
}

void BM_DrawModelGridWorld(benchmark::State& st) {
    BM_DrawModelGrid(st, true, true);
}

// The mesh lines alone, whole, as the grid's first layer draws them.
void BM_DrawMeshLinesWhole(benchmark::State& st) {
    qx::CanvasWidget& canvas = worksheet(false);
    for (auto _ : st) {
        qx::display::Draw_Mesh_Lines();
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

// The baseline: the codes of the model above (1000 x 1000 floats, 4 MB) read once, each pixel of
// the 1000 x 800 view given the colour of the cell under its centre.
void BM_CellPassBaseline(benchmark::State& st) {
    std::vector<float> codes(std::size_t{kCells} * kCells);
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            codes[std::size_t(r) * kCells + c] = (r + 1 < 100 && (c + r) % 2) ? 0 : 1;
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    std::vector<int> column(kWidth);
    for (int px = 0; px < kWidth; ++px)
        column[px] = std::min(kCells - 1, int((px + 0.5) * kCells / kWidth));
    const QRgb inactive = qRgb(0x80, 0x80, 0x80), background = qRgb(255, 255, 255);
    for (auto _ : st) {
        for (int py = 0; py < kHeight; ++py) {
            const float* row = codes.data() + std::size_t(std::min(kCells - 1, int((py + 0.5) * kCells / kHeight))) * kCells;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(py));
            for (int px = 0; px < kWidth; ++px)
                out[px] = row[column[px]] == 0 ? inactive : background;
        }
        benchmark::DoNotOptimize(img.constBits());
    }
}

} // namespace

BENCHMARK(BM_CellPassBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawModelGridWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawModelGridBroken)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawModelGridWorld)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawMeshLinesWhole)->Unit(benchmark::kMicrosecond);

namespace {
using qx::bench::add_ratio;
const bool ratios = [] {
    add_ratio("Draw_Model_Grid 1000x1000, whole mesh / one pass over the codes", "BM_DrawModelGridWhole",
              "BM_CellPassBaseline", 3);
    add_ratio("Draw_Model_Grid 1000x1000, broken mesh / one pass over the codes", "BM_DrawModelGridBroken",
              "BM_CellPassBaseline", 3);
    add_ratio("Draw_Model_Grid 1000x1000, world view at 30 degrees / local view", "BM_DrawModelGridWorld",
              "BM_DrawModelGridBroken", 3);
    add_ratio("Draw_Mesh_Lines 1000x1000 alone, whole / one pass over the codes", "BM_DrawMeshLinesWhole",
              "BM_CellPassBaseline", 3);
    return true;
}();
} // namespace
