#include "mainwin/help_access.h"

#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/ui.h"

#include <QStandardPaths>
#include <QString>

#include <filesystem>
#include <string>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

constexpr const char* kWinHelpFile = "QX.HLP";
constexpr const char* kCompiledHelpFile = "QX.CHM";

// The viewers of a help format: first the one beside the program, then the Linux viewers looked
// for on the PATH, in this order. The README lists them; keep the two in step.
struct Help_Viewers {
    const char* beside_program;
    const char* on_path[2]; // unused places are nullptr
};
constexpr Help_Viewers kWinHelpViewers{"winhlp32.exe", {}};
constexpr Help_Viewers kCompiledHelpViewers{"hh.exe", {"xchm", "kchmviewer"}};

// The viewer to start: its name beside the program, the full path of one on the PATH, or empty.
std::string find_viewer(const Help_Viewers& viewers) {
    if (!find_program(viewers.beside_program).empty()) return viewers.beside_program;
    for (const char* name : viewers.on_path) {
        if (!name) continue;
        const QString path = QStandardPaths::findExecutable(QString::fromUtf8(name));
        if (!path.isEmpty()) return path.toStdString();
    }
    return {};
}

// The help format of a help file path: its last three characters, compared as they are.
std::string help_format(const std::string& help_file) {
    return help_file.size() < 3 ? help_file : help_file.substr(help_file.size() - 3);
}

void tell(const std::string& text) {
    ui().message_box(text, MsgButtons::OK, MsgIcon::Information, "");
}

// Starts `viewer` on `file` (found without regard to case); tells the user when the file or the
// viewer is missing. Errors of the start itself reach the caller.
void show_help_file(const fs::path& file, const Help_Viewers& viewers) {
    const auto found = find_nocase(file);
    if (!found) {
        tell("Help is not available: " + file.generic_string() + " was not found.");
        return;
    }
    const std::string viewer = find_viewer(viewers);
    if (viewer.empty()) {
        tell("No viewer for " + found->generic_string() + " is installed.");
        return;
    }
    start_program(viewer, {found->generic_string()}, program_folder());
}

// WinHelp: the errors of the start are ignored, as the common dialog's were.
void show_winhelp(const fs::path& file) {
    ErrorScope err{"qxwin", "Call_Help", Trap::Quiet};
    err.step([&] { show_help_file(file, kWinHelpViewers); });
}

// The compiled help at its start page.
void show_compiled_help() {
    show_help_file(program_folder() / kCompiledHelpFile, kCompiledHelpViewers);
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
