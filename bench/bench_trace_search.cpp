// Search and modify over a 1000 x 1000 layer with 50 active rows, every cell hit by the last one and
// filled into an offscreen worksheet, beside filling every cell once.

#include "bench_fixture.h"
#include "bench_application.h"
#include "bench_ratios.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "platform/qt/canvas_widget.h"
#include "structure/trace_table.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both benchmarks start from search_setup(), which resets the global state, fills the layer and
// the trace table, and points the worksheet hook at one lasting canvas. They paint through the
// same fill() in the same colour, so the ratio shows what searching 50 rows adds to painting a
// million cells.
constexpr int kCells = 1000;

// A layer of kCells x kCells cells holding 1, shown whole in the local view of an offscreen
// worksheet; rows 1 to 49 of the trace table miss every cell, row 50 replaces it by 1.
qx::CanvasWidget& search_setup() {
    qx::bench::application();
    // Static, so the canvas outlives this call: the hook set below returns it later, and a second
    // setup reuses it. It is created only after application(), since Qt widgets need an
    // application object.
    static std::unique_ptr<qx::CanvasWidget> canvas;
    if (!canvas) {
        canvas = std::make_unique<qx::CanvasWidget>();
        canvas->resize(1000, 800);
    }
    qx::bench::Owned_State::fresh();
    auto& s = qx::core::state();
    s.Model_Header.NCOL = s.Model_Header.NROW = kCells;
    s.Dimension_Geometry(kCells, kCells);
    for (int i = 1; i <= kCells; ++i)
        s.DELR(i) = s.DELC(i) = 10;
    qx::core::Calc_Cell_Coordinates();
    // Cosine 1 and sine 0: a grid without rotation.
    s.Grid_Cos = 1;
    s.Grid_Sin = 0;
    s.Layer_Data = qx::VbArray<float, 3>({0, kCells}, {0, kCells}, {1, 1});
    s.Layer_Data.fill(1);
    s.Display_Array_1 = qx::VbArray<float, 2>({0, kCells + 1}, {0, kCells + 1});
    s.Display_Array_1.fill(1);
    s.Trace_Ignore_Inactive = -1;
    s.Trace_Slot = 1;
    for (std::size_t i = 1; i <= 50; ++i) {
        s.Trace_Active[i] = -1;
        // Row 1 covers 3 to 4 and row 49 covers 51 to 52, so a cell value of 1 fits only row 50
        // with 0 to 2. Each cell is thus tested against the whole table before it is hit.
        s.Trace_Minimum[i] = i == 50 ? 0.0f : 2.0f + float(i);
        s.Trace_Maximum[i] = i == 50 ? 2.0f : 3.0f + float(i);
        // Equal to the value already in the cells, so a replacement leaves the layer as it was and
        // every iteration searches the same data.
        s.Trace_Value[i] = 1;
        s.Trace_Option[i] = 1;
        s.Trace_Color[i] = 0x00FF00;
    }
    s.View_X1 = s.View_Y1 = 0;
    s.View_X2 = s.View_Width = kCells * 10;
    s.View_Y2 = s.View_Height = kCells * 10;
    s.Clip_X1 = s.Clip_Y1 = 0;
    s.Clip_X2 = s.Clip_Y2 = kCells * 10;
    canvas->set_scale(0, 0, kCells * 10, kCells * 10);
    qx::Hooks& h = qx::hooks();
    h.model_worksheet = []() -> qx::Canvas& { return *canvas; };
    h.toolbar_button_value = [](int i) { return i == 14 ? 1 : 0; };
    return *canvas;
}

// Narrows the indices to the 16-bit type the plotting call takes; kCells = 1000 fits well within
// it.
void fill(int c, int r, std::int32_t color) {
    qx::display::Plot_Filled_Cell(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), color);
}

void BM_TraceSearchEveryCellHit(benchmark::State& st) {
    qx::CanvasWidget& canvas = search_setup();
    for (auto _ : st) {
        // Passing fill as the callback sends each hit through the same painting call as the
        // baseline.
        const int columns = qx::structure::Run_Trace_Search([](int) { return false; }, fill);
        benchmark::DoNotOptimize(columns);
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

void BM_FillEveryCellOnce(benchmark::State& st) {
    qx::CanvasWidget& canvas = search_setup();
    for (auto _ : st) {
        for (int c = 1; c <= kCells; ++c)
            for (int r = 1; r <= kCells; ++r)
                fill(c, r, 0x00FF00);
        benchmark::DoNotOptimize(canvas.persistent_image().constBits());
    }
}

} // namespace

BENCHMARK(BM_TraceSearchEveryCellHit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillEveryCellOnce)->Unit(benchmark::kMillisecond);

namespace {
// Registered while statics are initialised, under the function names used in the BENCHMARK lines
// above.
const bool ratios = [] {
    qx::bench::add_ratio("Search and modify 1000x1000, 50 rows, every cell hit / filling every cell",
                         "BM_TraceSearchEveryCellHit", "BM_FillEveryCellOnce", 3);
    return true;
}();
} // namespace
