#pragma once
// The drawing of the polygon zones of the current layer over the worksheet (also into a plot file
// while one is written). The zone table and its geometry live in core/zones/zone_geometry.h; the
// main window's zone editor draws with these while zones are digitized and dragged.

#include "platform/canvas.h"

#include <cstdint>

namespace qx::display {

// Colours of the zone drawing (red + 256 * green + 65536 * blue).
inline constexpr std::int32_t kZoneWhite = 0xFFFFFF, kZoneBlack = 0x000000, kZoneBlue = 0xFF0000,
                              kZoneRed = 0x000080;

// All zones of the current layer (nothing while zones are not allowed, or in cell editing with the
// zone display off).
void Draw_Zones();
void Draw_Zone(std::int16_t ZoneNo, std::int32_t FillColor, std::int32_t LineColor);
void Draw_Zone_Outline(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t Color);
void Draw_Zone_Node(std::int16_t ZoneNo, std::int16_t NodeNo, std::int32_t FillColor, std::int32_t LineColor);
// Draws zone z again in the colours when it is a zone of the table.
void redraw_zone(std::int16_t z, std::int32_t fill, std::int32_t line);

// Keeps the worksheet's persistence and drawing mode, and restores them at the end of a scope. No
// canvas while the main window's worksheet is not loaded.
class DrawingState {
public:
    DrawingState();
    ~DrawingState();
    DrawingState(const DrawingState&) = delete;
    DrawingState& operator=(const DrawingState&) = delete;
    Canvas* canvas() const { return canvas_; }

private:
    Canvas* canvas_;
    Canvas::Settings saved_;
};

} // namespace qx::display
