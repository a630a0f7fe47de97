#pragma once
// Fixture of the worksheet display tests: a fresh shared state and hooks, a recording worksheet,
// the view buttons, the status line's labels as recorded calls and a scripted Ui.

#include "common/test_support.h"
#include "core/display/color_palette.h"
#include "core/display/grid_coordinates.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/maps/qt/base_map.h"
#include "platform/recording_canvas.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <map>
#include <string>
#include <vector>

namespace qx::test {

struct DisplayFixture : ::testing::Test {
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    RecordingCanvas canvas;
    Canvas* surface = &canvas;
    int view_button = 14; // the view button that is down
    int window_state = 0;
    bool ibound_ticked = false;
    int set_value_button = 0;
    std::vector<std::string> status; // "text 0 4 Drawing...", "visible 0 4 1", "place 0 1 120 80", ...
    Hooks::Client_Metrics metrics{800, 600, 15, 15, 30 * 15, 40 * 15, 800};
    std::vector<Hooks::Window_Rect> worksheet_rects;
    std::vector<bool> worksheet_visible;
    std::vector<int> pointers; // the worksheet's own pointer, as 100 + pointer

    // The busy pointer as the main window shows it: 11 hourglass, 0 default.
    std::vector<int> busy_pointers() const {
        std::vector<int> v;
        for (const auto& c : ui.calls)
            if (c.kind == "busy") v.push_back(c.value ? 11 : 0);
        return v;
    }

    void SetUp() override {
        core::reset_state();
        reset_hooks();
        display::reset_plot_device();
        Hooks& h = hooks();
        // The base map's pictures and the line maps' window events as the program has them.
        h.show_base_map_picture = [] { display::Show_Base_Map_Picture(); };
        h.release_base_map_pictures = [] { display::Release_Base_Map_Pictures(); };
        h.load_base_map_picture = [](const std::string& path) { display::Load_Base_Map_Picture(path); };
        h.line_map_window_events = [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        h.model_worksheet = [this]() -> Canvas& { return *surface; };
        h.toolbar_button_value = [this](int i) {
            if (i == 14 || i == 15) return i == view_button ? 1 : 0;
            if (i == 4) return set_value_button;
            return 0;
        };
        h.window_state = [this] { return window_state; };
        h.menu_checked = [this](const std::string& n) { return n == "grid_ibound" && ibound_ticked; };
        h.set_worksheet_pointer = [this](int p) { pointers.push_back(100 + p); };
        h.set_worksheet_focus = [] {};
        h.set_worksheet_visible = [this](bool on) { worksheet_visible.push_back(on); };
        h.set_worksheet_rect = [this](const Hooks::Window_Rect& r) { worksheet_rects.push_back(r); };
        h.client_metrics = [this] { return metrics; };
        h.set_status_label_text = [this](int row, int i, const std::string& t) {
            status.push_back("text " + std::to_string(row) + " " + std::to_string(i) + " " + t);
        };
        h.set_status_label_visible = [this](int row, int i, bool on) {
            status.push_back("visible " + std::to_string(row) + " " + std::to_string(i) + " " +
                             (on ? "1" : "0"));
        };
        h.set_status_label_place = [this](int row, int i, int left, int width) {
            status.push_back("place " + std::to_string(row) + " " + std::to_string(i) + " " +
                             std::to_string(left) + " " + std::to_string(width));
        };
        // Labels take 7 pixels a character and 6 for their frame.
        h.status_label_text_width = [](int, const std::string& s) { return 7 * int(s.size()) + 6; };
        h.repaint_status_bar = [] {};
        h.set_value_display = [](int, const std::string&, int) {};
        // The zone painter first asks whether the main window's worksheet is loaded: the question
        // marks where the painter ran (no worksheet here, so it draws nothing).
        h.worksheet_loaded = [this] {
            surface->mark("Draw_Zones");
            return false;
        };
    }
    void TearDown() override {
        display::reset_plot_device();
        reset_hooks();
        core::reset_state();
    }

    // A grid of the given column widths and row heights at (left, top), turned by `angle` degrees.
    void grid(std::vector<float> widths, std::vector<float> heights, float left = 0, float top = 0,
              float angle = 0) {
        auto& s = core::state();
        s.Model_Header.NCOL = static_cast<std::int16_t>(widths.size());
        s.Model_Header.NROW = static_cast<std::int16_t>(heights.size());
        s.Dimension_Geometry(s.Model_Header.NCOL, s.Model_Header.NROW);
        for (std::size_t i = 0; i < widths.size(); ++i)
            s.DELR(int(i) + 1) = widths[i];
        for (std::size_t i = 0; i < heights.size(); ++i)
            s.DELC(int(i) + 1) = heights[i];
        s.Grid_Left = left;
        s.Grid_Top = top;
        s.Grid_Angle = angle;
        s.Grid_Rad = angle * 3.14159265f / 180;
        core::Calc_Cell_Coordinates();
        if (angle == 90) { // exactly, so the golden numbers stay whole
            s.Grid_Cos = 0;
            s.Grid_Sin = 1;
        }
        s.Display_Array_1.redim({0, s.Model_Header.NCOL + 1}, {0, s.Model_Header.NROW + 1});
        s.Refine_Col.redim({0, s.Model_Header.NCOL});
        s.Refine_Row.redim({0, s.Model_Header.NROW});
    }

    // The local view over the whole grid, clip rectangle included.
    void local_view(float width, float height) {
        auto& s = core::state();
        view_button = 14;
        s.View_X1 = s.View_Y1 = 0;
        s.View_X2 = s.View_Width = width;
        s.View_Y2 = s.View_Height = height;
        s.Clip_X1 = s.Clip_Y1 = 0;
        s.Clip_X2 = width;
        s.Clip_Y2 = height;
        s.View_Scale = 1;
    }
};

} // namespace qx::test
