/*
 * Tests, before a command runs, whether its conditions hold, and tells the user when they do not.
 * The answers are -1 and 0, but their sense differs: -1 from Check_Flag_File stops the command,
 * while -1 from the other checks lets it go on. The open model is known by its path name in the
 * shared state, the mesh by the check mark of its menu item.
 */
#include "mainwin/prerequisite_checks.h"

#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <cerrno>
#include <filesystem>
#include <string>

namespace qx::mainwin {

namespace {

constexpr const char* kNoModel = "Create or Open a QX-model first.";
constexpr const char* kNoMesh = "Specify the size of the model mesh first in: |Grid|Mesh Size.";
constexpr const char* kFlagFileName = "flagfile";

const std::string& flag_file_warning() {
    static const std::string text =
        "The selected model or modeling tool cannot be started, because a model located in the same "
        "folder is possibly running. Please use the key combination Alt+TAB to check whether a model "
        "is running.\r\n\r\n"
        "1. If there is a running model, you must click on Cancel to close this dialog box.\r\n"
        "2. If no model is running, you may click on OK to start the simulation or modeling tool. ";
    return text;
}

// Shared by the model and mesh checks, so both refuse with the same beep, title and icon.
void refuse(const char* text) {
    ui().beep();
    ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Message");
}

} // namespace

std::int16_t Check_Model_Open() {
    if (!core::state().Model_Path_Name.empty()) return -1;
    refuse(kNoModel);
    return 0;
}

std::int16_t Check_Mesh_Defined() {
    // The model is tested first, so with neither model nor mesh the user sees one message, the one
    // about the model.
    if (core::state().Model_Path_Name.empty()) {
        refuse(kNoModel);
        return 0;
    }
    if (main_window().ticked("grid_mesh_size")) return -1;
    refuse(kNoMesh);
    return 0;
}

std::int16_t Check_Flag_File() {
    // Without a model there is no model folder to look in (never the process's current folder).
    const std::string& folder = core::state().Model_Directory;
    if (folder.empty()) return 0;
    // The folder is checked before it is searched, and so before the file found in it may be
    // deleted.
    check_root(folder);
    const auto flag = find_nocase(std::filesystem::path(folder) / kFlagFileName);
    if (!flag) return 0;

    ui().beep();
    const MsgAnswer answer =
        ui().message_box(flag_file_warning(), MsgButtons::OKCancel, MsgIcon::Exclamation, "", 2);
    // Any answer but OK blocks the command and leaves the flag file in place.
    if (answer != MsgAnswer::OK) return -1;
    // A flag file that vanished while the question was open (ENOENT) counts as deleted; any other
    // failure is raised with the file's path.
    if (root_remove(*flag) != 0 && errno != ENOENT)
        qx::raise(error_number_for(std::error_code(errno, std::generic_category()), 75), flag->string());
    return 0;
}

std::int16_t Check_Decimal_Point() {
    // 3.5 is exact in binary, so its text has no rounding digits and only the separator can
    // differ: "3,5" would fail the comparison.
    if (plain_text(3.5f) == "3.5") return -1;
    ui().beep();
    ui().message_box("Your system uses ',' instead of '.' as decimal separator.\n\r\r"
                     "Change your Country Settings, at least for the creation of the inputfiles!\n\r"
                     "After the usage of Quorvex you may reset them.\n\r(see installation guide)",
                     MsgButtons::OK, MsgIcon::Critical, "Can't write TERVAN Input files");
    return 0;
}

} // namespace qx::mainwin
