/*
 * Searches and shrinks the digitized point table in the shared state, whose slots run from 1 to
 * Digitize_Count. An index from the search can go straight to the deletion, which raises 9 for the
 * 0 that a miss gives. Deletion moves the last point, so indices found earlier may no longer fit.
 */
#include "display/worksheet/digitized_points.h"

#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <cmath>

namespace qx::display {

using core::state;

void Find_Digitized_Point(float X, float Y, std::int16_t& Found, std::int16_t& Index) {
    auto& s = state();
    // In world units: at View_Scale 2.5 the reach is 10, and a point offset by (6, 8), exactly 10
    // away, is missed because the test is strict.
    const float tolerance = 4 * s.View_Scale;
    Found = 0;
    Index = 0;
    for (int i = 1; i <= s.Digitize_Count; ++i) {
        if (s.Digitize_Layer(i) != s.Current_Layer) continue;
        const float dx = X - s.Digitize_X(i), dy = Y - s.Digitize_Y(i);
        if (std::sqrt(dx * dx + dy * dy) < tolerance) {
            Found = -1;
            Index = static_cast<std::int16_t>(i);
            return;
        }
    }
}

void Delete_Digitized_Point(std::int16_t Index) {
    auto& s = state();
    if (Index < 1 || Index > s.Digitize_Count) raise(9);
    const bool local = local_view_shown();
    Set_Text_Style(1, local ? s.Grid_Angle : 0, 0, 1);
    // Copied before the last point overwrites the slot, since the erasing below still needs them.
    const float X = s.Digitize_X(Index), Y = s.Digitize_Y(Index), value = s.Digitize_Z(Index);
    const int last = s.Digitize_Count;
    s.Digitize_X(Index) = s.Digitize_X(last);
    s.Digitize_Y(Index) = s.Digitize_Y(last);
    s.Digitize_Z(Index) = s.Digitize_Z(last);
    s.Digitize_Layer(Index) = s.Digitize_Layer(last);
    s.Digitize_Count = static_cast<std::int16_t>(last - 1);

    Canvas& w = worksheet();
    const std::int32_t color = w.settings.back_color;
    const bool saved = w.settings.persistent;
    w.settings.persistent = true;
    float x = X, y = Y;
    if (local) World_To_Local(X, Y, x, y);
    const float vs = s.View_Scale;
    if (s.Clip_X1 < x && x <= s.Clip_X2 && s.Clip_Y1 < y && y <= s.Clip_Y2) {
        Plot_Circle(1, x, y, 4 * vs, 0, color);
        Plot_Line(x, y + 7 * vs, x, y - 8 * vs, color, 0, -1);
        Plot_Line(x + 7 * vs, y, x - 8 * vs, y, color, 0, -1);
        Plot_Vector_Text(short_text(value), X + 8 * vs, Y - 16 * vs, 10 * vs, local ? -1 : 0, color, 0, -1);
    }
    w.settings.persistent = saved;
    w.refresh();
    // The slot it named may now hold another point or lie past the count.
    s.Digitize_Index = 0;
}

} // namespace qx::display
