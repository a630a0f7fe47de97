/*
 * Writes the simulator's input and starts the simulator in the model folder. mnuTervanCreate_Click
 * offers the run as soon as the input is written, and mnuTervanRun_Click repeats the model check
 * because the menu also reaches it directly. A run passes its file and status checks, gets the
 * chemistry databases ready and only then starts programs through start_in_model_folder. The
 * commands hand no data to each other; they meet in the shared state, the status table and the
 * files.
 */
#include "mainwin/tervan_commands.h"

#include "chemdb/database_copies.h"
#include "chemdb/pitzer_database.h"
#include "core/companion/program_outputs.h"
#include "core/errors/error_log.h"
#include "core/modelfile/status_table.h"
#include "core/services/busy_pointer.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/prerequisite_checks.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/input_command.h"
#include "writer/run_settings_reader.h"
#include "writer/solubility_files.h"
#include "writer/writer_trap.h"

#include <filesystem>

namespace qx::mainwin {

namespace {

using core::Data_Status;
using core::state;

// Starts a program of the program folder in the model folder, once no link there that leads out
// bears a name it writes. A program that is not there is named as the README lists it; one that
// cannot be started is reported under the command's name.
bool start_in_model_folder(const std::string& program) {
    try {
        // Inside the try, so a RuntimeError raised here also keeps the program from starting.
        core::Clear_Program_Output_Links(state().Model_Directory);
        start_program(program, {}, std::filesystem::path(state().Model_Directory));
        return true;
    } catch (const RuntimeError& e) {
        if (e.number() == 53) {
            ui().beep();
            ui().message_box(missing_program_text(program), MsgButtons::OK, MsgIcon::Exclamation, "Message");
        } else {
            core::Show_Error_Message(e.number(), "qxwin", "mnuTervanRun", e.text());
        }
        return false;
    }
}

} // namespace

void mnuTervanCreate_Click() {
    if (!Check_Model_Open()) return;
    if (!Check_Decimal_Point()) return;
    core::BusyPointer busy;
    if (!writer::CreateTervanInput()) return;
    const MsgAnswer answer =
        ui().message_box("     Inputfile successfully created.\n\r\r     You want to run TERVAN?",
                         MsgButtons::YesNo, MsgIcon::None, "Create TERVAN Input File");
    // The run gets its own trap, separate from the writing that has already succeeded.
    writer::Writer_Trap trap{"Tervan", "CreateTervanInput"};
    if (answer == MsgAnswer::Yes) trap.step([] { mnuTervanRun_Click(); });
}

void mnuTervanRun_Click() {
    if (!Check_Model_Open()) return;
    auto& s = state();
    if (!find_nocase(core::Companion_File(".nml"))) {
        ui().beep();
        ui().message_box("Creat the input file first in: |Models|Create TERVAN Inputfile", MsgButtons::OK,
                         MsgIcon::Exclamation, "Message");
        return;
    }
    // A 1 here blocks the run; mnuTransportR_Click, for one, sets it when it switches the
    // transport entry.
    if (Data_Status(1, 2) == 1) {
        ui().beep();
        ui().message_box(
            "You have either edited the model or creation of the input file was not successfull.",
            MsgButtons::OK, MsgIcon::Exclamation, "Create a new input file");
        return;
    }
    const bool reactions = Data_Status(10, 8) != 0;
    // Only reactions with chemistry model 1 take the first branch; a model without reactions still
    // goes to Datfiles_available, which is told so by the flag.
    if (reactions && Data_Status(10, 13) == 1)
        chemdb::MirtalDH_File_available();
    else
        chemdb::Datfiles_available(reactions);
    // Chemistry models 2 and 4 need their solubility files copied before the simulator starts, so
    // a failure ends the command here.
    try {
        if (reactions && Data_Status(10, 13) == 2) writer::Copy_Solubility_Datfiles();
        if (reactions && Data_Status(10, 13) == 4) writer::Copy_Solubility_Datfiles();
    } catch (const RuntimeError& e) {
        core::Show_Error_Message(e.number(), "qxwin", "mnuTervanRun", error_case_text(e));
        return;
    }

    if (!start_in_model_folder(s.Feature_Flag ? "tervan.bat" : "tervan.exe")) return;
    // An empty LINFO calls the settings reader first, because the next line takes the information
    // level from it. A level of 5 then starts the second program; another level ends the command.
    if (s.LINFO.empty()) writer::TervanSteuerzeichen();
    if (read_number(s.LINFO) == 5) start_in_model_folder("TimeInfo.exe");
}

void Connect_Tervan_Commands(kdwin& w) {
    w.set_click("mnuTervanCreate", [] { mnuTervanCreate_Click(); });
    w.set_click("mnuTervanRun", [] { mnuTervanRun_Click(); });
}

} // namespace qx::mainwin
