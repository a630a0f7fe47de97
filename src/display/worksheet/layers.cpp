#include "display/worksheet/layers.h"

#include "display/device/plot_device.h"

#include <cstdlib>

namespace qx::display {

void Draw_Inactive_Cells(std::int32_t) {
    worksheet().mark("Draw_Inactive_Cells");
}
void Draw_Fixed_Head_Cells(std::int32_t) {
    worksheet().mark("Draw_Fixed_Head_Cells");
}
void Draw_Fixed_Temperature_Cells(std::int32_t) {
    worksheet().mark("Draw_Fixed_Temperature_Cells");
}
void Draw_Fixed_Concentration_Cells(std::int32_t) {
    worksheet().mark("Draw_Fixed_Concentration_Cells");
}
void Draw_Package_Layer(std::int16_t Dataset) {
    static const char* names[] = {"Draw_Package_Layer 11", "Draw_Package_Layer 12", "Draw_Package_Layer 14",
                                  "Draw_Package_Layer 21", "Draw_Package_Layer 25", "Draw_Package_Layer 54",
                                  "Draw_Package_Layer 76", "Draw_Package_Layer 85"};
    for (const char* n : names)
        if (std::atoi(n + 19) == Dataset) worksheet().mark(n);
}
void Draw_Barrier_Layer(std::int32_t) {
    worksheet().mark("Draw_Barrier_Layer");
}

void Draw_Cell_Cursor(std::int16_t, std::int16_t, std::int16_t) {
    worksheet().mark("Draw_Cell_Cursor");
}
void Move_Cell_Cursor(std::int16_t, std::int16_t) {
    worksheet().mark("Move_Cell_Cursor");
}

void Draw_Contours(std::int16_t) {
    worksheet().mark("Draw_Contours");
}
void Show_Base_Map() {
    worksheet().mark("Show_Base_Map");
}
void Draw_DXF_Map() {
    worksheet().mark("Draw_DXF_Map");
}

} // namespace qx::display
