#include "mainwin/suite_commands.h"

#include "core/errors/error_log.h"
#include "core/services/busy_pointer.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/property_zones.h"
#include "writer/suite_input.h"

namespace qx::mainwin {

namespace {

// The commands' trap: the error with its own text goes to the "Application Error" message under
// module "qxwin" and the menu item's name, and the command ends.
template <class F> void trapped(const char* item, F&& f) {
    try {
        f();
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& ex) {
        const RuntimeError e = as_runtime_error(ex);
        core::Show_Error_Message(e.number(), "qxwin", item, error_case_text(e));
    }
}

} // namespace

void mnuTervanSuite_Click() {
    trapped("mnuTervanSuite", [] {
        if (!Check_Model_Open()) return;
        if (!Check_Decimal_Point()) return;
        core::BusyPointer busy;
        writer::CreateSuiteInput();
    });
}

void mnuExportZones_Click() {
    trapped("mnuExportZones", [] {
        if (!Check_Model_Open()) return;
        writer::Export_Property_Zones();
    });
}

void Connect_Suite_Commands(kdwin& w) {
    w.set_click("mnuTervanSuite", [] { mnuTervanSuite_Click(); });
    w.set_click("mnuExportZones", [] { mnuExportZones_Click(); });
}

} // namespace qx::mainwin
