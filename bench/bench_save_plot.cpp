// A DXF plot of a 1000 x 1000 grid with every cell shaded by the search colouring (a million SOLID
// entities), beside formatting the same corner coordinates alone through the number module.

#include "bench_fixture.h"
#include "bench_application.h"
#include "bench_ratios.h"
#include "core/display/color_palette.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/output/qt/save_plot.h"
#include "platform/numbers.h"
#include "platform/qt/canvas_widget.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

constexpr int kCells = 1000;

using qx::bench::application;

// The model: kCells x kCells cells of 10 x 10, every value 1, one active trace row holding it,
// shown whole in the local view of an offscreen worksheet.
void shaded_model() {
    application();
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
    s.Layer_Data.redim({0, kCells}, {0, kCells}, {1, 1});
    s.Layer_Data.fill(1);
    qx::core::Init_Color_Palette();
    s.Trace_Active[1] = -1;
    s.Trace_Minimum[1] = 0;
    s.Trace_Maximum[1] = 2;
    s.Trace_Color[1] = 0x0000FF;
    s.Trace_Ignore_Inactive = 0;
    s.View_X1 = s.View_Y1 = s.Clip_X1 = s.Clip_Y1 = 0;
    s.View_X2 = s.View_Width = s.Clip_X2 = kCells * 10;
    s.View_Y2 = s.View_Height = s.Clip_Y2 = kCells * 10;
    canvas->set_scale(0, 0, kCells * 10, kCells * 10);
    s.View_Scale = float(kCells * 10) / 800;
    qx::Hooks& h = qx::hooks();
    h.model_worksheet = []() -> qx::Canvas& { return *canvas; };
    h.toolbar_button_value = [](int i) { return i == 14 ? 1 : 0; };
    h.set_status_label_text = [](int, int, const std::string&) {};
    h.set_status_label_visible = [](int, int, bool) {};
    h.repaint_status_bar = [] {};
}

void BM_DxfPlotOfAMillionShadedCells(benchmark::State& st) {
    shaded_model();
    auto& s = qx::core::state();
    const auto file = qx::bench::private_temp("qx_bench_shaded", ".dxf");
    s.Plot_Format_Name = "DXF";
    s.Plot_File_Name = file.string();
    for (auto _ : st) {
        s.Plot_Output_Type = -1;
        qx::display::Open_Plot_File();
        qx::display::Draw_Trace_Cells();
        qx::display::Close_Plot_File();
    }
    std::filesystem::remove(file);
}

// The four corners of every cell, each coordinate formatted as the DXF file writes it.
void BM_FormatTheSameCoordinates(benchmark::State& st) {
    shaded_model();
    auto& s = qx::core::state();
    for (auto _ : st) {
        std::size_t bytes = 0;
        for (int c = 1; c <= kCells; ++c)
            for (int r = 1; r <= kCells; ++r) {
                const float x1 = s.Column_Edge_X(c - 1), x2 = s.Column_Edge_X(c);
                const float y1 = -s.Row_Edge_Y(r - 1), y2 = -s.Row_Edge_Y(r);
                for (float v : {x1, y1, x2, y1, x1, y2, x2, y2})
                    bytes += qx::sign_blank(v).size();
            }
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

BENCHMARK(BM_FormatTheSameCoordinates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfPlotOfAMillionShadedCells)->Unit(benchmark::kMillisecond);

namespace {
const bool ratios = [] {
    qx::bench::add_ratio("DXF plot of 1000x1000 shaded cells / formatting their coordinates",
                         "BM_DxfPlotOfAMillionShadedCells", "BM_FormatTheSameCoordinates", 3);
    return true;
}();
} // namespace
