/*
 * Opens the windows for the transport properties and the reference density from their menu items.
 * Connect_Transport_Commands ties each item to its click procedure, which passes its window's show
 * function to run; run opens it only when a model is open.
 */
#include "mainwin/transport_commands.h"

#include "core/modelfile/status_table.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/ui.h"
#include "properties/qt/scon_table.h"
#include "properties/qt/tracer_forms.h"
#include "properties/qt/transport_forms.h"

namespace qx::mainwin {

namespace {

// A command that needs an open model, trapped in the first style under its item's name.
void run(const char* item, void (*show)()) {
    // The model check runs inside the step as well, so an error raised there or in the window is
    // handled by the same scope. The show argument is a plain function pointer, so a lambda passed
    // here cannot capture anything.
    ErrorScope err{"qxwin", item, Trap::Leave};
    err.step([&] {
        if (!Check_Model_Open()) return;
        show();
    });
}

} // namespace

void mnuTransportTracer_Click() {
    run("mnuTransportTracer", &properties::Show_Tracer);
}

void mnuInitTracerIndividual_Click() {
    run("mnuInitTracerIndividual", &properties::Show_TracerIndividual);
}

void mnuTransportReinjectionConc_Click() {
    run("mnuTransportReinjectionConc", [] {
        // The concentration table opens only once status entry (10, 9) is 2; otherwise the user is
        // sent to the Tracer window first.
        if (core::Data_Status(10, 9) != 2) {
            ui().beep();
            ui().message_box("Please define the Tracer first in: Transport|Tracer.", MsgButtons::OK,
                             MsgIcon::Exclamation, "Message");
            return;
        }
        properties::Show_SCON_Table();
    });
}

void mnuTransportMatrix_Click() {
    run("mnuTransportMatrix", &properties::Show_DiffDisp);
}

void mnuFluidFlowRefDens_Click() {
    run("mnuFluidFlowRefDens", &properties::Show_RefDens);
}

void mnuTransportBox_Click() {
    run("mnuTransportBox", &properties::Show_Boxmodel);
}

void Connect_Transport_Commands(kdwin& window) {
    // The text must match the item's name in the menu, as it is the only link between the two.
    window.set_click("mnuTransportTracer", [] { mnuTransportTracer_Click(); });
    window.set_click("mnuInitTracerIndividual", [] { mnuInitTracerIndividual_Click(); });
    window.set_click("mnuTransportReinjectionConc", [] { mnuTransportReinjectionConc_Click(); });
    window.set_click("mnuTransportMatrix", [] { mnuTransportMatrix_Click(); });
    window.set_click("mnuFluidFlowRefDens", [] { mnuFluidFlowRefDens_Click(); });
    window.set_click("mnuTransportBox", [] { mnuTransportBox_Click(); });
}

} // namespace qx::mainwin
