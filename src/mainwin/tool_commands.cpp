/*
 * Carries out the transport switch and opens the reaction and tool windows, and starts two
 * external field programs. Connect_Tool_Commands ties each menu item to its handler. Most handlers
 * go through model_then_window, which needs only an open model; the others first test entries of
 * the shared status table, the layer count or a result file, and refuse with a beep and a message.
 * The field programs take a separate path, run_field_tool, which works without an open model too.
 */
#include "mainwin/tool_commands.h"

#include "chemdb/database_copies.h"
#include "core/companion/program_outputs.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/window_stand_ins.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <filesystem>
#include <functional>

namespace qx::mainwin {

namespace {

using core::Data_Status;
using core::state;

constexpr const char* kNoProperty = "Define the Property Zones first in |Grid|Property Zones.";
constexpr const char* kNoRock = "Please define the rock first in:\n\rReaction|Rock Composition.";
constexpr const char* kNoFluids = "Please define the fluids first in: Reaction|Fluids Composition.";
constexpr const char* kNoSurface =
    "Define the Internal Surface first in: |Reaction|Initial Internal Surface.";
// The value of status entry (10, 13) that selects the kinetic model; it decides the component
// check, the surface check and which reaction window opens.
constexpr int kKineticModel = 5;

// Runs a command under its first-style trap ("qxwin" and the menu item's name).
void command(const char* item, const std::function<void()>& body) {
    ErrorScope err{"qxwin", item, Trap::Leave};
    err.step(body);
}

// Beeps and shows a refusal; always false.
bool refuse(const char* text, const char* title = "Message") {
    // The constant false is a convenience for conditions; the handlers here ignore it and return
    // by themselves.
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, title);
    return false;
}

// A command that needs only the open model before its window.
void model_then_window(const char* item, const char* window) {
    // The window pointer is captured by value; the callers pass string literals, which live as
    // long as the program.
    command(item, [window] {
        if (!Check_Model_Open()) return;
        Show_Window(window);
    });
}

// The kinetic chemistry model needs its component list in the model folder first.
bool kinetic_components_ready() {
    // The short circuit leaves the component list alone for other chemistry models: 1 gives true
    // at once, while 5 gives whatever Components_Available returns.
    return Data_Status(10, 13) != kKineticModel || chemdb::Components_Available();
}

// Starts a field tool of the program folder, or names the one it could not find.
void run_field_tool(const char* item, const char* program, const char* missing, const char* title) {
    command(item, [=] {
        // Searched for before anything else, so a missing tool gets its own message and title and
        // no links are cleared for it.
        if (find_program(program).empty()) {
            refuse(missing, title);
            return;
        }
        const auto& s = state();
        std::vector<std::string> arguments;
        // Without a model path the tool starts with an empty argument list.
        if (!s.Model_Path_Name.empty()) arguments.push_back(s.Model_Path_Name);
        // Looked at beneath the held folder, as the program is started in it.
        const bool in_model =
            !s.Model_Directory.empty() && UniqueFd(root_open_folder(s.Model_Directory)).valid();
        // An empty or unopenable model folder falls back to the program folder, so the tool can
        // start before a model exists.
        const std::filesystem::path folder =
            in_model ? std::filesystem::path(s.Model_Directory) : program_folder();
        // Must come before the start, since the tool may write as soon as it runs. The program
        // folder is left as it is.
        if (in_model) core::Clear_Program_Output_Links(folder);
        start_program(program, arguments, folder);
    });
}

} // namespace

void mnuTransportR_Click() {
    command("mnuTransportR", [] {
        if (!Check_Model_Open()) return;
        // The switch and the mark go to the model file in one write.
        core::Commit_Model_Change([](core::Model_Change&) {
            // Toggles between 0 and 2: a 2 becomes 0, and another value, 1 included, becomes 2.
            Data_Status(2, 2) = Data_Status(2, 2) == 2 ? 0 : 2;
            // Marks the model as edited, which makes mnuTervanRun_Click refuse to run while the 1
            // stands.
            Data_Status(1, 2) = 1;
        });
    });
}

void mnuChemistryMatrix_Click() {
    command("mnuChemistryMatrix", [] {
        if (!Check_Model_Open() || !kinetic_components_ready()) return;
        // Only 2 counts as defined here, so an entry of 0 or 1 is refused. The individual matrix
        // command below does not ask for this.
        if (Data_Status(3, 12) != 2) {
            refuse(kNoProperty);
            return;
        }
        Show_Window("Mineral");
    });
}

void mnuChemistryMatrixIndividual_Click() {
    model_then_window("mnuChemistryMatrixIndividual", "MineralIndividual");
}

void mnuChemistryFluid_Click() {
    command("mnuChemistryFluid", [] {
        if (!Check_Model_Open() || !kinetic_components_ready()) return;
        const auto model = Data_Status(10, 13);
        // Models 1 and 3 share the DHfluids window and have their database file seen to first.
        // Model 5, once past the component check above, opens Fluids like the remaining ones.
        if (model == 1 || model == 3) {
            chemdb::MirtalDH_File_available();
            Show_Window("DHfluids");
        } else {
            Show_Window("Fluids");
        }
    });
}

void mnuChemistryReaction_Click() {
    command("mnuChemistryReaction", [] {
        if (!Check_Model_Open()) return;
        // Either entry is enough: with (10, 11) at 0 and (11, 11) at 2 the command goes on, and it
        // is refused only when neither is 2.
        if (Data_Status(10, 11) != 2 && Data_Status(11, 11) != 2) {
            refuse(kNoRock);
            return;
        }
        // Rock, fluids and surface are tested in this order and each refusal returns, so the user
        // is told of one gap at a time.
        if (Data_Status(10, 12) != 2) {
            refuse(kNoFluids);
            return;
        }
        const bool kinetic = Data_Status(10, 13) == kKineticModel;
        // The surface is asked for only when (10, 8) is 2 and the model is not kinetic. With (10,
        // 8) at 2, model 1 and (11, 12) at 0 the command is refused; the same entries with model 5
        // open React_Kin.
        if (Data_Status(10, 8) == 2 && !kinetic && Data_Status(11, 12) != 2) {
            refuse(kNoSurface);
            return;
        }
        Show_Window(kinetic ? "React_Kin" : "Reaction");
    });
}

void mnuToolsPermeabilityEstimation_Click() {
    model_then_window("mnuToolsPermeabilityEstimation", "PermEstimator");
}

void mnuToolsShowView_Click() {
    model_then_window("mnuToolsShowView", "Parameter_Show_View");
}

void mnuToolsShowTemp_Click() {
    // The part after the dot makes this a different name from the one mnuToolsShowView_Click
    // passes, so Show_Window can tell the two requests apart.
    model_then_window("mnuToolsShowTemp", "Parameter_Show_View.cmdShow2D_Click");
}

void mnuToolsShowLog_Click() {
    command("mnuToolsShowLog", [] {
        if (!Check_Model_Open()) return;
        // The layer limit holds for orientation 0 alone: there one layer is refused and two pass,
        // while another orientation passes with a single layer.
        if (Data_Status(2, 5) == 0 && state().Model_Header.NLAY < 2) {
            refuse("For a one layer model a well log doesn't make sense.", "Well Logs");
            return;
        }
        Show_Window("ReWrite");
    });
}

void mnuToolsShowWeighted_Click() {
    model_then_window("mnuToolsShowWeighted", "FloWeiPa");
}

void mnuToolsHistogram_Click() {
    model_then_window("mnuToolsHistogram", "Histogram");
}

void mnuToolsConvertInput_Click() {
    model_then_window("mnuToolsConvertInput", "ConvertInput");
}

void mnuToolsConvertASCII_Click() {
    model_then_window("mnuToolsConvertASCII", "ConvertData");
}

void mnuToolsConvertBinary_Click() {
    command("mnuToolsConvertBinary", [] {
        if (!Check_Model_Open()) return;
        // The search ignores letter case, so a result file whose name differs only in case is
        // still found.
        if (!find_nocase(core::Companion_File(core::Result_Extension))) {
            refuse("There is no result file of the project yet.", "Convert data to binary");
            return;
        }
        Show_Window("ConvertBinary");
    });
}

void mnuToolsConvertTecPlot_Click() {
    model_then_window("mnuToolsConvertTecPlot", "tal2plt");
}

void mnuToolsConvertMayaVi_Click() {
    model_then_window("mnuToolsConvertMayaVi", "ConvertMayaVi");
}

void mnuToolsConvertFormula_Click() {
    model_then_window("mnuToolsConvertFormula", "ConvertFormula");
}

void mnuToolsArea_Click() {
    model_then_window("mnuToolsArea", "CalcArea");
}

void run_field_generator_Click() {
    run_field_tool("run_field_generator", "KDFGN.EXE", "Could not find the field generator KDFGN.EXE",
                   "Run Field Generator");
}

void run_field_interpolator_Click() {
    run_field_tool("run_field_interpolator", "KDDIS.EXE", "Could not find the field interpolator KDDIS.EXE",
                   "Run Field Interpolator");
}

void Connect_Tool_Commands(kdwin& w) {
    // Pairs each menu item with a plain function, so a new command needs one more row here besides
    // its handler.
    const struct {
        const char* item;
        void (*click)();
    } commands[] = {
        {"mnuTransportR", mnuTransportR_Click},
        {"mnuChemistryMatrix", mnuChemistryMatrix_Click},
        {"mnuChemistryMatrixIndividual", mnuChemistryMatrixIndividual_Click},
        {"mnuChemistryFluid", mnuChemistryFluid_Click},
        {"mnuChemistryReaction", mnuChemistryReaction_Click},
        {"mnuToolsPermeabilityEstimation", mnuToolsPermeabilityEstimation_Click},
        {"mnuToolsShowView", mnuToolsShowView_Click},
        {"mnuToolsShowTemp", mnuToolsShowTemp_Click},
        {"mnuToolsShowLog", mnuToolsShowLog_Click},
        {"mnuToolsShowWeighted", mnuToolsShowWeighted_Click},
        {"mnuToolsHistogram", mnuToolsHistogram_Click},
        {"mnuToolsConvertInput", mnuToolsConvertInput_Click},
        {"mnuToolsConvertASCII", mnuToolsConvertASCII_Click},
        {"mnuToolsConvertBinary", mnuToolsConvertBinary_Click},
        {"mnuToolsConvertTecPlot", mnuToolsConvertTecPlot_Click},
        {"mnuToolsConvertMayaVi", mnuToolsConvertMayaVi_Click},
        {"mnuToolsConvertFormula", mnuToolsConvertFormula_Click},
        {"mnuToolsArea", mnuToolsArea_Click},
        {"run_field_generator", run_field_generator_Click},
        {"run_field_interpolator", run_field_interpolator_Click},
    };
    // The table ends with this function; set_click is handed the function pointer itself, not a
    // reference to the row.
    for (const auto& c : commands)
        w.set_click(c.item, c.click);
}

} // namespace qx::mainwin
