#pragma once
// Cutting a segment to an axis-parallel window before it is drawn.

#include <cstdint>

namespace qx::core {

// Cuts the segment (x1, y1)-(x2, y2) to the window [xmin, xmax] x [ymin, ymax] (bounds inclusive).
// Visible is -1 when a part of the segment is to be drawn, its ends then in (x1, y1) and (x2, y2);
// with Visible 0 the ends are unchanged. Segments whose ends lie within 0.01 of each other in x (or
// y) count as vertical (horizontal); other segments are cut where their line meets the window's
// edge lines within the segment.
void Clip_Line(std::int16_t& Visible, float& x1, float& y1, float& x2, float& y2, float xmin, float ymin,
               float xmax, float ymax);

} // namespace qx::core
