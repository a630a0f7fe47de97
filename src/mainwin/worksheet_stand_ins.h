#pragma once
// Worksheet drawing procedures the main window calls: the worksheet display's, and the zone
// editor (its painter is display/worksheet/zone_drawing.h).

#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/status_bar.h"
#include "mainwin/zone_editor.h"

namespace qx::mainwin {

using display::Clear_Worksheet_Transient;
using display::Draw_Cell_Cursor;
using display::Draw_Model_Grid;
using display::Move_Cell_Cursor;
using display::Redraw_Worksheet;
using display::Show_Cell_Values;
using display::Update_Status_Bar;

} // namespace qx::mainwin
