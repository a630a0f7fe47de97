#pragma once
// Layers of the worksheet: the dataset painters (boundary classes, packages, barriers), the cell
// cursor with the cell copy and the per-cell painters; the contours, which draw nothing yet; the
// raster base map and the map overlays (display/maps/). Each layer names itself to the
// drawing surface first, so the order of a redraw can be seen.

#include <cstdint>

namespace qx::display {

// Boundary-class painters: inactive (flow code 0), fixed-head (flow code < 0), fixed-temperature
// (heat code < 0) and fixed-concentration (transport code < 0) cells, in Color, while their switch
// is on.
void Draw_Inactive_Cells(std::int32_t Color);
void Draw_Fixed_Head_Cells(std::int32_t Color);
void Draw_Fixed_Temperature_Cells(std::int32_t Color);
void Draw_Fixed_Concentration_Cells(std::int32_t Color);
// The non-zero active cells of a package dataset's current layer, in the dataset's colour.
void Draw_Package_Layer(std::int16_t Dataset);
// The horizontal flow barriers of the current layer (datasets 70 and 71, period 1).
void Draw_Barrier_Layer(std::int32_t Color);
// The barrier strip of one cell on side Side (1 left, 2 right, 3 top, 4 bottom).
void Draw_Barrier_Cell(std::int16_t Col, std::int16_t Row, std::int32_t Color, float Side);

// Outlines the current cell (in mesh-size editing its column and row) in Color_Mesh with the draw
// mode and width, into the persistent picture when Retain is not 0.
void Draw_Cell_Cursor(std::int16_t DrawMode, std::int16_t DrawWidth, std::int16_t Retain);
// Moves the cursor to (Column, Row) and, while "cell copy on/off" is down, copies the buffered
// values (or cell sizes) into the cell and repaints it.
void Move_Cell_Cursor(std::int16_t Column, std::int16_t Row);
// Per-cell painters of the current cell's new value.
void Draw_Cell_By_Sign(std::int16_t Col, std::int16_t Row);
void Draw_Cell_By_Sign_2(std::int16_t Col, std::int16_t Row);
void Draw_Cell_By_Sign_3(std::int16_t Col, std::int16_t Row);
void Draw_Well_Cell(std::int16_t Col, std::int16_t Row);
void Draw_Cell_Value_Mark(std::int16_t Col, std::int16_t Row, std::int32_t Color);

// The contours of the shown layer's values; Clear clears the worksheet first (display/contours/).
void Draw_Contours(std::int16_t Clear);
// The raster base map as the worksheet's background picture (display/maps/base_map_pictures.cpp;
// the pictures themselves in display/maps/qt/).
void Show_Base_Map();
// Every map overlay: the DXF maps, then the line maps (display/maps/dxf_map.cpp).
void Draw_DXF_Map();

} // namespace qx::display
