/*
 * Derives the scale and the real-world extent of the base map picture from the two reference
 * points in the program state, and holds the working values of the maps dialog.
 */
#include "display/maps/base_map_scale.h"

#include "core/state/state.h"

#include <cmath>
#include <utility>

namespace qx::display {

using core::state;

BaseMapDialogState& base_map_dialog_state() {
    static BaseMapDialogState s;
    return s;
}

void Base_Map_Scale(BaseMap_Reference_Point& Low_Point, BaseMap_Reference_Point& High_Point, float& Scale_X,
                    float& Scale_Y, float& Map_Left, float& Map_Right, float& Map_Bottom, float& Map_Top,
                    std::int16_t& Picture_Width, std::int16_t& Picture_Height, std::int16_t& Scale_Valid) {
    auto& s = state();
    Low_Point = {s.BaseMap_Px1, s.BaseMap_Py1, s.BaseMap_X1, s.BaseMap_Y1};
    High_Point = {s.BaseMap_Px2, s.BaseMap_Py2, s.BaseMap_X2, s.BaseMap_Y2};
    auto order = [](auto& low, auto& high) {
        if (low > high) std::swap(low, high);
    };
    // Each coordinate is sorted alone, so Low_Point may mix values of both stored points.
    order(Low_Point.X, High_Point.X);
    order(Low_Point.Y, High_Point.Y);
    order(Low_Point.Px, High_Point.Px);
    order(High_Point.Py, Low_Point.Py); // the low point takes the larger row
    Scale_Valid = -1;
    const float dX = std::fabs(High_Point.X - Low_Point.X);
    if (dX != 0)
        Scale_X = static_cast<float>(std::fabs(double(High_Point.Px) - Low_Point.Px) / dX);
    else
        Scale_Valid = 0;
    const float dY = std::fabs(High_Point.Y - Low_Point.Y);
    if (dY != 0)
        Scale_Y = static_cast<float>(std::fabs(double(Low_Point.Py) - High_Point.Py) / dY);
    else
        Scale_Valid = 0;
    // Equal pixel columns or rows give a scale of 0 while Scale_Valid stays -1, so the zero test
    // is what prevents a division by 0. Example: columns 100 and 500 at x 1000 and 2000 give 0.4
    // pixels per unit, Map_Left = 1000 - 100 / 0.4 = 750 and, for a width of 800, Map_Right = 2000
    // + 300 / 0.4 = 2750.
    if (Scale_X != 0 && Scale_Y != 0 && Scale_Valid) {
        Map_Left = Low_Point.X - Low_Point.Px / Scale_X;
        Map_Right = High_Point.X + (Picture_Width - High_Point.Px) / Scale_X;
        Map_Bottom = Low_Point.Y - (Picture_Height - Low_Point.Py) / Scale_Y;
        Map_Top = High_Point.Y + High_Point.Py / Scale_Y;
    }
}

} // namespace qx::display
