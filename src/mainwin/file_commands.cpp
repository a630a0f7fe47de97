#include "mainwin/file_commands.h"

#include "core/companion/observation_file.h"
#include "core/companion/record_files.h"
#include "core/companion/stress_periods.h"
#include "core/display/default_settings.h"
#include "core/errors/error_log.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/file_dialogs.h"
#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/services/qt/browse.h"
#include "core/startup/model_path_check.h"
#include "core/startup/model_recovery.h"
#include "core/startup/open_model.h"
#include "core/startup/recent_files.h"
#include "core/startup/recovered_target.h"
#include "core/state/state.h"
#include "display/worksheet/delete_model_files.h"
#include "mainwin/kdwin.h"
#include "mainwin/open_model_keeper.h"
#include "mainwin/staged_model.h"
#include "platform/change/recovery.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "writer/kd2qx.h"

#include <filesystem>
#include <optional>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

using core::Data_Status;
using core::state;

std::string file_title(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Brings an existing property-zone file of the model to the current number of zones.
void complete_property_file(const std::string& path) {
    if (find_nocase(path.substr(0, path.size() - 4) + ".mco")) core::TERVAN_REWRITE_MCO(path);
}

// Builds a new model under the model paths, which name its staging folder (holding at most the
// stem's record settings, `upl_kept`). Every file of the model is written there; false when one
// could not be, or a step before it failed, after one message: the writer's own where it shows
// one, else the command's (`err`, which leaves).
bool build_new_model(ErrorScope& err, bool upl_kept) {
    bool failed = false;
    core::SIMULATION_TYPE_PARAMETER(&failed);
    if (!failed) core::TERVAN_MIRTAL_INI(&failed);
    if (failed) return false;
    err.step([] { display::Delete_Model_Files(); });
    err.step([] { core::Set_Default_Settings(); });
    err.step([] {
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
    });
    err.step([] { core::Read_PPL_File(); });
    if (upl_kept) {
        // The kept file is only read: one the reader cannot take is reported and stays as it is.
        ErrorScope read{"qxwin", "file_new_model", Trap::Next};
        read.step([] { core::Read_UPL_File(); });
    } else {
        err.step([] { core::Read_UPL_File(); });
    }
    // The folder holds no observation file: the tables are the defaults, written as the model's
    // file here, where a failed write ends the command (the reader would pass over it).
    err.step([] {
        core::Load_Observation_Tables();
        core::Write_Observation_File();
    });
    if (err.left()) return false;
    core::Set_Default_Data_Status();
    err.step([] { Reset_Time_Data(); });
    Data_Status(1, 1) = 1;
    Data_Status(9, 5) = Data_Status(9, 6) = Data_Status(9, 7) = 48;
    // Writes the model file.
    err.step([] { core::Update_Menus(); });
    return !err.left();
}

} // namespace

void file_new_model_Click() {
    auto& s = state();
    std::string path, title;
    bool chosen = false, confirmed = false;
    std::int16_t filter = 1;
    core::Show_Save_Dialog(path, title, "qx1", "New Model", "QX models (*.qx1)|*.qx1", chosen, filter, true,
                           &confirmed);
    if (!chosen || !ends_with_nocase(path, ".qx1")) return;
    if (!core::Model_Path_Accepted(path, "New Model")) return;
    if (!core::Model_Name_Accepted(path, "New Model")) return;

    // The dialog asked for the model file in any spelling; the KD model file of the stem, which is
    // deleted with the rest, is asked for here, looked up where the new model goes.
    const std::string stem = path.substr(0, path.size() - 4);
    ErrorScope check{"qxwin", "file_new_model", Trap::Leave};
    std::optional<fs::path> kd5;
    check.step([&] { kd5 = core::Existing_Target(stem + ".kd5"); });
    if (check.left() ||
        (kd5 && ui().message_box(kd5->string() + " already exists. Do you want to replace it?",
                                 MsgButtons::YesNo, MsgIcon::Exclamation, "New Model") != MsgAnswer::Yes))
        return;
    // A target's folder counts only while its path leads where it did at the pick (below the open
    // model's folder, while that folder is still the one the model was opened from); the opening
    // holds the very folder checked.
    UniqueFd checked;
    check.step([&] { checked = core::Check_Target_Folder(path); });
    if (check.left()) return;

    // The new model's folder and lock first: while another program has a model of this name
    // open, nothing is made; the folder is opened once and the new model holds it.
    core::Model_Opening opening(path, "New Model", std::move(checked));
    if (opening.refused()) return;
    // A change to files of this name that a crash stopped is undone first, so that its journal
    // never undoes anything of the new model; a journal left is named once, and while another
    // program changes the files nothing is made (nor where the folder picked is another by now).
    bool recovered = false;
    check.step([&] { recovered = core::Recover_Model_Files(path, "New Model"); });
    if (!recovered) return;
    // A model file the recovery made stand again, of which the dialog asked nothing, is replaced
    // only on the user's word.
    bool replace = false;
    check.step([&] {
        replace = core::Replace_Recovered_Model(
            path, confirmed, [](const fs::path& found) { return core::Confirm_Replace(found, "New Model"); },
            "New Model");
    });
    if (!replace) return;
    // The new model is built in a folder of its own under its final names and replaces the files
    // of the name in one change once its model file is written: until then the folder and the
    // open model stay as they are.
    Open_Model_Keeper kept;
    // A step that fails ends the command: the new model is not complete.
    ErrorScope err{"qxwin", "file_new_model", Trap::Leave};
    std::optional<Staged_Model> staged;
    bool upl_kept = false;
    err.step([&] {
        staged.emplace(core::Model_File_For(path));
        // Built under the paths of the staging folder, whose error log goes with it.
        core::Set_Model_Paths(staged->staged_model().string());
        // The deletion leaves the stem's record settings, which the new model reads; a link that
        // leads out of the folder counts as none, so nothing it leads to enters the new model (one
        // that turns out to lead out only at the copy's own open is refused, naming it).
        if (const auto upl = find_nocase(stem + ".upl"); upl && !leads_out(*upl)) {
            copy_to_new_file(*upl, staged->staged_model().parent_path() /
                                       (fs::path(stem).filename().string() + ".upl"));
            upl_kept = true;
        }
    });
    ui().set_busy(true);
    const bool built = !err.left() && build_new_model(err, upl_kept);

    // The older model's files go in the same change as the new ones come, the new model file last.
    bool committed = false;
    if (built) {
        core::Set_Model_Paths(path);
        err.step([&] {
            try {
                staged->commit(display::Model_Files());
            } catch (...) {
                kept.restore();
                throw;
            }
            opening.opened(); // the folder it was made in held as the root of its writes
            committed = true;
        });
    }
    ui().set_busy(false);
    if (!committed) {
        // The staging folder goes with what was built in it (the error log of the failure too).
        kept.restore();
        return;
    }
    core::Log_Model_Opened(path);
    // The plot file that the defaults named in the work folder sits beside the model.
    s.Plot_File_Name = core::Model_Stem() + ".dxf";
    hooks().set_model_caption(s.Model_Name);
    err.step([&] { core::Update_Recent_Files(s.Model_Path_Name); });
}

void file_open_model_Click() {
    auto& s = state();
    if (!s.Model_Path_Name.empty() && core::Get_State_Flag()) {
        ui().beep();
        return;
    }
    const std::string kept_path = s.Model_Path_Name, kept_name = s.Model_Name;
    s.Model_Header_Backup = s.Model_Header;

    std::string path, title;
    bool chosen = false;
    std::int16_t filter = 1;
    core::Show_Open_Dialog(path, title, "kd5", "Open model",
                           "QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5", chosen, filter);
    if (!chosen) {
        // A cancelled dialog leaves every model and its error log as they were.
        s.Model_Header = s.Model_Header_Backup;
        s.Model_Path_Name = kept_path;
        s.Model_Name = kept_name;
        return;
    }
    if (!core::Model_Path_Accepted(path, "Open Model")) return;
    if (!ends_with_nocase(path, "kd5") && !ends_with_nocase(path, "qx1")) {
        ui().message_box(path + " is not a model file of QX 1 or KD 5.", MsgButtons::OK, MsgIcon::Critical);
        return;
    }
    // A refused file changes nothing: no error log, no property-file rewrite, the old model stays.
    // What a crash left of a change to its files is undone before it is read (and Open_Model looks
    // again: each message is shown once).
    core::Recovery_Messages_Once once;
    // What the opening writes goes beneath its folder, opened once; while another program has
    // the model open or changes its files, nothing is opened or written.
    core::Model_Opening opening(path, "Open Model"); // a nested opening marks it opened
    if (opening.refused()) return;
    if (!core::Recover_Model_Files(path)) return;
    if (!core::Model_File_Accepted(path)) return;
    core::Log_Model_Opened(path);
    complete_property_file(path);
    std::int16_t ok = 0;
    core::Open_Model(path, title, ok);
    if (ok) writer::Offer_KD_Conversion();
}

void RecentUsed_Click(std::int16_t Index) {
    const std::string path = hooks().menu_tag(core::Recent_Item_Name(Index));
    std::int16_t ok = 0;
    if (!core::Model_Path_Accepted(path, "Open Model")) {
        core::Remove_Recent_Entry(Index);
        return;
    }
    // What a crash left of a change to its files is undone before it is looked for and read.
    core::Recovery_Messages_Once once;
    // What the opening writes goes beneath its folder, opened once; while another program has
    // the model open or changes its files, nothing is opened or written, and the entry stays.
    core::Model_Opening opening(path, "Open Model"); // a nested opening marks it opened
    if (opening.refused()) return;
    if (!path.empty() && !core::Recover_Model_Files(path)) return;
    if (core::File_Exists(path)) {
        if (core::Model_File_Accepted(path)) {
            complete_property_file(path);
            core::Log_Model_Opened(path);
            core::Open_Model(path, file_title(path), ok);
            if (ok) writer::Offer_KD_Conversion();
        }
    } else {
        ui().beep();
        ui().message_box("Could not find " + path, MsgButtons::OK, MsgIcon::Critical);
    }
    if (!ok) core::Remove_Recent_Entry(Index);
}

void file_SetDir_Click() {
    ErrorScope err{"qxwin", "file_SetDir", Trap::Leave};
    err.step([] { core::Show_Browse(); });
}

void Reset_Time_Data() {
    auto& s = state();
    core::Read_TRN_File();
    core::Write_TRN_File();
    s.Grid_Left = 0;
    s.Grid_Top = 0;
    s.Grid_Rad = 0;
    s.Grid_Moved = 0;
    static constexpr std::int32_t colours[] = {0, 16711680, 255, 16448, 8454143, 255, 16448, 8454143};
    if (!s.DXF_Map_List.dimensioned() || s.DXF_Map_List.ubound() < 8) s.DXF_Map_List.redim_preserve({0, 8});
    for (int n = 1; n <= 8; ++n) {
        auto& m = s.DXF_Map_List(n);
        m.File.clear();
        m.Shift_X = 0;
        m.Shift_Y = 0;
        m.Factor = 1.0f;
        m.Display = 0;
        m.Color = colours[n - 1];
    }
}

void Connect_File_Commands(kdwin& w) {
    w.set_click("file_new_model", [] { file_new_model_Click(); });
    w.set_click("file_open_model", [] { file_open_model_Click(); });
    w.set_click("file_SetDir", [] { file_SetDir_Click(); });
    for (std::int16_t i = 0; i < 4; ++i)
        w.set_click(core::Recent_Item_Name(i), [i] { RecentUsed_Click(i); });
}

} // namespace qx::mainwin
