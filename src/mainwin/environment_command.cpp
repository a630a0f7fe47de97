/*
 * Shows the environment options dialog and then brings the worksheet drawing up to date. The cell
 * cursor is erased before the dialog, so the last step may have to draw it again. In between, the
 * editor state and the dialog's outcome select one of four redraws.
 */
#include "mainwin/environment_command.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/contours/qt/environment_options.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/zone_drawing.h"
#include "mainwin/kdwin.h"
#include "mainwin/worksheet.h"
#include "platform/ui.h"

namespace qx::mainwin {

void options_environment_Click() {
    auto& s = core::state();
    // A changed layer text blocks the dialog with nothing but a beep.
    if (s.Layer_Text_Changed) {
        ui().beep();
        return;
    }
    kdwin& w = main_window();
    w.Before_Modal_Dialog(); // erases the cell cursor
    const bool confirmed = display::Show_Environment_Options();
    if (s.Editor_State == 0) {
        if (!confirmed) {
            display::Clear_Worksheet_Transient();
            display::Draw_Model_Grid(s.Current_Layer, -1, -1);
        } else {
            display::Clear_Worksheet_Persistent();
            display::Redraw_Worksheet(-1);
        }
    } else if (!confirmed) {
        display::Clear_Worksheet_Transient();
        display::Draw_Zones();
        // There may be no worksheet widget, so the pointer is tested before it gets the focus.
        if (w.model_worksheet()) w.model_worksheet()->setFocus();
    } else {
        display::Redraw_Worksheet(s.Redraw_Mode);
    }
    // The cursor returns only with button 4 on, button 9 off and no cursor marked as shown.
    if (w.button_value(4) == 1 && w.button_value(9) == 0 && s.Cell_Cursor_Shown != -1) {
        display::Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void Connect_Environment_Command(kdwin& window) {
    window.set_click("options_environment", [] { options_environment_Click(); });
}

} // namespace qx::mainwin
