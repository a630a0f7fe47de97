#pragma once
// Worksheet drawing procedures that the worksheet display provides. Until it lands they draw
// nothing; the main window calls them where its procedures redraw.

#include <cstdint>

namespace qx::mainwin {

void Redraw_Worksheet(std::int16_t ResetView);
void Move_Cell_Cursor(std::int16_t Column, std::int16_t Row);
void Draw_Cell_Cursor(std::int16_t DrawMode, std::int16_t LineWidth, std::int16_t Persistent);
void Clear_Worksheet_Transient();
void Draw_Model_Grid(std::int16_t Layer, std::int16_t EndTrace, std::int16_t Clear);
void Draw_Zones();
void Update_Status_Bar();
void Show_Cell_Values();

} // namespace qx::mainwin
