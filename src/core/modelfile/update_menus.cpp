/*
 * Derives the state of the model menus from the status table, the layer count and the simulation
 * mode, and pushes it to the main window through the hooks. Nothing is read back from the menus,
 * so a branch that sets nothing leaves an item as it was. Several items are set more than once,
 * and there the later call wins, which makes the order of the steps matter. Saving a dialog runs
 * the refresh and then writes the model file again with the edited mark set.
 */
#include "core/modelfile/update_menus.h"

#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"

namespace qx::core {

namespace {

// Pairs a menu item with the cell (i, j) that decides its tick. Two items may share a cell, as
// mnuHeatTemperature and mnuFluidFlowTemp do with (3, 1).
struct Tick {
    const char* item;
    int i, j;
};

// Items ticked while their cell is 2, in the order they are set.
constexpr Tick Ticks_Defined_Items[] = {
    {"grid_layer_type", 2, 7},
    {"grid_ibound", 2, 8},
    {"Parameters_Specific_Yield", 7, 4},
    {"mnuHeatTemperature", 3, 1},
    {"mnuFluidFlowTemp", 3, 1},
    {"mnuParametersPermeability", 3, 2},
    {"Parameters_effective_porosity", 3, 3},
    {"Parameters_Specific_Storage", 3, 4},
    {"parameters_h_conductivity", 3, 5},
    {"Parameters_v_conductivity", 3, 6},
    {"parameters_leakance", 3, 7},
    {"mnuHeatBoundary", 3, 8},
    {"Parameters_Starting_heads", 3, 9},
    {"parameters_transmissivity", 3, 10},
    {"Parameters_Storage_Coefficient", 3, 11},
    {"mnuChemistryMineral", 3, 12},
    {"mnuChemistryFluidsDistribution", 3, 13},
    {"mnuInitTracer", 3, 14},
    {"mnuFluidFlowRechargeTB", 3, 15},
    {"mnuFluidFlowPrescribedFlow", 4, 1},
};

constexpr Tick Ticks_Wells_And_Solvers[] = {
    {"packages_wel1", 4, 3},
    {"mnuHeatWell", 4, 3},
    {"mnuInitTracerIndividual", 4, 14},
    {"mnuFluidFlowRechargeVH", 4, 15},
    {"mnuFluidFlowRechargeLR", 5, 15},
    {"mnuHeatPermafrostIce", 5, 1},
    {"mnuHeatPermafrostLiquidus", 5, 7},
    {"mnuHeatPermafrostSolidus", 5, 8},
    {"mnuTimePLU", 8, 4},
    {"mnuBiCGStab", 9, 4},
    {"mnuTypeSettings", 10, 1},
    {"mnuTypeCoupling", 10, 2},
    {"mnuTypeInfo", 10, 3},
    {"mnuTimeExplicitImplicit", 10, 4},
};

constexpr Tick Ticks_Process_Items[] = {
    {"mnuTransportTracer", 10, 9}, {"mnuTransportMatrix", 10, 10}, {"mnuChemistryMatrix", 10, 11},
    {"mnuChemistryFluid", 10, 12}, {"mnuHeatMatrix", 10, 14},      {"mnuChemistryReaction", 10, 15},
};

constexpr Tick Ticks_Further_Items[] = {
    {"mnuTransportReinjectionConc", 11, 8},   {"mnuHeatHPF", 11, 9},           {"mnuHeatBasal", 11, 10},
    {"mnuChemistryMatrixIndividual", 11, 11}, {"mnuChemistrySurface", 11, 12}, {"grid_icbund", 12, 3},
};

void tick(const char* item, bool on) {
    hooks().set_menu_checked(item, on);
}
void enable(const char* item, bool on) {
    hooks().set_menu_enabled(item, on);
}
void show(const char* item, bool on) {
    hooks().set_menu_visible(item, on);
}
void caption(const char* item, const char* text) {
    hooks().set_menu_caption(item, text);
}

// Ticks an item only at exactly 2; a cell holding 1 or any other value clears the tick. The array
// is taken by reference so that its length N comes from its type.
template <std::size_t N> void tick_defined(const Tick (&ticks)[N]) {
    for (const Tick& t : ticks)
        tick(t.item, Data_Status(t.i, t.j) == 2);
}

// A process switch of 0 disables its menu, 1 enables it, any other value leaves it.
void enable_by_switch(const char* item, std::int16_t value) {
    if (value == 0) enable(item, false);
    if (value == 1) enable(item, true);
}

} // namespace

// The menus come first, so an error raised while setting them leaves the model file unwritten.
void Update_Menus() {
    Set_Menu_Items();
    Write_Model_File();
}

void Set_Menu_Items() {
    const State& s = state();
    const std::int16_t nlay = s.Model_Header.NLAY;

    // Both items are disabled for a model with a single layer and enabled for any other layer
    // count.
    enable("Parameters_v_conductivity", nlay != 1);
    enable("parameters_leakance", nlay != 1);

    // Mode 2 enables the three storage items and mode 1 disables them; any other mode leaves them
    // alone.
    if (s.Simulation_Mode == 1 || s.Simulation_Mode == 2)
        for (const char* item :
             {"Parameters_Specific_Yield", "Parameters_Specific_Storage", "Parameters_Storage_Coefficient"})
            enable(item, s.Simulation_Mode == 2);

    const std::int16_t orientation = Data_Status(2, 5);
    if (Data_Status(1, 1) == 0) {
        for (const char* item : {"g1", "grid_top_of_layers", "grid_bottom_of_layers"})
            show(item, true);
        // An orientation of 3 matches neither test, so the item keeps its present visibility.
        if (orientation == 1 || orientation == 2) show("grid_layer_type", false);
        if (orientation == 0) show("grid_layer_type", true);
    } else if (Data_Status(1, 1) == 1) {
        for (const char* item : {"g1", "grid_top_of_layers", "grid_bottom_of_layers"})
            show(item, false);
        show("grid_layer_type", true);
    }

    tick("parameters_time", Data_Status(1, 3) == 2 || Data_Status(1, 4) == 2);
    tick("mnuPermPorGS", Data_Status(2, 1) == 2);

    // A 2 ticks the first item and disables the second, so the two are not on offer together.
    const bool reinject = Data_Status(2, 2) == 2;
    tick("mnuTransportR", reinject);
    enable("mnuTransportReinjectionConc", !reinject);

    tick("grid_mesh_size", Data_Status(2, 3) == 2 && Data_Status(2, 4) == 2);

    if (orientation == 0) {
        caption("grid_layer_type", "&Layer Type...");
        caption("grid_top_of_layers", "&Top of Layers");
        caption("grid_bottom_of_layers", "&Bottom of Layers");
        enable("grid_layer_type", true);
    } else {
        caption("grid_layer_type", "&Cross Section Options...");
        caption("grid_top_of_layers", "&Front of Vertical Cross Sections");
        caption("grid_bottom_of_layers", "&Back of Vertical Cross Sections");
        // The captions change for any orientation other than 0, but the enabled state is set only
        // for 1, 2 and 3.
        if (orientation == 1 || orientation == 2) enable("grid_layer_type", true);
        if (orientation == 3) enable("grid_layer_type", false);
    }

    const bool density = Data_Status(2, 6) == 2;
    tick("mnuFluidFlowRefDens", density);
    tick("grid_top_of_layers", density);
    tick("grid_bottom_of_layers", density);
    // These two lines can only add a tick. They must follow the lines above, which set or clear
    // both ticks from cell (2, 6); run earlier, their ticks would be lost whenever that cell is
    // not 2.
    if (Data_Status(7, 6) == 2) tick("grid_top_of_layers", true);
    if (Data_Status(7, 7) == 2) tick("grid_bottom_of_layers", true);

    tick_defined(Ticks_Defined_Items);

    // Prescribed flow and the five items below exclude each other: a cell (4, 2) above 0 disables
    // those and enables mnuFluidFlowPrescribedFlow, while 0 or less does the reverse.
    const bool prescribed = Data_Status(4, 2) > 0;
    for (const char* item :
         {"packages_wel1", "mnuHeatWell", "mnuTransportWell", "grid_ibound", "mnuFluidFlowRecharge"})
        enable(item, !prescribed);
    enable("mnuFluidFlowPrescribedFlow", prescribed);

    tick_defined(Ticks_Wells_And_Solvers);

    enable_by_switch("menu_parameters", Data_Status(10, 5));
    enable_by_switch("mnuToolsPermeabilityEstimation", Data_Status(10, 5));
    // mnuFluidFlowTemp is shown only while the heat menu is disabled, so it stands in for that
    // menu. Values other than 0 and 1 change neither.
    if (Data_Status(10, 6) == 0) {
        enable("mnuHeat", false);
        show("mnuFluidFlowTemp", true);
    } else if (Data_Status(10, 6) == 1) {
        enable("mnuHeat", true);
        show("mnuFluidFlowTemp", false);
    }
    enable_by_switch("mnuTransport", Data_Status(10, 7));
    tick("mnuTransportBox", Data_Status(11, 7) == 2);

    const std::int16_t chemistry_model = Data_Status(10, 13);
    switch (Data_Status(10, 8)) {
    case 0:
        enable("mnuChemistry", false);
        enable("mnuMirtal", false);
        enable("mnuPhreeqc", false);
        break;
    case 1:
        enable("mnuChemistry", true);
        enable("mnuChemistrySurface", false);
        // Under switch 1 exactly one of the two is enabled: a chemistry_model of 1 gives
        // mnuPhreeqc, anything else mnuMirtal.
        enable("mnuPhreeqc", chemistry_model == 1);
        enable("mnuMirtal", chemistry_model != 1);
        break;
    case 2:
        enable("mnuChemistry", true);
        enable("mnuChemistrySurface", chemistry_model != 5);
        enable("mnuMirtal", true);
        enable("mnuPhreeqc", false);
        break;
    default:
        break;
    }

    tick_defined(Ticks_Process_Items);
    enable_by_switch("mnuHeatPermafrost", Data_Status(11, 6));
    tick_defined(Ticks_Further_Items);
}

void Refresh_After_Save(ErrorScope& err) {
    err.step([] { Update_Menus(); });
    // Update_Menus has already written the file with the old value of this cell, so the second
    // write is what carries the 1 into it.
    Data_Status(1, 2) = 1;
    err.step([] { Write_Model_File(); });
}

} // namespace qx::core
