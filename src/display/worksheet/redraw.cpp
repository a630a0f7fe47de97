/*
 * Repaints the worksheet layer by layer and places the point markers on it. Redraw_Worksheet
 * settles the view window, has Update_Status_Bar derive View_Scale from it, and then draws maps,
 * contours, grid, cursor and zones; marker sizes depend on that scale, so the fitting comes first.
 * The canvas setting `persistent` selects the picture that is drawn or cleared, so functions that
 * change it save it and put it back. Draw_Model_Grid works in the transient picture while
 * Editor_State is 0 and in the persistent one otherwise, which is why a resize repaints the grid
 * only in state 0.
 */
#include "display/worksheet/redraw.h"

#include "core/display/status_line.h"
#include "core/display/value_range.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/mesh_lines.h"
#include "display/worksheet/status_bar.h"
#include "display/worksheet/zone_drawing.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/ui.h"

#include <cmath>
#include <string>

namespace qx::display {

namespace {

using core::state;

constexpr int kPointerCross = 2;
constexpr int kSetValueButton = 4;
constexpr int kStatusRow = 0;

// The marker of a point at local or real-world (x, y) of the current view, and its label.
void marker(float X, float Y, float x, float y, std::int32_t color, const std::string* label) {
    auto& s = state();
    const float vs = s.View_Scale;
    // The window is half open: with Clip_X1 = 0 and Clip_X2 = 100, a point at x = 0 is skipped and
    // one at x = 100 is drawn. Only the centre is tested, so a marker just outside is dropped
    // whole, label included.
    if (!(s.Clip_X1 < x && x <= s.Clip_X2 && s.Clip_Y1 < y && y <= s.Clip_Y2)) return;
    const std::int16_t to_file = s.Plot_Output_Type;
    // View_Scale is view units per pixel, so multiplying by it keeps the marker's screen size the
    // same at different zooms: at 2.5 units per pixel the circle gets 4 * 2.5 = 10 units.
    Plot_Circle(1, x, y, 4 * vs, to_file, color);
    Plot_Line(x, y + 7 * vs, x, y - 8 * vs, color, to_file, -1);
    Plot_Line(x + 7 * vs, y, x - 8 * vs, y, color, to_file, -1);
    if (label) {
        // The label at (X + 8, Y - 16) pixels in real-world coordinates, turned with the grid in the
        // local view.
        const bool local = local_view_shown();
        Set_Text_Style(1, local ? s.Grid_Angle : 0, 0, 1);
        Plot_Vector_Text(*label, X + 8 * vs, Y - 16 * vs, 10 * vs, local ? -1 : 0, color, to_file, -1);
    }
}

// Both coordinate pairs are passed on, because marker clips and draws the symbol at (x, y) of the
// shown view but places the label from the real-world (X, Y). In the real-world view the pairs are
// equal.
void point_at(float X, float Y, std::int32_t color, const std::string* label) {
    float x = X, y = Y;
    if (local_view_shown()) World_To_Local(X, Y, x, y);
    marker(X, Y, x, y, color, label);
}

// At most 10000 points are drawn, whatever Digitize_Count says; Draw_Point_Marker drops those of
// other layers.
void draw_digitized_points(std::int16_t transient) {
    auto& s = state();
    if (s.Plot_Output_Type) Select_Plot_Color(s.Color_Digi_Points);
    for (int i = 1; i <= s.Digitize_Count && i <= 10000; ++i)
        Draw_Point_Marker(s.Digitize_X(i), s.Digitize_Y(i), s.Digitize_Z(i), s.Digitize_Layer(i),
                          s.Color_Digi_Points, -1, transient);
}

// The status line while the grid is drawn: fields 0 to 3 hidden, field 4 with the text, the meter.
void show_progress(int maximum) {
    // Field 4 has the same left edge as field 0 (see Update_Status_Bar), so fields 0 to 3 are
    // hidden before it is shown; otherwise the texts would overlap.
    auto& h = hooks();
    ErrorScope err{"qxwin", "Draw_Model_Grid", Trap::Quiet};
    err.step([&] { ui().progress(0, maximum); });
    err.step([&] {
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, false);
        h.set_status_label_text(kStatusRow, 4, "Drawing model grid; Please Wait");
        h.set_status_label_visible(kStatusRow, 4, true);
    });
    err.step([&] { h.repaint_status_bar(); });
}

void end_progress() {
    auto& h = hooks();
    ErrorScope err{"qxwin", "Draw_Model_Grid", Trap::Quiet};
    err.step([&] {
        for (int i = 0; i < 4; ++i)
            h.set_status_label_visible(kStatusRow, i, true);
        h.set_status_label_visible(kStatusRow, 4, false);
    });
    err.step([&] { ui().progress(-1, 100); });
    err.step([&] { h.repaint_status_bar(); });
}

} // namespace

// clear() acts on the picture chosen by the persistent setting, so that is switched for this one
// call. The cursor is marked as not shown, which lets CSForm1_Event10 draw it again.
void Clear_Worksheet_Transient() {
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    w.settings.persistent = false;
    w.clear();
    state().Cell_Cursor_Shown = 0;
    w.settings.persistent = saved;
}

void Clear_Worksheet_Persistent() {
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    w.settings.persistent = true;
    w.clear();
    state().Cell_Cursor_Shown = 0;
    w.settings.persistent = saved;
}

void Redraw_Worksheet(std::int16_t ResetView) {
    auto& s = state();
    auto& h = hooks();
    ErrorScope err{"qxwin", "Redraw_Worksheet", Trap::Quiet};
    s.Trace_Shown = 0;
    if (ResetView) {
        s.Redraw_Mode = 0;
        err.step([&] {
            if (local_view_shown()) {
                s.View_X1 = 0;
                s.View_Y1 = 0;
                s.View_X2 = s.View_Width = s.Column_Edge_X(s.Model_Header.NCOL);
                s.View_Y2 = s.View_Height = s.Row_Edge_Y(s.Model_Header.NROW);
            }
        });
        err.step([&] {
            if (world_view_shown()) {
                const auto& m = s.Model_Header;
                // The real-world view keeps its larger y in View_Y1: Sheet_Y1 = 0 and Sheet_Y2 =
                // 500 give View_Y1 = 500, View_Y2 = 0 and a height of 500. The local view runs the
                // other way, from 0 to the last row edge.
                s.View_X1 = m.Sheet_X1;
                s.View_Y1 = m.Sheet_Y2;
                s.View_X2 = m.Sheet_X2;
                s.View_Y2 = m.Sheet_Y1;
                s.View_Width = m.Sheet_X2 - m.Sheet_X1;
                s.View_Height = m.Sheet_Y2 - m.Sheet_Y1;
            }
        });
    }
    err.step([&] { Update_Status_Bar(); });
    if (s.Editor_State != 0) {
        // In this branch Draw_Model_Grid clears the persistent picture itself unless
        // Contour_Display is set, so the DXF map has to follow it. In state 0 the grid clears only
        // the transient picture, so the persistent one is cleared explicitly and the maps can go
        // first.
        err.step([&] { Show_Base_Map(); });
        err.step([&] { Draw_Contours(-1); });
        err.step([&] { Draw_Model_Grid(s.Current_Layer, -1, -1); });
        err.step([&] { Draw_DXF_Map(); });
    } else {
        err.step([&] { h.set_worksheet_visible(true); });
        err.step([&] { Clear_Worksheet_Persistent(); });
        err.step([&] { Show_Base_Map(); });
        err.step([&] { Draw_DXF_Map(); });
        err.step([&] { Draw_Model_Grid(s.Current_Layer, -1, -1); });
    }
    s.Cell_Cursor_Shown = 0;
    err.step([&] { Move_Cell_Cursor(s.Current_Column, s.Current_Row); });
    err.step([&] { Draw_Zones(); });
    err.step([&] { core::Status_Cell_Value_Text(); });
    err.step([&] { ui().set_busy(false); });
}

void Draw_Model_Grid(std::int16_t, std::int16_t ResetTrace, std::int16_t ClearFirst) {
    auto& s = state();
    auto& h = hooks();
    if (s.Model_Path_Name.empty()) return;
    if (h.window_state() == 1) return;
    if (ResetTrace) s.Trace_Shown = 0;
    s.Cell_Cursor_Shown = 0;
    ErrorScope err{"qxwin", "Draw_Model_Grid", Trap::Quiet};
    err.step([&] { ui().set_busy(true); });
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    const bool mesh_editing = s.Editor_State == 0;
    if (mesh_editing) {
        Clear_Worksheet_Transient();
        w.settings.persistent = false;
    } else {
        w.settings.persistent = true;
    }
    // Contours drawn before the grid would be lost here, so outside mesh editing ClearFirst has no
    // effect while Contour_Display is set.
    if (ClearFirst && (mesh_editing || !s.Contour_Display)) {
        w.clear();
        s.Cell_Cursor_Shown = 0;
    }
    err.step([&] { h.set_worksheet_visible(true); });
    err.step([&] { core::Update_Zoom_Window(); });

    // Mesh editing has exactly 3 layers. The other branch has 16, so the test in `layer` holds the
    // meter at 15 during the last one.
    const int maximum = mesh_editing ? 3 : 15;
    int value = 0;
    show_progress(maximum);
    // One layer, then one step of the meter (never beyond its maximum).
    auto layer = [&](auto&& f) {
        err.step(f);
        if (value < maximum) err.step([&] { ui().progress(++value, maximum); });
    };

    if (mesh_editing) {
        // The two flags have opposite senses: 0 makes the bores transient, while -1 makes the
        // digitized points transient.
        layer([&] { Draw_Bores(0); });
        layer([&] {
            if (s.Show_Digi_Points) draw_digitized_points(-1);
        });
        layer([&] { Draw_Mesh_Lines(); });
    } else {
        layer([&] { Draw_Mesh_Lines(); });
        layer([&] { Draw_Inactive_Cells(s.Color_Inactive_Cell); });
        layer([&] { Draw_Fixed_Head_Cells(s.Color_FixedHead_Cell); });
        layer([&] { Draw_Fixed_Temperature_Cells(s.Color_River); });
        layer([&] { Draw_Fixed_Concentration_Cells(s.Color_FixedConc_Cell); });
        for (std::int16_t d : {12, 21, 11, 14, 25})
            layer([&] { Draw_Package_Layer(d); });
        layer([&] { Draw_Barrier_Layer(s.Color_Horizontal_Flow_Barriers); });
        for (std::int16_t d : {85, 54, 76})
            layer([&] { Draw_Package_Layer(d); });
        // Bores and points follow the cell layers so that cell fills do not cover them.
        layer([&] { Draw_Bores(-1); });
        layer([&] {
            if (s.Show_Digi_Points) draw_digitized_points(0);
        });
    }

    end_progress();
    err.step([&] { ui().set_busy(false); });
    w.settings.persistent = saved;
    if (s.Mesh_Edit_Flag) err.step([&] { h.set_worksheet_pointer(kPointerCross); });
    err.step([&] { h.set_worksheet_focus(); });
}

// A nonzero Transient switches the persistent picture off for this marker; zero keeps the caller's
// setting, unlike Draw_Bores, which sets it either way.
void Draw_Point_Marker(float X, float Y, float Value, std::int16_t Layer, std::int32_t Color,
                       std::int16_t WithLabel, std::int16_t Transient) {
    auto& s = state();
    if (Layer != s.Current_Layer) return;
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    if (Transient) w.settings.persistent = false;
    ErrorScope err{"qxwin", "Draw_Point_Marker", Trap::Quiet};
    err.step([&] {
        const std::string label = short_text(Value);
        point_at(X, Y, Color, WithLabel ? &label : nullptr);
    });
    w.settings.persistent = saved;
}

void Draw_Bores(std::int16_t Persistent) {
    auto& s = state();
    if (!s.Show_Bores) return;
    Canvas& w = worksheet();
    const bool saved = w.settings.persistent;
    w.settings.persistent = Persistent != 0;
    ErrorScope err{"qxwin", "Draw_Bores", Trap::Quiet};
    if (s.Plot_Output_Type) err.step([&] { Select_Plot_Color(s.Color_Bores); });
    for (int i = 1; i <= 1000; ++i) {
        err.step([&] {
            const core::Bore_Record& b = s.Observation_Bores(i);
            if (!b.active || b.layer != s.Current_Layer) return;
            std::string name = b.name.str();
            // Trailing blanks are cut from the name; one made only of blanks ends as an empty
            // label, and the marker is still drawn.
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            point_at(b.x, b.y, s.Color_Bores, &name);
        });
    }
    w.settings.persistent = saved;
}

// The direction is first found in the range 0 to 360 degrees, then folded into -90 to 90. A line
// of no length takes the dx == 0 branch with dy not above 0 and so yields -90.
void Get_Line_Angle(float X1, float Y1, float X2, float Y2, float& AngleDeg, float& AngleRad) {
    const float pi = 4.0f * std::atan(1.0f);
    const float dx = X2 - X1, dy = Y2 - Y1;
    float rad = 0;
    if (dx == 0)
        rad = dy > 0 ? pi / 2 : 3 * pi / 2;
    else if (dx < 0)
        rad = std::atan(dy / dx) + pi;
    else
        rad = std::atan(dy / dx) + (dy < 0 ? 2 * pi : 0.0f);
    // Rounding down to hundredths happens before the folding, so a direction of 359.996 becomes
    // 359.99 and then about -0.01.
    float deg = std::floor(rad / pi * 18000) / 100;
    // Lines pointing left snap to the nearer vertical: (-1, 1) gives 135 and becomes 90, while
    // (-1, -1) gives 225, becomes 270 and then -90. The 270 step must precede the subtraction.
    if (deg > 90 && deg <= 180) deg = 90;
    if (deg > 180 && deg <= 270) deg = 270;
    if (deg >= 270) deg -= 360;
    AngleDeg = deg;
    // Taken from the folded, rounded degrees, so both results describe the same angle.
    AngleRad = deg / 180 * pi;
}

void CSForm1_Event10() {
    auto& s = state();
    auto& h = hooks();
    ErrorScope err{"qxwin", "CSForm1_Event10", Trap::Quiet};
    s.Resize_Pending = -1;
    err.step([&] { Clear_Worksheet_Transient(); });
    if (s.Editor_State == 0) err.step([&] { Draw_Model_Grid(s.Current_Layer, -1, -1); });
    err.step([&] { Draw_Zones(); });
    err.step([&] {
        // The clear above zeroed Cell_Cursor_Shown, so the cursor returns here unless a step in
        // between has already shown it.
        if (h.toolbar_button_value(kSetValueButton) == 1 && !s.Cell_Cursor_Shown) {
            Draw_Cell_Cursor(6, 2, 0);
            s.Cell_Cursor_Shown = -1;
        }
    });
}

} // namespace qx::display
