// The dataset commands: the descriptor of every dataset edited layer by layer, from one table, and
// the commands with steps of their own.

#include "mainwin/dataset_commands.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/ui.h"

#include <cstring>
#include <functional>

namespace qx::mainwin {

namespace {

// Both well commands show these two labels, since both take the "mnuHeatWell" entry of the table.
constexpr const char* kWellLabel = "Flow Rate of the Well [m³/s]:\r\n(+ Injection, - Production) ";
constexpr const char* kWellLabel2 = "Temperature of Recharged Water [°C]:\r\n(T=0 for Production)";

// clang-format off
constexpr Dataset_Command kCommands[] = {
    {"mnuChemistryMineral", "Property Zones", "Property Zones:", nullptr, nullptr, "Property Zones 1-",
     "Property Zones", 1.0f, {1403}, 1, 1, false},
    {"Parameters_Starting_heads", "Initial Hydraulic Heads", "Initial Hydraulic Head [m]:", nullptr, nullptr, "",
     "Initial Hydraulic Heads [m]", 0.0f, {10}, 1, 1, false},
    {"grid_ibound", "Flow Boundary Condition", "Flow Boundary Condition:", nullptr, nullptr,
     "HEAD = -1 / NO FLOW = 1 / FLO Function = 2", "Flow Boundary Condition [-]", 1.0f, {5}, 1, 1, false},
    {"Parameters_effective_porosity", "Effective Porosity", "Effective Porosity [-]:", nullptr, nullptr, "",
     "Effective Porosity [-]", 0.25f, {6}, 1, 1, false},
    {"mnuParametersPermeability", "Permeability", "Permeability [m²]:", nullptr, nullptr,
     "Enter vertical Permeability", "Permeability [m²]", 1.0E-12f, {1401}, 1, 1, false},
    {"mnuFluidFlowPrescribedFlow", "Prescribed Flow", "Flow Velocity in x-direction [m/s]:",
     "Flow Velocity in y-direction [m/s]:", "Flow Velocity in z-direction [m/s]:", "Add values for Vx / Vy / Vz",
     "Prescribed Flow [m/s]", 0.0f, {1408, 1409, 1410}, 3, 17, false},
    {"mnuHeatTemperature", "Temperature", "Temperature [°C]:", nullptr, nullptr, "", "Temperature [°C]", 10.0f,
     {1402}, 1, 1, false},
    {"mnuHeatBoundary", "Thermal Boundary Condition", "Thermal Boundary Condition:", nullptr, nullptr,
     "TEMP = -1 / NO FLOW = 1 / WSD = 2 (Constant heat flow, top and bottom only)",
     "Thermal Boundary Condition [-]", 1.0f, {1405}, 1, 1, false},
    {"mnuHeatPermafrostIce", "Ice Content", "Ice Content [-]:", nullptr, nullptr,
     "Ratio of effective Porosity filled with Ice", "Ice Content [-]", 0.0f, {1434}, 1, 1, false},
    {"mnuHeatPermafrostSolidus", "Solidus Temperature", "Solidus Temperature [°C]:", nullptr, nullptr, "",
     "Solidus Temperature [°C]", -2.0f, {1435}, 1, 1, false},
    {"mnuHeatPermafrostLiquidus", "Liquidus Temperature", "Liquidus Temperature [°C]:", nullptr, nullptr, "",
     "Liquidus Temperature [°C]", 0.0f, {1436}, 1, 1, false},
    {"mnuHeatBasal", "Constant Heat Flow", "Constant Heat Flow [W/m²]:", nullptr, nullptr,
     "At Model Top and Bottom ONLY!", "Constant Heat Flow [W/m²]", 0.0f, {1437}, 1, 1, false},
    {"mnuHeatWell", "Wells", kWellLabel, kWellLabel2, nullptr, "Use negative values for discharge wells",
     "Wells [m³/s]", 0.0f, {11, 299}, 2, 16, true},
    {"mnuInitTracer", "Tracer", "Tracer [No.]:", nullptr, nullptr, "no Tracer = 0 / active Tracer = 1-5",
     "Tracer [No.]", 0.0f, {1406}, 1, 1, false},
    {"grid_icbund", "Transport Boundary Condition", "Transport Boundary Condition:", nullptr, nullptr,
     "CONC = -1 / NFLO = 1", "Transport Boundary Condition [-]", 1.0f, {40}, 1, 1, false},
    {"mnuChemistrySurface", "Internal Surface", "Internal Surface [m²/m³]:", nullptr, nullptr, "",
     "Internal Surface [m²/m³]", 1.0f, {1431}, 1, 1, false},
    {"mnuChemistryFluidsDistribution", "Fluids Distribution", "Fluids Distribution:", nullptr, nullptr,
     "Formation Water = 1 / Solution Number = 2-6", "Fluids Distribution", 1.0f, {1404}, 1, 1, false},
    // Hidden for the whole run.
    {"parameters_h_conductivity", "Horizontal Hydr. Conductivity", "Horizontal Hydr. Conductivity [L/T]:",
     nullptr, nullptr, "", "Horizontal Hydr. Conductivity [L/T]", 1.0E-4f, {8, 63}, 2, 16, false},
    {"Parameters_v_conductivity", "Vertical Hydr. Conductivity", "Vertical Hydr. Conductivity [L/T]:",
     nullptr, nullptr, "", "Vertical Hydr. Conductivity [L/T]", 1.0E-5f, {9, 64}, 2, 16, false},
    {"Parameters_Specific_Storage", "Specific Storage", "Specific Storage [1/L]:", nullptr, nullptr, "",
     "Specific Storage [1/L]", 1.0E-4f, {7, 65}, 2, 16, false},
    {"parameters_transmissivity", "Transmissivity", "Transmissivity [L^2/T]:", nullptr, nullptr, "",
     "Transmissivity [L^2/T]", 0.001f, {60, 66}, 2, 16, false},
    {"parameters_leakance", "Vertical Leakance", "Vertical Leakance [1/T]:", nullptr, nullptr, "",
     "Vertical Leakance [1/T]", 1.0E-6f, {51, 67}, 2, 16, false},
    {"Parameters_Storage_Coefficient", "Storage Coefficient", "Storage Coefficient [-]:", nullptr, nullptr, "",
     "Storage Coefficient [-]", 0.001f, {61, 68}, 2, 16, false},
    {"Parameters_Specific_Yield", "Specific Yield", "Specific Yield [-]:", nullptr, nullptr, "",
     "Specific Yield [-]", 0.25f, {62, 69}, 2, 16, false},
    {"Tools_presentation", "Presentation", "Presentation [-]:", nullptr, nullptr, "", "Presentation", 0.0f, {83},
     1, 1, true},
};
// clang-format on

const Dataset_Command& command(const char* item) {
    // The match is exact and case-sensitive, and the table mixes spellings ("grid_ibound",
    // "Parameters_Starting_heads"), so a caller must use the entry's own.
    for (const Dataset_Command& c : kCommands)
        if (std::strcmp(c.item, item) == 0) return c;
    // A name outside the table is a mistake in the calling code. There is no entry to return, so
    // it ends in an error carrying the name instead of editing some other dataset.
    raise(5, item);
}

// Common steps 3 to 6 with the command's values; `range` replaces the table's hint when given.
void fill_and_edit(const Dataset_Command& c, bool set_period = true, const std::string* range = nullptr,
                   std::int16_t values_per_cell = 0) {
    // The descriptor lives in the shared state, so every command overwrites what the one before it
    // left there, and does so before the editor is entered.
    auto& s = core::state();
    s.Edit_Integer_Values = -1;
    s.Edit_Value_Range_Text = range ? *range : c.range;
    s.Edit_Value_Label = c.label;
    // A null label means "not set": the state's text is left alone.
    if (c.label_2) s.Edit_Value_Label_2 = c.label_2;
    if (c.label_3) s.Edit_Value_Label_3 = c.label_3;
    s.Edit_Parameter_Title = c.title;
    // The state's flags use -1 for true, so the table's bool is converted rather than assigned.
    s.Edit_Transient = c.transient ? -1 : 0;
    s.Edit_Show_Period = s.Edit_Transient;
    // Skipped when the stress-period dialog re-enters a command, because the period chosen there
    // would otherwise go back to 1.
    if (set_period) s.Current_Period = 1;
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = c.count;
    // The state counts parameters from 1, the table from 0. For "mnuHeatWell" this gives
    // Parameter_Array_No(1) = 11 and Parameter_Array_No(2) = 299, with Last_Parameter_Index = 2.
    // Slots above the count keep older numbers but lie outside the first-to-last range.
    for (int k = 0; k < c.count; ++k)
        s.Parameter_Array_No(1 + k) = c.datasets[k];
    // Zero stands for "use the table's value", which works because no descriptor here has 0 values
    // per cell. Only wells() passes a number of its own.
    s.Edit_Values_Per_Cell = values_per_cell ? values_per_cell : c.values_per_cell;
    // Comes last because the descriptor must be complete when the editor is entered.
    Edit_data_for(c.caption, c.default_value);
}

// A command of the table with the mesh check; `trap` names the commands with their own error trap.
void table_command(const char* item, bool trap) {
    if (!Check_Mesh_Defined()) return;
    const Dataset_Command& c = command(item);
    auto run = [&] {
        if (std::strcmp(item, "mnuChemistryMineral") == 0) {
            // The upper limit is known only at run time, so the table holds just the start of the
            // hint: with Max_Zones = 50, "Property Zones 1-" becomes "Property Zones 1-50".
            const std::string range = std::string(c.range) + std::to_string(core::state().Max_Zones);
            fill_and_edit(c, true, &range);
        } else {
            fill_and_edit(c);
        }
    };
    // Without a trap, an error from the editor goes on to the caller. With one it is handled under
    // the item's name, though the mesh check and the table lookup above stay outside it.
    if (!trap) return run();
    ErrorScope err{"qxwin", item, Trap::Leave};
    err.step(run);
}

void mnuInitTracer_Click() {
    if (!Check_Mesh_Defined()) return;
    // Status 2 marks a tracer distribution that was defined individually. Going on makes the
    // general distribution the source for the TERVAN input, so the user must agree; any other
    // status goes straight to the editor.
    if (core::Data_Status(4, 14) == 2) {
        const MsgAnswer a = ui().message_box(
            "The Tracer Composition is already defined in:\r\n"
            "Transport|Initial Tracer Distribution|Individually Defined.\r\n\r\n"
            "If you go on data will be fetched from Tracer Distribution|Generally Defined\r\n"
            "writing the TERVAN input file!\r\n\r\n"
            "Do you want to go on?",
            MsgButtons::YesNo, MsgIcon::None, "Data Source for TERVAN input file");
        if (a != MsgAnswer::Yes) return;
    }
    fill_and_edit(command("mnuInitTracer"));
}

// Grid > Top of Layers (top) and Bottom of Layers: texts by the grid orientation.
void layer_surface(bool top) {
    if (!Check_Mesh_Defined()) return;
    auto& s = core::state();
    // 0 is a horizontal grid, 1 and 2 are vertical sections, and any other value is handled as a
    // ground-heat-exchanger grid. The last kind shares the front/back wording with the sections.
    // With orientation 1 and top set, for example, the title is "Front of Vertical Layers" and the
    // editor opens.
    const std::int16_t orientation = core::Data_Status(2, 5);
    const bool horizontal = orientation == 0;
    const bool section = orientation == 1 || orientation == 2;
    // Built here rather than in the table because its texts depend on the grid. The empty
    // initializer leaves label_2 and label_3 null and transient false, which fill_and_edit relies
    // on.
    Dataset_Command c{};
    c.item = top ? "grid_top_of_layers" : "grid_bottom_of_layers";
    c.title = horizontal ? (top ? "Top of Layers" : "Bottom of Layers")
                         : (top ? "Front of Vertical Layers" : "Back of Vertical Layers");
    c.label = horizontal ? (top ? "Elevation of the Layer Top [m]:" : "Elevation of the Layer Bottom [m]:")
                         : (top ? "Vertical Layer Front (y-direction) [m]:"
                                : "Vertical Layer Back (y-direction) [m]:");
    c.caption = horizontal ? (top ? "Top of Layers [m]" : "Bottom of Layers [m]")
                           : (top ? "Front of Vertical Layers [m]" : "Back of Vertical Layers [m]");
    c.range = "";
    c.default_value = 0;
    // The front of a vertical layer is stored in the same dataset as the top of a horizontal one,
    // and the back in the same as the bottom: orientation changes the words, not the storage.
    c.datasets[0] = top ? 3 : 4;
    c.count = 1;
    c.values_per_cell = 1;
    if (horizontal || section) {
        fill_and_edit(c);
        return;
    }
    // A ground-heat-exchanger grid: the descriptor is set, no editor opens.
    s.Edit_Integer_Values = -1;
    // These assignments repeat those of fill_and_edit, which cannot be called here because it ends
    // by opening the editor. A change to the descriptor there has to be made here as well.
    s.Edit_Value_Range_Text.clear();
    s.Edit_Value_Label = c.label;
    s.Edit_Parameter_Title = c.title;
    s.Edit_Transient = s.Edit_Show_Period = 0;
    s.Current_Period = 1;
    s.First_Parameter_Index = s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = c.datasets[0];
    s.Edit_Values_Per_Cell = 1;
}

// Serves the heat and the flow well commands. With from_menu false, the mesh check is skipped and
// the current period is kept.
void wells(bool heat, bool from_menu) {
    if (from_menu && !Check_Mesh_Defined()) return;
    // The condition groups as (heat || status == 1) ? 16 : 1. The heat command gets 16 values per
    // cell whatever the status; the flow command gets 16 with status 1 and otherwise 1. The result
    // is never 0, so it replaces the table's number each time.
    const std::int16_t values = heat || core::Data_Status(10, 6) == 1 ? 16 : 1;
    fill_and_edit(command("mnuHeatWell"), from_menu, nullptr, values);
}

void mnuFluidFlowTemp_Click() {
    // The temperature command runs without a trap of its own, so an error in it is caught here and
    // handled under this item's name.
    ErrorScope err{"qxwin", "mnuFluidFlowTemp", Trap::Leave};
    err.step([] {
        if (!Check_Model_Open()) return;
        mnuHeatTemperature_Click();
    });
}

} // namespace

std::span<const Dataset_Command> Dataset_Commands() {
    // The span points into the static table and stays valid for the whole run.
    return kCommands;
}

void FluidFlowRecharge(const std::string& Boundary) {
    // Top / Bottom is also the fallback: text that matches neither comparison below, spaces around
    // the slash included, ends up with 1407. "Left / Right" gives 1433.
    std::int16_t dataset = 1407;
    if (Boundary == "Front / Back") dataset = 1432;
    if (Boundary == "Left / Right") dataset = 1433;
    // The descriptor holds only pointers, so the four texts need named strings that live until
    // fill_and_edit returns; c_str() of a temporary would dangle.
    const std::string title = Boundary + " - Recharge";
    const std::string label = Boundary + " - Recharge [m/s = m³/(m²*s)]:";
    const std::string range = "Can be defined for " + Boundary + " boundaries only";
    const std::string caption = Boundary + " - Recharge [m/s]";
    Dataset_Command c{};
    c.item = "FluidFlowRecharge";
    c.title = title.c_str();
    c.label = label.c_str();
    c.range = range.c_str();
    c.caption = caption.c_str();
    c.default_value = 0;
    c.datasets[0] = dataset;
    c.count = 1;
    c.values_per_cell = 1;
    fill_and_edit(c);
}

void mnuHeatTemperature_Click() {
    table_command("mnuHeatTemperature", false);
}

void packages_wel1_Click(bool from_menu) {
    wells(false, from_menu);
}

void Tools_presentation_Click(bool from_menu) {
    if (from_menu && !Check_Mesh_Defined()) return;
    // from_menu also decides the period: true starts at period 1, false keeps the current one.
    fill_and_edit(command("Tools_presentation"), from_menu);
}

void Connect_Dataset_Commands(kdwin& window) {
    // The table items that run inside an error trap. A name must be spelled as in the table, since
    // one that matches nothing is passed over silently.
    static constexpr const char* kTrapped[] = {"mnuChemistrySurface", "mnuFluidFlowPrescribedFlow",
                                               "mnuHeatBasal"};
    for (const Dataset_Command& c : kCommands) {
        const char* item = c.item;
        // These three are connected below with handlers that add steps: a choice of values per
        // cell, the period rule and the tracer question. The generic handler would leave those
        // steps out.
        if (std::strcmp(item, "mnuHeatWell") == 0 || std::strcmp(item, "Tools_presentation") == 0 ||
            std::strcmp(item, "mnuInitTracer") == 0)
            continue;
        bool trap = false;
        for (const char* t : kTrapped)
            trap = trap || std::strcmp(t, item) == 0;
        // item points to a string literal of the table, so the copied pointer is still valid when
        // the click comes, long after the loop has ended. Hidden entries are connected too.
        window.set_click(item, [item, trap] { table_command(item, trap); });
    }
    window.set_click("mnuInitTracer", [] { mnuInitTracer_Click(); });
    window.set_click("mnuHeatWell", [] { wells(true, true); });
    window.set_click("packages_wel1", [] { packages_wel1_Click(true); });
    window.set_click("Tools_presentation", [] { Tools_presentation_Click(true); });
    window.set_click("mnuFluidFlowTemp", [] { mnuFluidFlowTemp_Click(); });
    window.set_click("grid_top_of_layers", [] { layer_surface(true); });
    window.set_click("grid_bottom_of_layers", [] { layer_surface(false); });
    // The mesh check is made here because FluidFlowRecharge does none itself.
    window.set_click("mnuFluidFlowRechargeTB", [] {
        if (Check_Mesh_Defined()) FluidFlowRecharge("Top / Bottom");
    });
    window.set_click("mnuFluidFlowRechargeVH", [] {
        if (Check_Mesh_Defined()) FluidFlowRecharge("Front / Back");
    });
    window.set_click("mnuFluidFlowRechargeLR", [] {
        if (Check_Mesh_Defined()) FluidFlowRecharge("Left / Right");
    });
}

} // namespace qx::mainwin
