#include "display/worksheet/cell_fill.h"

#include "core/state/state.h"
#include "display/device/plot_device.h"

namespace qx::display {

void fill_world_rectangle(float x1, float y1, float x2, float y2, std::int32_t color) {
    float xs[5] = {}, ys[5] = {};
    const float lx[4] = {x1, x2, x2, x1}, ly[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i)
        Local_To_World(lx[i], ly[i], xs[i + 1], ys[i + 1]);
    Fill_Polygon_Screen(xs, ys, color);
}

CellFill::CellFill() : local_(local_view_shown()), world_(world_view_shown()) {}

void CellFill::operator()(int col, int row, std::int32_t color) const {
    auto& s = core::state();
    float x1 = s.Column_Edge_X(col - 1), y1 = s.Row_Edge_Y(row - 1);
    float x2 = s.Column_Edge_X(col), y2 = s.Row_Edge_Y(row);
    if (world_) fill_world_rectangle(x1, y1, x2, y2, color);
    if (local_) {
        std::int16_t visible = 0;
        Clip_Rectangle(visible, x1, y1, x2, y2, s.Clip_X1, s.Clip_Y1, s.Clip_X2, s.Clip_Y2);
        if (visible) Plot_Solid(x1, y1, x2, y2, color);
    }
}

} // namespace qx::display
