/*
 * Draws drag shapes on the worksheet in invert mode with persistent off, then puts the changed
 * draw settings back. The outline function keeps no record of what it drew, so removing an outline
 * takes a second call with the same arguments. The rubber band keeps its last corner in the
 * caller's Box, which ties each call to the one before.
 */
#include "display/worksheet/drag_feedback.h"

#include "core/state/state.h"
#include "display/device/plot_device.h"

#include <cmath>

namespace qx::display {

namespace {
constexpr int kInvert = 6;
constexpr int kDashed = 1;
constexpr int kTransparent = 1;
constexpr std::int32_t kBlue = 0xFF0000;     // RGB(0, 0, 255)
constexpr std::int32_t kDarkBlue = 0x800000; // basic colour 1
} // namespace

void Draw_Grid_Outline_Feedback(float X0, float Y0, float X1, float Y1, float Angle) {
    auto& s = core::state();
    Canvas& w = worksheet();
    const int mode = w.settings.draw_mode, style = w.settings.draw_style;
    w.settings.draw_mode = kInvert;
    w.settings.draw_style = kDashed;
    w.settings.persistent = false;
    const float c = std::cos(Angle), sn = std::sin(Angle);
    const float dx = X1 - X0, dy = Y1 - Y0;
    // The last edges, measured from the grid origin, give the full width and height.
    const float gw = s.Column_Edge_X(s.Model_Header.NCOL), gh = s.Row_Edge_Y(s.Model_Header.NROW);
    const float cx[4] = {s.Grid_Left, s.Grid_Left + gw, s.Grid_Left + gw, s.Grid_Left};
    const float cy[4] = {s.Grid_Top, s.Grid_Top, s.Grid_Top - gh, s.Grid_Top - gh};
    float x[4], y[4];
    for (int i = 0; i < 4; ++i) {
        // Turned about the unshifted origin first; the drag offset is added afterwards, so it is
        // not rotated.
        Rotate_Point(c, sn, s.Grid_Left, s.Grid_Top, cx[i], cy[i], x[i], y[i]);
        x[i] += dx;
        y[i] += dy;
    }
    // The modulo closes the outline: side 3 runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        Plot_Line(x[i], y[i], x[(i + 1) % 4], y[(i + 1) % 4], s.Color_Mesh, 0, -1);
    w.settings.persistent = true;
    w.settings.draw_mode = mode;
    w.settings.draw_style = style;
}

void Draw_Rubber_Band(float Box[4], float NewX, float NewY, bool DrawNew) {
    Canvas& w = worksheet();
    const Canvas::Settings saved = w.settings;
    w.settings.draw_mode = kInvert;
    w.settings.fill_style = kTransparent;
    w.settings.fill_color = w.settings.back_color;
    w.settings.draw_style = kDashed;
    w.settings.persistent = false;
    // Box must still hold the corners last drawn, or this inverts a box that was not there.
    w.box(Box[0], Box[1], Box[2], Box[3], kBlue, false);
    if (DrawNew) w.box(Box[0], Box[1], NewX, NewY, kDarkBlue, false);
    w.settings.fill_style = saved.fill_style;
    w.settings.fill_color = saved.fill_color;
    w.settings.draw_mode = saved.draw_mode;
    w.settings.draw_style = saved.draw_style;
    // Left on whatever it was before the call, unlike the settings restored above.
    w.settings.persistent = true;
    Box[2] = NewX;
    Box[3] = NewY;
}

} // namespace qx::display
