/*
 * Fits the worksheet to the window and lays out the labels below it. Update_Status_Bar turns the
 * View_ fields into a scale, a canvas coordinate system and a window rectangle, so it has to run
 * after those fields change and before anything sized by View_Scale is drawn. Labels are measured
 * with sample texts through size_by, which also empties them, so captions are written after the
 * layout. Show_Cell_Values applies the same measuring to the value fields of the two editors.
 */
#include "display/worksheet/status_bar.h"

#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/worksheet/redraw.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"

#include <cmath>
#include <string>
#include <utility>

namespace qx::display {

namespace {

using core::state;

constexpr int kStatusRow = 0, kValueRow = 1, kMeterRow = 2;

int text_width(int row, const std::string& sample) {
    return hooks().status_label_text_width(row, sample);
}

// Sizes a label by a sample: it takes the sample's width; its caption becomes empty.
int size_by(int row, int index, int left, const std::string& sample) {
    const int width = text_width(row, sample);
    hooks().set_status_label_place(row, index, left, width);
    hooks().set_status_label_text(row, index, "");
    return width;
}

// Edit_Show_Period is tested first and overrides the simulation mode. With mode 1, three periods
// and period 2 current, the text is "Steady state;  Period 2"; with a single period the number is
// left out.
std::string time_text() {
    const auto& s = state();
    const std::string n = short_text(std::int64_t{s.Current_Period});
    if (!s.Edit_Show_Period) return "Time independent";
    if (s.Simulation_Mode == 1)
        return s.Model_Header.NPER <= 1 ? "Steady state" : "Steady state;  Period " + n;
    return "Period " + n;
}

} // namespace

void Update_Status_Bar() {
    auto& s = state();
    auto& h = hooks();
    if (h.window_state() == 1) return;
    ErrorScope err{"qxwin", "Update_Status_Bar", Trap::Quiet};
    Hooks::Client_Metrics m;
    err.step([&] { m = h.client_metrics(); });
    // Client sizes become twips here: 800 pixels at 15 twips each give 12000.
    const double right = round_half_even(m.Client_Width * m.Twips_X);
    const double bottom = round_half_even(m.Client_Height * m.Twips_Y);

    if (s.Model_Path_Name.empty()) {
        err.step([&] { h.set_worksheet_visible(false); });
    } else {
        err.step([&] { Clear_Worksheet_Transient(); });
        // The view window is held to an aspect of 10:1.
        if (s.View_Width <= s.View_Height && float(10 * s.View_Width) < s.View_Height) {
            // The short side grows to a tenth of the long one: a view 5 wide and 100 high becomes
            // 10 wide, with View_X1 kept.
            s.View_Width = s.View_Height / 10;
            s.View_X2 = s.View_X1 + s.View_Width;
        } else if (s.View_Width > s.View_Height && float(10 * s.View_Height) < s.View_Width) {
            // The edge that moves depends on the view: the local one keeps View_Y1 and moves
            // View_Y2, while the real-world one keeps View_Y2, its smaller y, and moves View_Y1.
            s.View_Height = s.View_Width / 10;
            err.step([&] {
                if (local_view_shown()) s.View_Y2 = s.View_Y1 + s.View_Height;
            });
            err.step([&] {
                if (world_view_shown()) s.View_Y1 = s.View_Y2 + s.View_Height;
            });
        }
        err.step([&] {
            const double area = round_half_even(bottom - m.Toolbar_Height - m.Status_Height);
            if (right == 0 || area == 0) raise(11);
            // sx and sy are view units per twip, and the larger one wins so that the whole view
            // fits. A 1000 by 500 view in 12000 by 9000 twips, at 15 twips per pixel, gives 1.25
            // units per pixel; the rectangle below then becomes 12000 by 6000.
            const float sx = float(s.View_Width / right), sy = float(s.View_Height / area);
            s.View_Scale = sx > sy ? float(sx * m.Twips_X) : float(sy * m.Twips_Y);
        });
        Hooks::Window_Rect place{m.Toolbar_Height + 1, 0, -1, -1};
        // The sizes are divided by View_Scale, so at zero the rectangle keeps its -1 values and
        // the canvas scale is not set.
        if (s.View_Scale != 0) {
            place.Width = s.View_Width / s.View_Scale * m.Twips_X;
            place.Height = s.View_Height / s.View_Scale * m.Twips_Y;
            err.step([&] {
                Canvas& w = worksheet();
                if (local_view_shown()) w.set_scale(s.View_X1, s.View_Y1, s.View_X2, s.View_Y2);
                if (world_view_shown()) {
                    // The real-world view needs the larger y in View_Y1, so a window given the
                    // other way round is swapped first.
                    if (s.View_Y2 > s.View_Y1) std::swap(s.View_Y1, s.View_Y2);
                    w.set_scale(s.View_X1, s.View_Y1, s.View_X2, s.View_Y2);
                }
            });
        }
        err.step([&] { h.set_worksheet_rect(place); });
    }
    if (s.Model_Path_Name.empty())
        err.step([&] { h.set_worksheet_rect(Hooks::Window_Rect{m.Toolbar_Height + 1, 0, -1, -1}); });

    // The status fields, in pixels of the status bar.
    int left0 = 6, w0 = 0, left1 = 0, w1 = 0, left2 = 0, w2 = 0, w4 = 0;
    // Fields 0 to 3 run left to right with gaps of 3 pixels; each position uses the width measured
    // before it, so these steps must stay in order.
    err.step([&] { w0 = size_by(kStatusRow, 0, left0, "+0.000E+00, +0.000E+00"); });
    err.step([&] {
        left1 = left0 + w0 + 3;
        w1 = size_by(kStatusRow, 1, left1, "0000, 0000, 00");
    });
    err.step([&] {
        left2 = left1 + w1 + 3;
        w2 = size_by(kStatusRow, 2, left2, std::string(12, 'W'));
    });
    err.step([&] {
        const int left3 = left2 + w2 + 3;
        const int width3 = m.Status_Width - 10 - left3;
        if (width3 < 0) raise(380, "Invalid property value");
        h.set_status_label_place(kStatusRow, 3, left3, width3);
    });
    // Shares field 0's left edge because it is shown in place of fields 0 to 3 while the grid is
    // drawn.
    err.step([&] { w4 = size_by(kStatusRow, 4, left0, std::string(25, 'W')); });
    // The meter is left hidden (each long operation starts it at 0).
    err.step([&] { h.set_status_label_visible(kMeterRow, 0, false); });
    err.step([&] {
        // The meter starts at w4 + 10, so this width ends it 6 pixels before the right end,
        // matching the left margin.
        const int width = m.Status_Width - 16 - w4;
        if (width < 0) raise(380, "Invalid property value");
        h.set_status_label_place(kMeterRow, 0, left0 + w4 + 4, width);
    });
    // Has to follow the sizing of field 2, which blanks its caption.
    err.step([&] { h.set_status_label_text(kStatusRow, 2, time_text()); });
    err.step([&] { h.repaint_status_bar(); });
}

void Show_Cell_Values() {
    auto& s = state();
    auto& h = hooks();
    const std::string sample = "+0.00000E+00";
    if (s.Editor_State == 0) {
        int left = 3;
        for (int i = 0; i < 4; ++i) {
            const int width = size_by(kValueRow, i, left, sample);
            left += width + 3;
        }
        h.set_status_label_visible(kValueRow, 0, true);
        h.set_status_label_visible(kValueRow, 1, true);
        // Fields 2 and 3 are laid out regardless but shown only under the same refinement test
        // that Draw_Mesh_Lines uses for its dotted lines.
        const bool refined = core::Data_Status(2, 3) == 2 || core::Data_Status(2, 4) == 2;
        h.set_status_label_visible(kValueRow, 2, refined);
        h.set_status_label_visible(kValueRow, 3, refined);
    } else if (s.Editor_State == 1) {
        int x = 6;
        // One field per data layer, at most 11; labels count from 0, layers from 1. Labels past
        // the count keep their earlier visibility.
        for (int i = 1; i <= s.Data_Layer_Count && i <= 11; ++i) {
            const int width = size_by(kValueRow, i - 1, x, sample);
            h.set_status_label_visible(kValueRow, i - 1, true);
            x += width + 3;
        }
    }
}

} // namespace qx::display
