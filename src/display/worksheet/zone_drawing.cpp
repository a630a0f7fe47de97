/*
 * Draws polygon zones over the worksheet, one edge and one node marker at a time. Draw_Zones
 * decides whether anything is shown, which zones and in what colours; Draw_Zone walks the nodes of
 * one zone, and the edge and node routines convert points to the shown view, clip them and plot.
 * Zones and nodes count from 1. Routines that change the worksheet's canvas settings hold a
 * DrawingState, whose destructor puts them back.
 */
#include "display/worksheet/zone_drawing.h"

#include "core/display/clip_line.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "display/device/plot_device.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace qx::display {

namespace {

core::State& st() {
    return core::state();
}

// Whether the main window with its worksheet is loaded (unfilled: no worksheet).
bool worksheet_loaded() {
    const Hooks& h = hooks();
    return h.worksheet_loaded && h.worksheet_loaded();
}

// A node in the coordinates of the shown view.
void view_point(float xw, float yw, float& x, float& y) {
    x = xw;
    y = yw;
    if (local_view_shown()) World_To_Local(xw, yw, x, y);
}

// Runs a drawing step; a failure in it is ignored and the next step runs.
template <class F> void quietly(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

} // namespace

// Without a worksheet canvas_ is null and saved_ keeps its defaults, so callers must test canvas()
// before drawing.
DrawingState::DrawingState() : canvas_(worksheet_loaded() ? &worksheet() : nullptr) {
    if (canvas_) saved_ = canvas_->settings;
}

DrawingState::~DrawingState() {
    if (canvas_) {
        // Only these three settings come back. Scopes may nest: an inner one returns to what the
        // outer had set.
        canvas_->settings.persistent = saved_.persistent;
        canvas_->settings.draw_mode = saved_.draw_mode;
        canvas_->settings.fill_color = saved_.fill_color;
    }
}

void redraw_zone(std::int16_t z, std::int32_t fill, std::int32_t line) {
    if (z >= 1 && z <= st().Zone_Count) Draw_Zone(z, fill, line);
}

void Draw_Zone_Outline(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t Color) {
    auto& s = st();
    DrawingState keep;
    if (!keep.canvas()) return;
    keep.canvas()->settings.persistent = false;
    if (s.Plot_Output_Type) quietly([&] { Select_Plot_Color(Color); });
    quietly([&] {
        const core::Zone_Record& z = s.Zone_Table(ZoneNo);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        view_point(z.Node_X(NodeNo), z.Node_Y(NodeNo), x1, y1);
        // Edge n joins node n to node n + 1, so with 4 nodes edge 4 reads entry 5, and the outline
        // closes only if that entry repeats node 1.
        view_point(z.Node_X(NodeNo + 1), z.Node_Y(NodeNo + 1), x2, y2);
        std::int16_t visible = 0;
        core::Clip_Line(visible, x1, y1, x2, y2, s.Clip_X1, s.Clip_Y1, s.Clip_X2, s.Clip_Y2);
        if (visible) Plot_Line(x1, y1, x2, y2, Color, s.Plot_Output_Type ? -1 : 0, -1);
    });
}

void Draw_Zone_Node(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t FillColor,
                    std::int32_t LineColor) {
    auto& s = st();
    DrawingState keep;
    Canvas* c = keep.canvas();
    if (!c) return;
    c->settings.persistent = false;
    quietly([&] {
        const core::Zone_Record& z = s.Zone_Table(ZoneNo);
        float x = 0, y = 0;
        view_point(z.Node_X(NodeNo), z.Node_Y(NodeNo), x, y);
        // The centre alone decides: a marker centred on the clip border is plotted, one just
        // outside is not.
        if (x < s.Clip_X1 || x > s.Clip_X2 || y < s.Clip_Y1 || y > s.Clip_Y2) return;
        const std::int16_t to_file = s.Plot_Output_Type ? -1 : 0;
        c->settings.fill_color = FillColor;
        Plot_Circle(0, x, y, 5 * s.View_Scale, to_file, LineColor);
        // The small dot must follow the larger disc, which would cover it; at View_Scale 2 the
        // sizes are 10 and 4.
        c->settings.fill_color = LineColor;
        Plot_Circle(0, x, y, 2 * s.View_Scale, to_file, LineColor);
    });
}

void Draw_Zone(std::int16_t ZoneNo, std::int32_t FillColor, std::int32_t LineColor) {
    const core::Zone_Record& z = st().Zone_Table(ZoneNo);
    for (std::int16_t n = 1; n <= z.Node_Count && n <= 40; ++n) {
        Draw_Zone_Outline(ZoneNo, n, LineColor);
        Draw_Zone_Node(ZoneNo, n, FillColor, LineColor);
    }
}

void Draw_Zones() {
    auto& s = st();
    if (!worksheet_loaded() || hooks().window_state() == 1 || !s.Edit_Integer_Values) return;
    if (s.Editor_State == 1 && std::abs(s.Show_Zones) != 1) return;
    DrawingState keep;
    if (!keep.canvas()) return;
    keep.canvas()->settings.persistent = false;
    const std::int16_t count = std::min<std::int16_t>(s.Zone_Count, 20);
    if (s.Zone_Digitizing && count > 0) {
        for (std::int16_t z = 1; z < count; ++z)
            Draw_Zone(z, kZoneWhite, kZoneBlack);
        Draw_Zone(count, kZoneWhite, kZoneRed);
    } else {
        for (std::int16_t z = 1; z <= count; ++z)
            Draw_Zone(z, kZoneWhite, kZoneBlack);
        // Drawn a second time so that blue lies over the black; a Current_Zone of 0 fails the
        // range test and draws nothing.
        redraw_zone(s.Current_Zone, kZoneWhite, kZoneBlue);
    }
}

} // namespace qx::display
