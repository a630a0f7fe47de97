/*
 * Runs two menu commands that each write chemistry input into the model folder and start an
 * external program there. Both ask the user first, then write the input, then clear output links
 * that lead out of the folder, and only then start the program, so a declined question or a failed
 * write starts nothing. The PHREEQC command also deletes older output and sets a timer, whose tick
 * looks for the new output file and hands it to a replaceable viewer. Errors are reported under
 * the command's control name, except the one that ends the program, which passes through.
 */
#include "mainwin/chemistry_run_commands.h"

#include "chemdb/database_copies.h"
#include "chemdb/mirtal_input.h"
#include "chemdb/phreeqc_input.h"
#include "chemdb/pitzer_database.h"
#include "core/companion/program_outputs.h"
#include "core/errors/error_log.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::mainwin {

namespace {

namespace fs = std::filesystem;

void report(const RuntimeError& e, const char* control) {
    core::Show_Error_Message(e.number(), "qxwin", control, error_case_text(e));
}

} // namespace

// The reference leads to a function-local static, so assigning through it replaces the viewer for
// later calls too.
std::function<void(const fs::path&)>& Text_Viewer() {
    static std::function<void(const fs::path&)> viewer = [](const fs::path& p) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(p.string())));
    };
    return viewer;
}

// Read when the timer is set, so a change affects only runs started afterwards.
int& Phreeqc_Output_Delay() {
    static int delay = 3000;
    return delay;
}

void Show_Phreeqc_Output(const fs::path& folder) {
    // Only a regular file of the folder goes to the desktop, never a link, whatever it leads to;
    // it is looked at beneath the held folder, which must still be the model's.
    std::optional<fs::path> out;
    bool regular = false;
    try {
        check_root(folder);
        out = find_nocase(folder / core::Phreeqc_Output);
        // O_PATH identifies the file without opening it for reading. With O_NOFOLLOW a link yields
        // a descriptor of the link itself, which fstat does not report as a regular file. No match
        // in the folder leaves fd at -1.
        const int fd = out ? root_open(*out, O_PATH | O_NOFOLLOW) : -1;
        struct stat st {};
        regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (fd >= 0) ::close(fd);
    } catch (const RuntimeError& e) {
        ui().message_box(e.text(), MsgButtons::OK, MsgIcon::Exclamation, "Message");
        return;
    }
    // A missing file, a failed open, a link and a directory all end here with the same message.
    if (!regular) {
        ui().message_box("PHREEQC has written no output yet (dhinput.out).", MsgButtons::OK,
                         MsgIcon::Exclamation, "Message");
        return;
    }
    // Dereferencing is valid here: regular is true only after a successful open, which needs a
    // value in out.
    Text_Viewer()(*out);
}

namespace {

// Removes every entry of the folder named as PHREEQC's output in any case (a link itself, never
// what it leads to). Raises the run-time error of one that cannot be removed.
void Remove_Phreeqc_Output(const fs::path& folder) {
    for (const fs::path& f : core::Folder_Entries_Named(folder, {core::Phreeqc_Output}))
        if (root_unlink(f) != 0 && errno != ENOENT)
            raise(error_number_for(std::error_code(errno, std::generic_category()), 75), f.string());
}

} // namespace

void mnuMirtal_Click() {
    if (!Check_Model_Open()) return;
    try {
        if (ui().message_box(
                "With the model MIRTAL it is possible to calculate the species distribution of the "
                "fluids 1-6 as defined in Chemistry|Fluids Composition.\n\r\r"
                "Type 'fluid1.in' or 'fluid2.in' or ... at the DOS prompt and press return to "
                "calculate solution 1, 2, ..., respectively.\n\r\rDo you want to run MIRTAL?",
                MsgButtons::YesNo, MsgIcon::None, "Run MIRTAL?") != MsgAnswer::Yes)
            return;
        chemdb::Datfiles_available(true);
        if (!chemdb::WriteMIRTALInput()) return;
        core::Clear_Program_Output_Links(core::state().Model_Directory);
        start_program("MIRTAL.exe", {}, fs::path(core::state().Model_Directory));
    } catch (const EndProgram&) {
        // Ending the program is not a failure of this command, so it goes on to the caller
        // unreported.
        throw;
    } catch (const RuntimeError& e) {
        report(e, "mnuMirtal");
    } catch (const std::exception& e) {
        report(as_runtime_error(e), "mnuMirtal");
    }
}

void mnuPhreeqc_Click() {
    if (!Check_Model_Open()) return;
    // Any status but 2 counts as fluids not defined: nothing is asked, written or started.
    if (core::Data_Status(10, 12) != 2) {
        ui().beep();
        ui().message_box("Please define the fluids first in: Reaction|Fluids Composition.", MsgButtons::OK,
                         MsgIcon::Exclamation, "Message");
        return;
    }
    try {
        if (ui().message_box(
                "With the model PHREEQC it is possible to calculate the species distribution of the "
                "defined fluids in Chemistry|Fluids Composition.\n\r\rDo you want to run PHREEQC?",
                MsgButtons::YesNo, MsgIcon::None, "Run PHREEQC?") != MsgAnswer::Yes)
            return;
        // Without its database PHREEQC cannot run: the refusal was reported by the installer.
        if (!chemdb::MirtalDH_File_available()) return;
        if (!chemdb::WritePHREEQCInput()) return;
        const fs::path folder(core::state().Model_Directory);
        // Looked up in any case so that the program gets the name as it is spelled on disk; the
        // lower-case name stands in when nothing is found.
        const std::optional<fs::path> database = find_nocase(folder / "mirtaldh.dat");
        core::Clear_Program_Output_Links(folder);
        // What the output shows is only what this run writes: an older output (or anything else
        // of its name) goes first.
        Remove_Phreeqc_Output(folder);
        start_program(
            "phreeqc.exe",
            {"dhinput.in", core::Phreeqc_Output, database ? database->filename().string() : "mirtaldh.dat"},
            folder);
        QCoreApplication::processEvents();
        // The folder is captured by value because the tick comes after this function has returned,
        // when another model may be open. The tick also runs outside this try block, which is why
        // Show_Phreeqc_Output catches run-time errors itself. The wait does not watch the program:
        // after 3000 ms without a file, the user is told there is no output yet.
        QTimer::singleShot(Phreeqc_Output_Delay(), [folder] { Show_Phreeqc_Output(folder); });
    } catch (const EndProgram&) {
        throw;
    } catch (const RuntimeError& e) {
        report(e, "mnuPhreeqc");
    } catch (const std::exception& e) {
        report(as_runtime_error(e), "mnuPhreeqc");
    }
}

void Connect_Chemistry_Run_Commands(kdwin& w) {
    w.set_click("mnuMirtal", [] { mnuMirtal_Click(); });
    w.set_click("mnuPhreeqc", [] { mnuPhreeqc_Click(); });
}

} // namespace qx::mainwin
