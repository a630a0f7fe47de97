/*
 * Pairs menu items with the precondition each one needs and gives every pair a click procedure
 * that runs only that check. The table is the single source: Connect_Model_Check_Commands walks it
 * to fill the window, and Model_Check_Commands shows the same rows to callers. A new command needs
 * just a row here, whose name must match the control name of its menu item.
 */
#include "mainwin/model_check_commands.h"

#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"

namespace qx::mainwin {

namespace {

using enum Model_Check;

// clang-format off
constexpr Model_Check_Command kCommands[] = {
    // File
    {"file_model_information", Model},
    // Grid
    {"grid_mesh_size", Model},
    {"grid_layer_type", Mesh},
    {"grid_top_of_layers", Mesh},
    {"grid_bottom_of_layers", Mesh},
    {"mnuChemistryMineral", Mesh},
    // Type
    {"mnuTypeSettings", Model},
    {"mnuTypeCoupling", Model},
    {"mnuTypeInfo", Model},
    // Time
    {"parameters_time", Model},
    {"mnuOuterIteration", Model},
    {"mnuBiCGStab", Model},
    {"mnuTimeExplicitImplicit", Model},
    {"mnuTimePLU", Model},
    {"estimation_observations", Mesh},
    // Flow
    {"Parameters_Starting_heads", Mesh},
    {"grid_ibound", Mesh},
    {"mnuFluidFlowRefDens", Model},
    {"mnuFluidFlowTemp", Model_Then_Mesh},
    {"parameters_h_conductivity", Mesh},
    {"Parameters_v_conductivity", Mesh},
    {"Parameters_Specific_Storage", Mesh},
    {"parameters_transmissivity", Mesh},
    {"parameters_leakance", Mesh},
    {"Parameters_Storage_Coefficient", Mesh},
    {"Parameters_Specific_Yield", Mesh},
    {"Parameters_effective_porosity", Mesh},
    {"mnuParametersPermeability", Mesh},
    {"mnuFluidFlowPrescribedFlow", Mesh},
    {"mnuFluidFlowRechargeTB", Mesh},
    {"mnuFluidFlowRechargeVH", Mesh},
    {"mnuFluidFlowRechargeLR", Mesh},
    {"packages_wel1", Mesh},
    // Heat
    {"mnuHeatTemperature", Mesh},
    {"mnuHeatBoundary", Mesh},
    {"mnuHeatPermafrostIce", Mesh},
    {"mnuHeatPermafrostSolidus", Mesh},
    {"mnuHeatPermafrostLiquidus", Mesh},
    {"mnuHeatBasal", Mesh},
    {"mnuHeatWell", Mesh},
    // Transport
    {"mnuTransportTracer", Model},
    {"mnuInitTracer", Mesh},
    {"mnuInitTracerIndividual", Model},
    {"grid_icbund", Mesh},
    {"mnuTransportMatrix", Model},
    {"mnuTransportBox", Model},
    {"mnuTransportReinjectionConc", Model},
    {"mnuTransportR", Model},
    // Reaction
    {"mnuChemistrySurface", Mesh},
    {"mnuChemistryMatrix", Model},
    {"mnuChemistryMatrixIndividual", Model},
    {"mnuChemistryFluid", Model},
    {"mnuChemistryFluidsDistribution", Mesh},
    {"mnuChemistryReaction", Model},
    // Tools
    {"mnuToolsPermeabilityEstimation", Model},
    {"Tools_presentation", Mesh},
    {"mnuToolsShowView", Model},
    {"mnuToolsShowTemp", Model},
    {"mnuToolsShowLog", Model},
    {"mnuToolsShowWeighted", Model},
    {"mnuToolsHistogram", Model},
    {"mnuToolsConvertInput", Model},
    {"mnuToolsConvertASCII", Model},
    {"mnuToolsConvertBinary", Model},
    {"mnuToolsConvertTecPlot", Model},
    {"mnuToolsConvertMayaVi", Model},
    {"mnuToolsConvertFormula", Model},
    {"mnuToolsArea", Model},
};
// clang-format on

void run_check(Model_Check check) {
    // The results of the single checks are dropped, since nothing follows them here.
    switch (check) {
    case Model:
        Check_Model_Open();
        break;
    case Mesh:
        Check_Mesh_Defined();
        break;
    case Model_Then_Mesh:
        // The mesh check runs only once the model check has passed, so without an open model the
        // user meets the first check alone.
        if (Check_Model_Open()) Check_Mesh_Defined();
        break;
    }
}

} // namespace

std::span<const Model_Check_Command> Model_Check_Commands() {
    // The span points into the constant table, which lives as long as the program, so callers may
    // keep it.
    return kCommands;
}

// Has to run before the commands' real work is connected: set_click replaces the earlier
// procedure, so a later call would put the bare checks back.
void Connect_Model_Check_Commands(kdwin& window) {
    for (const Model_Check_Command& c : kCommands) {
        // Copied so that the click procedure holds its own value after the loop has ended.
        const Model_Check check = c.check;
        window.set_click(c.item, [check] { run_check(check); });
    }
}

} // namespace qx::mainwin
