#pragma once
// Finding and deleting digitized points on the worksheet (the table lives in the shared state; its
// file in core/formats/digitized_points.h).

#include <cstdint>

namespace qx::display {

// The first point of the shown layer closer than 4 pixels to the real-world point (X, Y): Found -1
// and its Index; else Found 0 and Index 0.
void Find_Digitized_Point(float X, float Y, std::int16_t& Found, std::int16_t& Index);
// Removes point Index (the last point takes its slot) and paints its marker over in the
// background colour.
void Delete_Digitized_Point(std::int16_t Index);

} // namespace qx::display
