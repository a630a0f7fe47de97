/*
 * Decides whether the open model may be written as simulator input by running a fixed sequence of
 * tests and stopping at the first that fails. Control runs the grid, flow and heat tests, then
 * those for permafrost, transport and reactions, and last the water properties. The tests read the
 * status table, look for the model's files in its folder and load datasets into the shared
 * Work_Array, whose former contents are lost. refuse shows the message of a failed test and sets
 * Input_Error, and its true result travels back up to Control.
 */
#include "writer/completeness_check.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/case_lookup.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"
#include "writer/izv_sections.h"
#include "writer/keyword_values.h"
#include "writer/writer_trap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;
namespace fs = std::filesystem;

constexpr const char* kTitle = "Missing or Wrong Input Data";

// The result is true in every case, so a test can end its function with "return refuse(...)" and
// the caller sees the failure. An empty second text leaves the first standing alone in the box.
bool refuse(const std::string& first, const std::string& second = {}, const char* title = kTitle) {
    ui().beep();
    ui().message_box(second.empty() ? first : first + "\n\r" + second, MsgButtons::OK, MsgIcon::Exclamation,
                     title);
    state().Input_Error = -1;
    return true;
}

// Whether the model has no file of `extension`: its name, by the case rule, looked up beneath the
// held folder. A look that is refused (the folder is no longer the one the model was opened from, a
// folder that cannot be read) raises, naming the file or the folder: it is never a missing file.
bool missing(const char* extension) {
    const fs::path file = core::Companion_File(extension);
    // Takes the errno value as an argument, because building the message may itself change errno.
    const auto refused = [&file](int err) {
        const int number = error_number_for(std::error_code(err, std::generic_category()), 75);
        raise(number, std::string(error_text(number)) + ": " + file.string());
    };
    // Both the look for the exact name and the listing go through this one descriptor, so they
    // concern the same folder even if its path is renamed in between.
    const UniqueFd folder(root_open_folder(folder_of(file)));
    if (!folder) refused(errno);
    // A file, or a link that its reader follows or names; anything else is no file of the model.
    const auto file_at = [&folder, &refused](const std::string& name) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW examines the link itself, so a link whose target is gone still
        // counts as present. A folder that bears the wanted name does not count.
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
        // ENOENT alone means that the name is absent. Another error, such as EACCES, says nothing
        // about the file and is raised.
        if (errno != ENOENT) refused(errno);
        return false;
    };
    const std::string wanted = file.filename().string();
    // The exact spelling wins over other spellings and spares the listing.
    if (file_at(wanted)) return false;
    // fdopendir takes over the descriptor it is given and closedir closes it, so the listing gets
    // one of its own and the folder's stays open for file_at.
    const int listing = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) refused(errno);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listing), ::closedir);
    if (!dir) {
        // close can overwrite errno, so the value is kept first. A failed fdopendir has not taken
        // over the descriptor, which is why it is closed by hand here.
        const int err = errno;
        ::close(listing);
        refused(err);
    }
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on an error, and errno alone tells them apart.
        // It has to be cleared before each call, since file_at leaves ENOENT behind when an entry
        // vanishes during the listing.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) break;
        if (equal_nocase(entry->d_name, wanted) && file_at(entry->d_name)) names.emplace_back(entry->d_name);
    }
    if (errno != 0) refused(errno);
    // The candidates are files whose names equal the wanted one but for case, for example
    // "MODEL.XY" for "Model.xy". No pick among them means that the file is missing.
    return !pick_case_match(wanted, names);
}

// Loads the dataset with Distribution and returns the first value (layers, rows, columns
// ascending) that `wrong` holds for.
std::optional<float> first_wrong(const char* extension, const std::function<bool(float)>& wrong) {
    Distribution(extension);
    const auto& work = state().Work_Array;
    // An array without dimensions has no cells to test and counts as nothing wrong.
    if (!work.dimensioned()) return std::nullopt;
    for (float v : work.all())
        if (wrong(v)) return v;
    return std::nullopt;
}

// Exact comparison suits whole-number codes such as 1, -1 and 2. A NaN equals none of them and is
// therefore refused as a wrong value.
bool is_code(float v, std::initializer_list<float> codes) {
    for (float c : codes)
        if (v == c) return true;
    return false;
}

// Tests 1 to 24.
bool grid_and_flow_and_heat() {
    // The order of the tests matters: the user is sent to the first open item, so the grid comes
    // before the data laid over it. In the status table, 2 is the value these tests accept as
    // defined.
    const int orientation = Data_Status(2, 5);
    const int layer_mode = Data_Status(1, 1);
    if (missing(".xy")) return refuse("Define the model grid first in: |Grid|Mesh Size.");
    if (orientation == 0 && missing(".l")) return refuse("Define the layer type first in: |Grid|Layer Type.");
    if (orientation == 1 && layer_mode == 1 && missing(".l"))
        return refuse("Define the layer type first in: |Grid|Cross Section Options.");
    if (Data_Status(7, 6) != 2 && layer_mode == 0)
        return refuse(orientation == 0 ? "Define top of layers first in: |Grid|Top of Layers."
                                       : "Define front of cross sections first in: |Grid|Top of Layers.");
    if (Data_Status(7, 7) != 2 && layer_mode == 0)
        return refuse(orientation == 0 ? "Define bottom of layers first in: |Grid|Bottom of Layers."
                                       : "Define back of cross sections first in: |Grid|Bottom of Layers.");
    if (Data_Status(3, 12) != 2) return refuse("Define the Property Zones first in: |Grid|Property Zones.");
    const float max_zones = state().Max_Zones;
    // Writing the range as a negated "inside" test also catches NaN, for which both comparisons
    // are false. With 4 zones, 2.5 is inside the range and gets the whole-number message below,
    // while 7 and NaN get the range message.
    if (const auto zone =
            first_wrong(".mds", [&](float v) { return !(v >= 1 && v <= max_zones) || v != std::trunc(v); })) {
        const std::string bound = std::to_string(state().Max_Zones);
        if (*zone >= 1 && *zone <= max_zones)
            return refuse("Wrong value defined in: |Grid|Property Zones.",
                          "Value needs to be a whole number between 1 and " + bound + ".");
        return refuse("Wrong value defined in: |Grid|Property Zones.",
                      "Value needs to be between 1 and " + bound + ".");
    }
    if (Data_Status(10, 1) != 2) return refuse("Define the simulation type first in: |Type|Settings.");
    if (Data_Status(10, 2) != 2)
        return refuse("Define the update between depending properties first in: |Type|Coupling.");
    if (Data_Status(10, 3) != 2)
        return refuse(
            "Define the Runtime Information Level and the Resultfile Format first in: |Type|Info/Results.");
    // One of the three solver cells at 2 is enough; the message appears when none of them is.
    if (Data_Status(10, 4) != 2 && Data_Status(9, 4) != 2 && Data_Status(8, 4) != 2)
        return refuse("Define the Solver Parameters first in: |Time|Solver Parameters...");

    const bool flow = Data_Status(10, 5) == 1;
    // Flow is either computed or prescribed. Computed flow needs its boundaries, with valid codes,
    // while a prescribed flow skips both tests and must have its flow field defined instead, as
    // tested further down.
    const bool computed_flow = flow && Data_Status(4, 2) != 1;
    if (computed_flow && Data_Status(2, 8) != 2)
        return refuse("Define the Flow Boundaries first in: |Flow|Flow Boundaries.");
    // The && keeps the dataset from being loaded when the flow is not computed, so leftover
    // boundary codes cannot refuse such a model.
    if (computed_flow && first_wrong(".ibd", [](float v) { return !is_code(v, {1, -1, 2}); }))
        return refuse("Wrong value defined in: |Flow|Flow Boundaries.", "Valid values are 1, -1, or 2.");
    // Porosity is demanded when flow and reactions are both switched on in the status table. The
    // sign test after it does not depend on these switches.
    if (missing(".por") && Data_Status(10, 8) != 0 && Data_Status(10, 5) != 0)
        return refuse("Define the rock porosity first in: |Flow|Initial Permeabiltiy/Porosity.");
    if (first_wrong(".por", [](float v) { return v < 0; }))
        return refuse("Wrong value defined in: |Flow|Initial Permeability / Porosity.",
                      "Negative porosity is not a valid entry.");
    if (missing(".per") && flow)
        return refuse("Define the rock permeability first in: |Flow|Initial Permeabiltiy/Porosity.");
    if (first_wrong(".per", [](float v) { return v < 0; }))
        return refuse("Wrong value defined in: |Flow|Initial Permeability / Porosity.",
                      "Negative permeability is not a valid entry.");
    if (Data_Status(4, 2) == 1 && Data_Status(4, 1) != 2 && flow)
        return refuse("Define the prescribed flow field first in: |Flow|Prescribed Flow Field.");

    const bool heat = Data_Status(10, 6) == 1;
    if (heat && Data_Status(3, 8) != 2)
        return refuse("Define the Heat Boundaries first in: |Heat|Thermal Boundaries.");
    if (heat && first_wrong(".hbo", [](float v) { return !is_code(v, {1, -1, 2}); }))
        return refuse("Wrong value defined in: |Heat|Thermal Boundaries.", "Valid values are 1, -1, or 2.");
    if (heat && Data_Status(10, 14) != 2)
        return refuse("Define the Thermal Rock Properties first in: |Heat|Thermal Rock Properties.");
    // The three permafrost definitions are demanded only together with heat. The comparison of ice
    // content with porosity follows in the second group of tests.
    const bool permafrost = Data_Status(11, 6) == 1;
    if (heat && permafrost && Data_Status(5, 1) != 2)
        return refuse("Define the Ice Content first in: |Heat|Permafrost|Ice Content.");
    if (heat && permafrost && Data_Status(5, 7) != 2)
        return refuse("Define the Liquidus Temperature first in: |Heat|Permafrost|Liquidus Temperature.");
    if (heat && permafrost && Data_Status(5, 8) != 2)
        return refuse("Define the Solidus Temperature first in: |Heat|Permafrost|Solidus Temperature.");
    return false;
}

// Tests 25 to 34.
bool permafrost_transport_reactions() {
    auto& s = state();
    if (Data_Status(11, 6) == 1) {
        PorGreaterIce();
        // PorGreaterIce returns nothing, so its verdict is read from Input_Error.
        if (s.Input_Error) return true;
    }
    // Also stops on an error that was reported earlier without a test returning true.
    if (s.Input_Error) return true;
    const bool transport = Data_Status(10, 7) == 1;
    if (transport && Data_Status(10, 9) != 2)
        return refuse("Check the Tracer definition first in: |Transport|Tracer.",
                      "You do not have to define a Tracer, but to click OK", "Message");
    // The initial tracer distribution is optional: its values are tested only when its status is
    // 2, and an undefined one is passed over.
    if (transport && Data_Status(3, 14) == 2 && first_wrong(".itr", [](float v) { return v < 0 || v > 5; }))
        return refuse(
            "Wrong value defined in: |Transport|Initial Tracer Distribution|Constant Concentration.",
            "Valid values are 0 to 5");
    if (transport && first_wrong(".tic", [](float v) { return !is_code(v, {1, -1}); }))
        return refuse("Wrong value defined in: |Transport|Transport Boundaries.",
                      "Valid values are 1 or -1.");
    if (transport && Data_Status(12, 3) != 2)
        return refuse("Define the Transport Boundaries first in: |Transport|Transport Boundaries.");
    if (transport && Data_Status(10, 10) != 2)
        return refuse("Define the Dispersivity and the Diffusion Coefficient first in: |Transport|Dispersion "
                      "/ Diffusion...");
    const int reactions = Data_Status(10, 8);
    // The internal surface is demanded for reaction setting 2 alone, and not when status (10, 13)
    // is 5. The fluids and the reaction properties below are needed for every setting other than
    // 0.
    if (reactions == 2 && Data_Status(10, 13) != 5 && Data_Status(11, 12) != 2)
        return refuse("Define the Internal Surface first in: |Reaction|Initial Internal Surface.");
    if (reactions != 0 && Data_Status(3, 13) != 2)
        return refuse("Define the Fluids Distribution first in: |Reaction|Fluids Distribution.");
    if (reactions != 0 && Data_Status(10, 15) != 2)
        return refuse("Define the Chemical Reactions first in: |Reactions|Reactions Properties.");
    return false;
}

} // namespace

// Reads both datasets into local vectors in the same cell order, so index c means the same cell in
// each and Work_Array stays untouched. Equal values pass: ice 0.25 in porosity 0.25 is accepted.
void PorGreaterIce() {
    Writer_Trap trap{"Tervan", "PorGreaterIce", Trap::Leave};
    const auto& h = state().Model_Header;
    std::vector<float> ice, por;
    trap.step([&] {
        // The cast on the first factor makes the whole product size_t. A grid of 2000 by 2000 by
        // 600 has 2400000000 cells, more than a 32-bit int can hold.
        const std::size_t cells = static_cast<std::size_t>(h.NCOL) * h.NROW * h.NLAY;
        ice.resize(cells);
        por.resize(cells);
        Load_First_Block(core::Companion_File(".ice"), ice);
        Load_First_Block(core::Companion_File(".por"), por);
    });
    // After a failed read the vectors may be empty or partly filled, so they must not be compared.
    if (trap.left()) return;
    for (std::size_t c = 0; c < ice.size(); ++c) {
        if (ice[c] > por[c]) {
            ui().beep();
            ui().message_box(
                "Ice Content is greater than Porosity in minimum one case.\n\rPlease check Ice Content!",
                MsgButtons::OK, MsgIcon::Exclamation, "Wrong Input Data");
            state().Input_Error = -1;
            // Leaves at the first such cell, so the user gets one message and not one per cell.
            return;
        }
    }
}

// The second group runs only if the first returned false. Input_Error is not cleared here, so a
// value other than 0 left from before also makes the result true.
bool Control() {
    Writer_Trap trap{"Tervan", "Control"};
    bool failed = false;
    trap.step([&] { failed = grid_and_flow_and_heat() || permafrost_transport_reactions(); });
    // The water properties go to the input as they stand: one that is no number refuses the run
    // before any file is written.
    if (!failed && state().Input_Error == 0) trap.step([] { Check_koppx(); });
    // An error raised inside the step leaves failed at false, so the result has to look at
    // Input_Error as well.
    return failed || state().Input_Error != 0;
}

} // namespace qx::writer
