/*
 * Stores ticked fields of a result file as input datasets of the open model, after working out
 * from the model's settings which boxes may be used. The conversion makes its refusals first and
 * asks before overwriting; only then does it open the one reader that all searches share. Single
 * fields go first and tracers last, and each search moves the reader, so the order of the steps
 * decides which block is found. A block that is not found does not stop the rest.
 */
#include "results/convert_input.h"

#include "core/companion/program_outputs.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text_stream.h"
#include "platform/ui.h"
#include "results/import_zones.h"
#include "results/read_nlo.h"
#include "writer/chemistry_components.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace qx::results {

namespace {

constexpr const char* kModule = "ConvertInput";
constexpr const char* kTitle = "Convert Data";

// Looks at the ticks alone, not at whether a box is enabled.
bool any_ticked(const Convert_Input_Form& form) {
    return std::ranges::any_of(form.Ticked, [](bool b) { return b; }) ||
           std::ranges::any_of(form.Tracer, [](bool b) { return b; });
}

} // namespace

// The order of the rows is the order of the search. Moving a row can put its block behind the
// reader, where it is no longer found.
const std::array<Input_Field, Input_Field_Count>& Input_Fields() {
    static const std::array<Input_Field, Input_Field_Count> fields = {{
        {"chkPor", "Porosity", "# POR", 6, "Converting Porosity, patience ..."},
        {"chkIce", "Ice Content", "# ICE", 1434, "Converting Ice Content, patience ..."},
        {"chkTSol", "Solidus Temp.", "# TSOL", 1435, "Converting Solidus Temperature, patience ..."},
        {"chkTLiq", "Liquidus Temp.", "# TLIQ", 1436, "Converting Liquidus Temperature, patience ..."},
        {"chkPerm", "Permeability", "# PERM", 1401, "Converting Permeability, patience ..."},
        {"chkHead", "Head", "# PHI", 10, "Converting Head, patience ..."},
        {"chkVx", "Velocity (Vx)", "# VX", 1408, "Converting Velocity(X), patience ..."},
        {"chkVy", "Velocity (Vy)", "# VY", 1409, "Converting Velocity(Y), patience ..."},
        {"chkVz", "Velocity (Vz)", "# VZ", 1410, "Converting Velocity(Z), patience ..."},
        {"chkTemp", "Temperature", "# TEMP", 1402, "Converting Temperature, patience ..."},
    }};
    return fields;
}

Convert_Input_Form Load_Convert_Input() {
    ErrorScope err{kModule, "Form_Load", Trap::Dialog, "[ConvertInput] Private Sub Form_Load()"};
    Convert_Input_Form form;
    err.step([&] { form.File = core::Companion_File(core::Result_Extension); });
    using core::Data_Status;
    const bool heat_or_species = Data_Status(10, 6) == 1 || Data_Status(10, 7) == 1;
    const bool flow = Data_Status(10, 5) != 0;
    // Needs both cells: the freezing setting in (11,6) counts only while heat in (10,6) is on.
    const bool freezing = Data_Status(10, 6) == 1 && Data_Status(11, 6) == 1;
    const auto& fields = Input_Fields();
    for (int n = 0; n < Input_Field_Count; ++n) {
        // A string_view makes the comparisons below compare characters; on the plain pointers ==
        // would compare addresses.
        const std::string_view key = fields[n].Key;
        if (key == "# TEMP" || key == "# POR")
            form.Enabled[n] = heat_or_species;
        else if (key == "# ICE" || key == "# TSOL" || key == "# TLIQ")
            form.Enabled[n] = freezing;
        else
            form.Enabled[n] = flow;
    }
    if (Data_Status(10, 7) != 0) {
        err.step([&] {
            // This is the writer's own list, taken by reference, so loading the form also
            // refreshes it for its other users. It is indexed from 1, the form's array from 0.
            auto& list = writer::Tracer_List();
            writer::Read_Ttc(core::Companion_File(".ttc"), list);
            for (int n = 1; n <= 5; ++n)
                form.Tracer_Enabled[n - 1] = list(n).active;
        });
    }
    return form;
}

void Convert_Input(const Convert_Input_Form& form) {
    ErrorScope err{kModule, "Convert_Click", Trap::Dialog, "[ConvertInput] Private Sub Convert_Click()"};
    if (!find_nocase(form.File)) {
        ui().message_box("Default file does not exist!\n\rPlease browse for a valid file.", MsgButtons::OK,
                         MsgIcon::None, kTitle);
        return;
    }
    if (!any_ticked(form)) {
        ui().message_box("You need to choose at least one parameter to convert.", MsgButtons::OK,
                         MsgIcon::None, kTitle);
        return;
    }
    // A result file of another grid would be stored cell by cell into the wrong cells.
    bool other_grid = false;
    err.step([&] {
        const Result_Grid g = Read_Result_Grid(form.File);
        const std::array<std::int32_t, 3> model = Model_Result_Counts();
        // The grids are compared only when the file gives all three counts; a 0 among them lets
        // the file pass. A file of 50, 40, 3 against a model of 50, 40, 4 is refused.
        other_grid = g.I0 != 0 && g.J0 != 0 && g.K0 != 0 &&
                     (g.I0 != model[0] || g.J0 != model[1] || g.K0 != model[2]);
    });
    if (err.left()) return;
    if (other_grid) {
        ui().message_box("The result file " + form.File + " belongs to another grid.", MsgButtons::OK,
                         MsgIcon::None, kTitle);
        return;
    }
    // The last way out before data changes: every call that stores a dataset comes after this
    // question.
    if (ui().message_box("WARNING!!! - Current input will be overwritten!", MsgButtons::YesNo, MsgIcon::None,
                         "Overwrite file?") != MsgAnswer::Yes)
        return;

    core::BusyPointer busy;
    std::vector<std::string> missing;
    err.step([&] { hooks().show_progress_window("", 0, Forward_Reader::Bar_Maximum); });
    // Stays empty when the file cannot be opened. The conversion is then skipped, but the progress
    // window is still hidden, and nothing is listed as missing.
    std::optional<Forward_Reader> in;
    err.step([&] { in.emplace(form.File); });
    if (in) {
        const bool tracers = std::ranges::any_of(form.Tracer, [](bool b) { return b; });
        int components = 0;
        if (tracers) {
            err.step([&] {
                // The number read here is not used; the call takes the reader past that line
                // before the search for the next key.
                if (in->find("# ANZSUBS")) in->stream().line_input(); // the count of substances
                if (in->find("# ANZCHEM")) {
                    // The count stands on the line after the key. It is range-checked before the
                    // cast to int, and anything outside 1 to 1000000 gives 0, so no block is
                    // skipped below.
                    const double c = round_half_even(read_number(in->stream().line_input()));
                    components = c >= 1 && c <= 1000000 ? static_cast<int>(c) : 0;
                }
            });
        }
        const auto& fields = Input_Fields();
        for (int n = 0; n < Input_Field_Count; ++n) {
            // A field that is not ticked is not searched for either, so it leaves the reader where
            // it is.
            if (!form.Ticked[n]) continue;
            // Remains false when the step fails, so a search broken off by an error is also listed
            // as missing.
            bool found = false;
            err.step([&] {
                in->caption(fields[n].Progress);
                found = in->find(fields[n].Key);
            });
            // The conversion goes on reading from the same stream at the place where find left it,
            // so nothing may read from it in between.
            if (found)
                Results_NLO_to_Input_QX(in->stream(), fields[n].Dataset);
            else
                missing.push_back(fields[n].Caption);
        }
        if (tracers) {
            bool all_found = true;
            err.step([&] {
                // Passes over the blocks of the chemical components. With 3 components and tracers
                // 1 and 3 enabled, the fourth "# CONC" block is tracer 1 and the fifth is tracer
                // 3.
                for (int c = 1; c <= components && all_found; ++c)
                    all_found = in->find("# CONC");
            });
            for (int t = 1; t <= 5; ++t) {
                // A tracer that is not enabled has no block in the file, so it must be skipped
                // before the search and not after it.
                if (!form.Tracer_Enabled[t - 1]) continue;
                bool found = false;
                // Searched even when the tracer is not ticked, to use up its block. If only tracer
                // 3 of the enabled 1 and 3 is ticked, leaving out this search for tracer 1 would
                // store tracer 1's block as tracer 3.
                err.step([&] { found = in->find("# CONC"); });
                if (!form.Tracer[t - 1]) continue;
                if (!found) {
                    missing.push_back("Tracer " + std::to_string(t));
                    continue;
                }
                err.step([&] {
                    in->caption("Converting Tracer " + std::to_string(t) + ", patience ...");
                });
                // The dataset follows the tracer's own number, not its place among the enabled
                // ones: tracer 3 goes to 1443 even when it is the second block read.
                Results_NLO_to_Input_QX(in->stream(), static_cast<std::int16_t>(1440 + t));
            }
        }
        in.reset();
    }
    err.step([&] { hooks().hide_progress_window(); });
    if (missing.empty()) return;
    std::string names;
    for (const std::string& m : missing)
        names += (names.empty() ? "" : ", ") + m;
    ui().message_box("The result file " + form.File + " holds no block for: " + names +
                         ".\n\rFields are searched in a fixed order; a block that stands before the block "
                         "of a field searched earlier is not found.",
                     MsgButtons::OK, MsgIcon::None, kTitle);
}

} // namespace qx::results
