#pragma once
// Zone editing on the worksheet: drawing new polygon zones with the mouse, the highlight of the zone
// under the pointer, node drags, the zone clicks and the drawing of the zones of the current layer
// (also into a plot file while one is written). The zone table and its geometry live in
// core/zones/zone_geometry.h.

#include <cstdint>

namespace qx::mainwin {

// Colours of the zone drawing (red + 256 * green + 65536 * blue).
inline constexpr std::int32_t kZoneWhite = 0xFFFFFF, kZoneBlack = 0x000000, kZoneBlue = 0xFF0000,
                              kZoneRed = 0x000080;

// A released left button in zone mode (worksheet coordinates): starts a zone, adds a node, closes
// the zone, or beeps at a refused point.
void Digitize_Zone(float X, float Y);
// A move without a button in zone mode: the highlight of the zone under the pointer, and the
// rubber-band edge of the zone being drawn (moved to the pointer when MoveFlag).
void Track_Zone_Pointer(float X, float Y, bool MoveFlag);
// All zones of the current layer (nothing while zones are not allowed, or in cell editing with the
// zone display off).
void Draw_Zones();
void Draw_Zone(std::int16_t ZoneNo, std::int32_t FillColor, std::int32_t LineColor);
void Draw_Zone_Outline(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t Color);
void Draw_Zone_Node(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t FillColor, std::int32_t LineColor);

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
