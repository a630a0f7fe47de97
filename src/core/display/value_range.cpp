/*
 * Finds the extreme values of one slice of the worksheet's layer array and takes over the visible
 * window as clip rectangle, both on the shared state, with the hooks telling which menu item or
 * toolbar button is active.
 */
#include "core/display/value_range.h"

#include "core/services/hooks.h"
#include "core/state/state.h"

#include <utility>

namespace qx::core {

namespace {
constexpr int Button_Model_Grid = 14;
constexpr int Button_Full_Extent = 15;
} // namespace

void Get_Layer_Value_Range(std::int16_t& Slice, std::int16_t& Ignore_Inactive, float& MaxVal, float& MinVal) {
    const State& s = state();
    MaxVal = -1e31f;
    MinVal = 1e31f;
    const bool masked = hooks().menu_checked("grid_ibound") && Ignore_Inactive == 1;
    for (int c = 1; c <= s.Model_Header.NCOL; ++c) {
        for (int r = 1; r <= s.Model_Header.NROW; ++r) {
            if (masked && s.Display_Array_1(c, r) == 0) continue;
            const float v = s.Layer_Data(c, r, Slice);
            // The test is !(v < 1e30f) rather than v >= 1e30f so that a NaN, which fails every
            // comparison, is left out too.
            if (!(v < 1e30f) || v == s.CINACT || v == s.HNOFLO || v == s.HDRY) continue;
            if (v > MaxVal) MaxVal = v;
            if (v < MinVal) MinVal = v;
        }
    }
}

void Update_Zoom_Window() {
    State& s = state();
    auto copy_view = [&s] {
        s.Clip_X1 = s.View_X1;
        s.Clip_Y1 = s.View_Y1;
        s.Clip_X2 = s.View_X2;
        s.Clip_Y2 = s.View_Y2;
    };
    if (hooks().toolbar_button_pressed(Button_Model_Grid)) copy_view();
    if (hooks().toolbar_button_pressed(Button_Full_Extent)) {
        copy_view();
        // An X axis running from 500 down to 100 becomes 100 to 500 here; with both buttons
        // pressed, this ordered copy is the one that stays.
        if (s.Clip_X1 > s.Clip_X2) std::swap(s.Clip_X1, s.Clip_X2);
        if (s.Clip_Y1 > s.Clip_Y2) std::swap(s.Clip_Y1, s.Clip_Y2);
    }
}

} // namespace qx::core
