#pragma once
// Zone editing on the worksheet: drawing new polygon zones with the mouse, the highlight of the zone
// under the pointer, node drags, the zone clicks and the drawing of the zones of the current layer
// (drawn by display/worksheet/zone_drawing.h). The zone table and its geometry live in
// core/zones/zone_geometry.h.

#include "display/worksheet/zone_drawing.h"

#include <cstdint>

namespace qx::mainwin {

// The zone painter and its colours (display/worksheet/zone_drawing.h).
using display::Draw_Zone;
using display::Draw_Zone_Node;
using display::Draw_Zone_Outline;
using display::Draw_Zones;
using display::kZoneBlack;
using display::kZoneBlue;
using display::kZoneRed;
using display::kZoneWhite;

// A released left button in zone mode (worksheet coordinates): starts a zone, adds a node, closes
// the zone, or beeps at a refused point.
void Digitize_Zone(float X, float Y);
// A move without a button in zone mode: the highlight of the zone under the pointer, and the
// rubber-band edge of the zone being drawn (moved to the pointer when MoveFlag).
void Track_Zone_Pointer(float X, float Y, bool MoveFlag);
// The zone branches of the worksheet's mouse ("set value" down, zone editing). Points are world
// coordinates unless named X, Y.
void Zone_Left_Press(int Shift, float xw, float yw);
void Zone_Right_Press();
void Zone_Node_Drag(float xw, float yw);
void Zone_Left_Release(float X, float Y, float xw, float yw);
// Delete in zone editing: removes the current zone.
void Delete_Current_Zone();

// Frees the pointer a zone drawing or node drag confined to the worksheet.
void release_zone_pointer();
// The zone still being drawn is dropped (as the right-click abort drops it) and the pointer freed.
void Drop_Zone_Being_Drawn();

} // namespace qx::mainwin
