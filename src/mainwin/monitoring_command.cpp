/*
 * Opens the monitoring-point dialog from either of two menu items and, for the one used inside the
 * editors, redraws the worksheet afterwards. The dialog reports back through Dialog_Cancelled in
 * the shared state, and Editor_State selects the kind of redraw: 0 is mesh-size editing, as
 * Set_Main_Mode sets it. The other command leaves the worksheet alone and needs a mesh first.
 */
#include "mainwin/monitoring_command.h"

#include "core/state/state.h"
#include "display/worksheet/redraw.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "structure/qt/observation_list.h"

namespace qx::mainwin {

void Value_Boreholes_Click() {
    auto& s = core::state();
    structure::Show_ObservationList();
    // Read straight after the dialog returns, before the drawing calls below can touch the shared
    // state.
    const bool cancelled = s.Dialog_Cancelled != 0;
    kdwin& w = main_window();
    if (s.Editor_State == 0) {
        if (cancelled) {
            Clear_Worksheet_Transient();
            Draw_Model_Grid(s.Current_Layer, -1, -1);
        } else {
            display::Clear_Worksheet_Persistent();
            Redraw_Worksheet(-1);
        }
    } else if (cancelled) {
        Clear_Worksheet_Transient();
        Draw_Zones();
        if (w.model_worksheet()) w.model_worksheet()->setFocus();
    } else {
        Redraw_Worksheet(-1);
    }
    // The cell cursor is drawn again only with button 4 pressed, button 9 released and no cursor
    // marked as shown; setting -1 afterwards keeps the next pass from drawing it twice.
    if (w.button_value(4) == 1 && w.button_value(9) != 1 && !s.Cell_Cursor_Shown) {
        Draw_Cell_Cursor(6, 2, 0);
        s.Cell_Cursor_Shown = -1;
    }
}

void estimation_observations_Click() {
    if (!Check_Mesh_Defined()) return;
    structure::Show_ObservationList();
}

void Connect_Monitoring_Commands(kdwin& window) {
    window.set_click("Value_Boreholes", [] { Value_Boreholes_Click(); });
    window.set_click("estimation_observations", [] { estimation_observations_Click(); });
}

} // namespace qx::mainwin
