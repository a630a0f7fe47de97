#pragma once
// Layers of the worksheet that later work fills in: the dataset painters, the cell cursor, the
// contours, the raster base map and the map overlays. Each names itself to the drawing surface, so
// the order of a redraw can be seen, and draws nothing yet.

#include <cstdint>

namespace qx::display {

void Draw_Inactive_Cells(std::int32_t Color);
void Draw_Fixed_Head_Cells(std::int32_t Color);
void Draw_Fixed_Temperature_Cells(std::int32_t Color);
void Draw_Fixed_Concentration_Cells(std::int32_t Color);
void Draw_Package_Layer(std::int16_t Dataset);
void Draw_Barrier_Layer(std::int32_t Color);

void Draw_Cell_Cursor(std::int16_t DrawMode, std::int16_t DrawWidth, std::int16_t Retain);
void Move_Cell_Cursor(std::int16_t Column, std::int16_t Row);

// The contours of the shown layer's values; Clear clears the worksheet first.
void Draw_Contours(std::int16_t Clear);
void Show_Base_Map();
// Every map overlay: the DXF maps, then the line maps.
void Draw_DXF_Map();

} // namespace qx::display
