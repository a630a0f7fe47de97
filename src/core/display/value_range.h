#pragma once
// The value range of one slice of the worksheet's layer array, and the clip rectangle taken from
// the visible window.

#include <cstdint>

namespace qx::core {

// The largest and smallest valid value of slice `Slice` of Layer_Data over columns and rows from 1:
// values of 1E+30 and above and the no-data markers (CINACT, HNOFLO, HDRY) are left out, and cells
// of boundary code 0 too when the flow boundaries are defined and Ignore_Inactive is 1. Without a
// valid value MaxVal stays -1E+31 and MinVal 1E+31.
void Get_Layer_Value_Range(std::int16_t& Slice, std::int16_t& Ignore_Inactive, float& MaxVal, float& MinVal);

// Copies the visible window into the clip rectangle for the pressed display mode (in real-world
// coordinates ordered so that Clip_X1 <= Clip_X2 and Clip_Y1 <= Clip_Y2).
void Update_Zoom_Window();

} // namespace qx::core
