#include "mainwin/worksheet_stand_ins.h"

namespace qx::mainwin {

void Redraw_Worksheet(std::int16_t) {}
void Move_Cell_Cursor(std::int16_t, std::int16_t) {}
void Draw_Cell_Cursor(std::int16_t, std::int16_t, std::int16_t) {}
void Clear_Worksheet_Transient() {}
void Draw_Model_Grid(std::int16_t, std::int16_t, std::int16_t) {}
void Draw_Zones() {}
void Update_Status_Bar() {}
void Show_Cell_Values() {}

} // namespace qx::mainwin
