/*
 * Opens the layer type, time and model information dialogs after a prerequisite check. When the
 * shared Dialog_Cancelled flag is set afterwards, the first two commands read their companion file
 * again. The time command also chooses between two dialogs, one of them held in a replaceable
 * function.
 */
#include "mainwin/structure_commands.h"

#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "structure/qt/layer_type_form.h"
#include "structure/qt/model_information.h"
#include "structure/qt/temporal_discretization_form.h"
#include "tools/qt/ghe_time_form.h"

namespace qx::mainwin {

namespace {

void show_ghe_time() {
    tools::Show_GHE_Time(tools::Ghe_Time_Design{});
}

// Returned by reference, so that set_GHE_Time_stand_in changes the very function GHE_Time calls.
std::function<void()>& ghe_time() {
    static std::function<void()> show = show_ghe_time;
    return show;
}

} // namespace

void GHE_Time() {
    if (ghe_time()) ghe_time()();
}

void set_GHE_Time_stand_in(std::function<void()> show) {
    ghe_time() = show ? std::move(show) : show_ghe_time;
}

void grid_layer_type_Click() {
    if (!Check_Mesh_Defined()) return;
    structure::Show_Layer_Type();
    if (core::state().Dialog_Cancelled) {
        std::int16_t ok = 0;
        core::Read_L_File(ok);
    }
}

void parameters_time_Click() {
    if (!Check_Model_Open()) return;
    // Grid orientations 0 to 2 share the general time dialog, and 3 gets the exchanger one;
    // another value opens neither.
    switch (core::Data_Status(2, 5)) {
    case 0:
    case 1:
    case 2:
        structure::Show_Temporal_Discretization();
        break;
    case 3:
        GHE_Time();
        break;
    default:
        break;
    }
    // Runs after either dialog, so both must report a cancel through the same flag.
    if (core::state().Dialog_Cancelled) core::Read_TRN_File();
}

void file_model_information_Click() {
    if (!Check_Model_Open()) return;
    structure::Show_Model_Information();
}

void Connect_Structure_Commands(kdwin& window) {
    window.set_click("grid_layer_type", [] { grid_layer_type_Click(); });
    window.set_click("parameters_time", [] { parameters_time_Click(); });
    window.set_click("file_model_information", [] { file_model_information_Click(); });
}

} // namespace qx::mainwin
