/*
 * Opens windows of other subsystems by name, so that callers need not include their headers.
 * Show_Window looks the name up in the one table and calls that row's procedure, or records the
 * opening and tells the user when the row has none. The model importer is reached in a similar
 * way, through a replaceable function object.
 */
#include "mainwin/window_stand_ins.h"

#include "chemdb/qt/chemistry_editors.h"
#include "chemistry/qt/fluids_dialog.h"
#include "chemistry/qt/mineral_dialog.h"
#include "chemistry/qt/reaction_dialog.h"
#include "mainwin/mineral_individual_window.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "results/import_model.h"
#include "results/qt/convert_binary.h"
#include "results/qt/convert_data.h"
#include "results/qt/convert_formula.h"
#include "results/qt/convert_input_dialog.h"
#include "results/qt/convert_mayavi.h"
#include "results/qt/tal2plt_dialog.h"
#include "tools/qt/perm_estimator.h"
#include "viewers/qt/calc_area.h"
#include "viewers/qt/flo_wei_pa.h"
#include "viewers/qt/histogram_window.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/qt/rewrite_window.h"

namespace qx::mainwin {

namespace {

using enum Shown;

} // namespace

// Built at the first call and kept for the whole run, so the returned reference stays valid. The
// Shown column only describes a row: Show_Window does not read it, and the procedure itself
// decides how its window opens.
const std::vector<Window_Entry>& Window_Table() {
    // clang-format off
    static const std::vector<Window_Entry> table = {
        // Result viewers and analysis
        {"Parameter_Show_View", Modeless, viewers::Show_Parameter_Show_View},
        {"Parameter_Show_View.cmdShow2D_Click", Modeless, viewers::Parameter_Show_View_cmdShow2D_Click},
        {"ReWrite", Modeless, viewers::Show_ReWrite},
        {"FloWeiPa", Modeless, viewers::Show_FloWeiPa},
        {"Histogram", Modeless, viewers::Show_Histogram},
        {"CalcArea", Modeless, viewers::Show_CalcArea},
        // Result conversion
        {"ConvertInput", Modeless, results::Show_ConvertInput},
        {"ConvertData", Modeless, results::Show_ConvertData},
        {"ConvertBinary", Modeless, results::Show_ConvertBinary},
        {"tal2plt", Modeless, results::Show_tal2plt},
        {"ConvertMayaVi", Modeless, results::Show_ConvertMayaVi},
        {"ConvertFormula", Modeless, results::Show_ConvertFormula},
        // Engineering tools
        {"PermEstimator", Modeless, tools::Show_PermEstimator},
        // Chemistry editors
        {"Mineral", Modal, chemistry::Show_Mineral},
        {"MineralIndividual", Modal, Show_MineralIndividual_Window},
        {"Fluids", Modal, chemistry::Show_Fluids},
        {"DHfluids", Modal, chemdb::Show_DHfluids},
        {"Reaction", Modal, chemistry::Show_Reaction},
        {"React_Kin", Modal, chemdb::Show_React_Kin},
    };
    // clang-format on
    return table;
}

// The caller gets the list itself and can clear it.
std::vector<std::string>& Stand_In_Openings() {
    static std::vector<std::string> openings;
    return openings;
}

void Show_Window(const std::string& name) {
    for (const Window_Entry& e : Window_Table()) {
        // The whole name is compared, case included, and the first matching row ends the search.
        if (name != e.name) continue;
        if (e.show) {
            e.show();
            return;
        }
        Stand_In_Openings().push_back(name);
        // The title is the part before the dot: "Parameter_Show_View.cmdShow2D_Click" gives
        // "Parameter_Show_View". A name without a dot is used whole.
        const std::string title = name.substr(0, name.find('.'));
        ui().message_box("This window is not available yet.", MsgButtons::OK, MsgIcon::Information, title);
        return;
    }
    raise(5, "No window " + name);
}

// Returns the stored function by reference, so assigning to the result replaces the importer for
// later calls.
Model_Importer& Import_Model() {
    static Model_Importer importer = [](const std::string& source, const std::string& target) {
        // The importer gets the address of the shared failure text, which the caller reads
        // afterwards through Import_Failure.
        return results::Import_Model(source, target, &Import_Failure());
    };
    return importer;
}

std::string& Import_Failure() {
    static std::string text;
    return text;
}

} // namespace qx::mainwin
