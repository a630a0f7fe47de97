/*
 * Redraws the worksheet according to how the maps dialog ended: a cancel clears only the transient
 * drawing, otherwise the persistent drawing is rebuilt layer by layer. Zones, focus and cell
 * cursor are restored on either path.
 */
#include "mainwin/maps_command.h"

#include "core/state/state.h"
#include "display/maps/qt/maps_dialog.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "platform/ui.h"

namespace qx::mainwin {

void options_maps_Click() {
    auto& s = core::state();
    // While the layer box holds changed text, the command only beeps.
    if (s.Layer_Text_Changed) {
        ui().beep();
        return;
    }
    kdwin& w = main_window();
    w.Before_Modal_Dialog(); // erases the cell cursor
    display::Show_Maps_Dialog();
    if (s.Maps_Dialog_Cancelled) {
        display::Clear_Worksheet_Transient();
        if (s.Editor_State == 0) display::Draw_Model_Grid(s.Current_Layer, -1, -1);
    } else if (s.Editor_State == 0) {
        display::Clear_Worksheet_Persistent();
        display::Show_Base_Map();
        display::Draw_DXF_Map();
        display::Draw_Model_Grid(s.Current_Layer, -1, -1);
    } else {
        display::Clear_Worksheet_Persistent();
        display::Show_Base_Map();
        display::Draw_Contours(-1);
        display::Draw_Model_Grid(s.Current_Layer, -1, -1);
        display::Draw_DXF_Map();
    }
    Draw_Zones();
    if (w.model_worksheet()) w.model_worksheet()->setFocus();
    // Before_Modal_Dialog erased the cursor; it returns only while button 4 is pressed, and the
    // flag prevents drawing it twice.
    if (w.button_value(4) == 1 && !s.Cell_Cursor_Shown) {
        display::Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void Connect_Maps_Command(kdwin& window) {
    window.set_click("options_maps", [] { options_maps_Click(); });
}

} // namespace qx::mainwin
