/*
 * Guards the rock-property dialogs with the conditions each one needs. Permeability and porosity
 * need a mesh and property zones, the thermal properties an open model and zones, and the heat
 * production only an open model. Each failed check has already told the user, so the commands
 * simply return.
 */
#include "mainwin/property_commands.h"

#include "core/modelfile/status_table.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/ui.h"
#include "properties/qt/heat_form.h"
#include "properties/qt/perm_por_form.h"

namespace qx::mainwin {

namespace {

// The property zones must be defined; otherwise the user is told where.
bool zones_defined() {
    // Only status 2 counts as defined; any other value leads to the message.
    if (core::Data_Status(3, 12) == 2) return true;
    ui().beep();
    ui().message_box("Define the Property Zones first in |Grid|Property Zones.", MsgButtons::OK,
                     MsgIcon::Exclamation, "Message");
    return false;
}

} // namespace

void mnuPermPorGS_Click() {
    if (!Check_Mesh_Defined()) return;
    // Asked after the mesh check, which also covers the open model, so the user gets one message
    // at a time.
    if (!zones_defined()) return;
    properties::Show_PermPor();
}

void mnuHeatMatrix_Click() {
    ErrorScope err{"qxwin", "mnuHeatMatrix", Trap::Leave};
    err.step([] {
        // The || stops at the first failure: without a model the zones are not tested and no
        // second message appears.
        if (!Check_Model_Open() || !zones_defined()) return;
        properties::Show_Heat();
    });
}

void mnuHeatHPF_Click() {
    ErrorScope err{"qxwin", "mnuHeatHPF", Trap::Leave};
    err.step([] {
        if (!Check_Model_Open()) return;
        properties::Read_HPF();
    });
}

void Connect_Property_Commands(kdwin& window) {
    window.set_click("mnuPermPorGS", [] { mnuPermPorGS_Click(); });
    window.set_click("mnuHeatMatrix", [] { mnuHeatMatrix_Click(); });
    window.set_click("mnuHeatHPF", [] { mnuHeatHPF_Click(); });
}

} // namespace qx::mainwin
