#include "mainwin/help_access.h"

#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <filesystem>
#include <string>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWinHelpFile = "QX.HLP";
constexpr const char* kCompiledHelpFile = "QX.CHM";
constexpr const char* kWinHelpViewer = "winhlp32.exe";
constexpr const char* kCompiledHelpViewer = "hh.exe";

// The help format of a help file path: its last three characters, compared as they are.
std::string help_format(const std::string& help_file) {
    return help_file.size() < 3 ? help_file : help_file.substr(help_file.size() - 3);
}

void tell(const std::string& text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, "");
}

// Starts `viewer` on `file` (found without regard to case); tells the user when the file or the
// viewer is missing. Errors of the start itself reach the caller.
void show_help_file(const fs::path& file, const char* viewer) {
    const auto found = find_nocase(file);
    if (!found) {
        tell("Help is not available: " + file.generic_string() + " was not found.");
        return;
    }
    if (find_program(viewer).empty()) {
        tell("No viewer for " + found->generic_string() + " is installed.");
        return;
    }
    start_program(viewer, {found->generic_string()}, program_folder());
}

// WinHelp: the errors of the start are ignored, as the common dialog's were.
void show_winhelp(const fs::path& file) {
    ErrorScope err{"qxwin", "Call_Help", Trap::Quiet};
    err.step([&] { show_help_file(file, kWinHelpViewer); });
}

// The compiled help at its start page.
void show_compiled_help() {
    show_help_file(program_folder() / kCompiledHelpFile, kCompiledHelpViewer);
}

} // namespace

std::int16_t Call_Help(std::int16_t ContextID) {
    (void)ContextID; // neither viewer can be given a topic on its command line
    const std::string format = help_format(core::state().Help_File);
    if (format == "HLP")
        show_winhelp(program_folder() / kWinHelpFile);
    else if (format == "CHM")
        show_compiled_help();
    return 0;
}

void kdwin::help_contents_Click() {
    Before_Modal_Dialog();
    const std::string& help_file = core::state().Help_File;
    if (help_format(help_file) == "CHM")
        show_compiled_help();
    else
        show_winhelp(fs::path(help_file));
    After_Modal_Dialog();
}

void kdwin::help_search_for_help_on_Click() {
    Before_Modal_Dialog();
    core::state().Help_File = (program_folder() / kWinHelpFile).generic_string();
    show_winhelp(fs::path(core::state().Help_File));
    After_Modal_Dialog();
}

} // namespace qx::mainwin
