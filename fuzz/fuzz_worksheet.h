#pragma once
// The worksheet that the map and zone drawing passes draw on, for the fuzz targets that reach
// them: a surface that draws nothing, the view buttons and status line of a main window that is
// not there, a grid and a view chosen by one byte of the input, the colour palette and the stroke
// font of the program folder.

#include "core/state/display_state.h"

#include <cstdint>
#include <string>

namespace qx::fuzz {

// Called after begin_input(), for an open model at `model_path`. `choice` picks the view (bit 0:
// the local view, else the real world), the grid's angle (bits 1 and 2) and the scale factor (bits
// 3 to 5) and shift (bits 6 and 7) that `overlay` gets. The worksheet shows a 10 x 10 grid of 100 m
// cells with its upper-left corner at (1000, 2000).
void begin_worksheet(const std::string& model_path, std::uint8_t choice, core::Map_Overlay& overlay);

} // namespace qx::fuzz
