// Contours of a smooth 1000 x 1000 field: tracing one level beside a plain pass that reads every
// value and compares it with the level, and filling ten bands into an offscreen worksheet beside
// filling every cell once.

#include "bench_fixture.h"
#include "bench_application.h"
#include "bench_ratios.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/contours/contour_engine.h"
#include "display/device/plot_device.h"
#include "platform/qt/canvas_widget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Measures contour tracing and band filling against the simplest loops over the same grid.
// contour_model() must run first in each benchmark: it rebuilds the shared state from scratch and
// points the hooks at one lasting offscreen canvas. The drawing calls get no canvas argument; they
// reach it through the worksheet hook, and the fill benchmarks then read its image so that the
// painting counts as used. Setup happens before the timed loops.
constexpr int kCells = 1000;
constexpr int kWidth = 1000, kHeight = 800;

using qx::bench::application;

// A smooth field of hills over kCells x kCells cells of 10 x 10, ten levels from -1 to 1, shown
// whole in the local view of an offscreen worksheet.
qx::CanvasWidget& contour_model() {
    application();
    static std::unique_ptr<qx::CanvasWidget> canvas;
    // The canvas is made once and kept, while the state below is built anew on every call.
    if (!canvas) {
        canvas = std::make_unique<qx::CanvasWidget>();
        canvas->resize(kWidth, kHeight);
    }
    qx::bench::Owned_State::fresh();
    auto& s = qx::core::state();
    s.Model_Header.NCOL = s.Model_Header.NROW = kCells;
    // The order matters: the geometry arrays are dimensioned, then the cell widths filled in, and
    // only then are coordinates computed from them.
    s.Dimension_Geometry(kCells, kCells);
    for (int i = 1; i <= kCells; ++i)
        s.DELR(i) = s.DELC(i) = 10;
    qx::core::Calc_Cell_Coordinates();
    // One cell larger than the grid on every side, indices 0 to 1001, with the border set to 1
    // like the rest.
    s.Display_Array_1.redim({0, kCells + 1}, {0, kCells + 1});
    s.Display_Array_1.fill(1);
    s.Layer_Data.redim({0, kCells}, {0, kCells}, {1, 1});
    for (int j = 1; j <= kCells; ++j)
        for (int i = 1; i <= kCells; ++i)
            s.Layer_Data(i, j, 1) = static_cast<float>(std::sin(i * 0.006) * std::cos(j * 0.004));
    s.Contour_Count = 10;
    s.Contour_Table.redim({0, 10});
    // Eleven entries bound ten bands: k = 0 is level -1, k = 5 is 0 and k = 10 is 1. The colour
    // repeats one byte three times, so k = 3 gives 60, or 0x3C3C3C; k = 10 gives 200, still within
    // a byte, so nothing carries into the next one.
    for (int k = 0; k <= 10; ++k) {
        s.Contour_Table(k).Level = -1.0f + 0.2f * static_cast<float>(k);
        s.Contour_Table(k).Fill_Color = 0x010101 * (k * 20);
        s.Contour_Table(k).Label_On = 1;
        s.Contour_Table(k).Label_Height = 50;
        s.Contour_Table(k).Label_Spacing = 2000;
    }
    s.Model_Path_Name = "/nonexistent/bench/model.qx1";
    s.Editor_State = 1;
    s.Contour_Display = -1;
    s.Contour_Parameter = 1;
    s.Data_Layer_Count = 1;
    s.Trace_Ignore_Inactive = -1;
    // View, clip and canvas scale must describe the same area, here 0 to 10,000 both ways, for the
    // whole grid to be shown.
    s.View_X1 = s.View_Y1 = 0;
    s.View_X2 = s.View_Width = kCells * 10;
    s.View_Y2 = s.View_Height = kCells * 10;
    s.Clip_X1 = s.Clip_Y1 = 0;
    s.Clip_X2 = s.Clip_Y2 = kCells * 10;
    canvas->set_scale(0, 0, kCells * 10, kCells * 10);
    // Taken from the height: 10,000 / 800 = 12.5 units a pixel. Across, 1000 pixels give 10 units
    // each, so a cell is one pixel wide and 0.8 high.
    s.View_Scale = float(kCells * 10) / kHeight;
    s.Grid_Cos = 1;
    s.Grid_Sin = 0;
    qx::Hooks& h = qx::hooks();
    // The canvas is a static, so the lambda needs no capture and stays valid after this function
    // returns.
    h.model_worksheet = []() -> qx::Canvas& { return *canvas; };
    h.toolbar_button_value = [](int i) { return i == 14 ? 1 : 0; };
    h.set_worksheet_visible = [](bool) {};
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
    h.Poll_Keyboard = [] { return 0; };
    return *canvas;
}

void BM_ContourLevelOne(benchmark::State& st) {
    contour_model();
    auto& s = qx::core::state();
    // The level 0.3 lies between the table's 0.2 and 0.4 and is passed directly, so the trace does
    // not depend on a table entry.
    for (auto _ : st)
        qx::display::Contour_Level(s.Layer_Data, 0.3f, s.Column_Center_X, s.Row_Center_Y, 1, kCells, 1,
                                   kCells, 0, 50, 2000, 1);
}

void BM_ReadAndCompareEveryValue(benchmark::State& st) {
    contour_model();
    const auto& s = qx::core::state();
    for (auto _ : st) {
        int above = 0;
        for (int j = 1; j <= kCells; ++j)
            for (int i = 1; i <= kCells; ++i)
                above += s.Layer_Data(i, j, 1) > 0.3f;
        // Using the count keeps the compiler from dropping the million comparisons.
        benchmark::DoNotOptimize(above);
    }
}

void BM_FillContoursTenBands(benchmark::State& st) {
    qx::CanvasWidget& canvas = contour_model();
    const auto& s = qx::core::state();
    for (auto _ : st) {
        // The image is not cleared between iterations; each pass paints over the one before.
        qx::display::Fill_Contours(s.Layer_Data);
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

void BM_FillEveryCellOnce(benchmark::State& st) {
    qx::CanvasWidget& canvas = contour_model();
    for (auto _ : st) {
        for (int i = 1; i <= kCells; ++i)
            for (int j = 1; j <= kCells; ++j)
                qx::display::Plot_Filled_Cell(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j),
                                              0x808080);
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

} // namespace

BENCHMARK(BM_ReadAndCompareEveryValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourLevelOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEveryCellOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillContoursTenBands)->Unit(benchmark::kMillisecond);

namespace {
using qx::bench::add_ratio;
// Registered before main; the && means the second ratio is added only if the first call returns
// true.
const bool ratios = add_ratio("Contour_Level one level 1000x1000 / read and compare every value",
                              "BM_ContourLevelOne", "BM_ReadAndCompareEveryValue", 10) &&
                    add_ratio("Fill_Contours ten bands 1000x1000 / fill every cell once",
                              "BM_FillContoursTenBands", "BM_FillEveryCellOnce", 3);
} // namespace
