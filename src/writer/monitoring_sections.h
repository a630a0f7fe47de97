#pragma once
// The monitoring points of the keyword file: PMONIX, PMONIY and PMONIZ (the cell indices of up to
// 100 points) and PMONIFR (the monitoring frequency of each period).

#include "platform/text_file.h"

namespace qx::writer {

// Locates the active monitoring points of Observation_Bores 1 to 100 in the grid, fills Monitor_X,
// Monitor_Y and Monitor_Flag (the active points closed up in their order; a point outside the grid
// keeps its slot with 0 0 0) and writes the three sections, key lines included.
void Monitoring(TextOut& out);

// The value line of PMONIFR: the monitoring frequencies of the period table of Read_Periods.
void PMONIFR(TextOut& out);

} // namespace qx::writer
