// The cell editor's leave command: the shown layer saved, the stress-period dialog offered, the
// save question, and what Yes and No do for a dataset editing, its zones included.

#include "mainwin/cell_editor.h"
#include "mainwin/cell_editor_internal.h"

#include "core/arrays/dataset_backup.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_layout.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/editor_backups.h"
#include "core/arrays/found_backups.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/record_files.h"
#include "core/formats/digitized_points.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/redraw.h"
#include "mainwin/dataset_commands.h"
#include "mainwin/kdwin.h"
#include "mainwin/mineral_individual_window.h"
#include "mainwin/worksheet.h"
#include "mainwin/worksheet_stand_ins.h"
#include "mainwin/zone_editor.h"
#include "platform/change/replace_together.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/ui.h"
#include "structure/grid_refinement.h"

#include <QCoreApplication>
#include <QLabel>

#include <memory>

#include <sys/stat.h>

namespace qx::mainwin {

using namespace cell_editor_detail;

namespace {

void ask_leave_without_dialog() {
    st().Period_Dialog_Result = 4;
}

// Yes of a dataset editing, once its change (put_yes_in_place) put the model file, the zones and
// the record that the editing was kept in place.
void leave_yes(Leave_Failures& failed) {
    auto& s = st();
    display::Clear_Worksheet_Persistent();
    failed.attempt(model_file(), [] { core::Set_Menu_Items(); });
    s.Current_Period = 1;
    // The backups go as one: the record that this editing was kept came with its change, and
    // goes after the last of them; the next opening finishes what a stop left.
    std::vector<std::int16_t> group;
    for (int k = 1; k <= s.Data_Layer_Count; ++k)
        group.push_back(slot_dataset(k));
    // The change gave it the umask's bits: where those let others write it, it is written again
    // as a record no one else may write, so that it counts as ours at the next opening whatever
    // the umask. It is in place already: a failure here leaves it as the change made it, binding
    // the same backups (a record of the user's own, which keeps them from a put-back all the same).
    try {
        struct stat st {};
        if (root_lstat(core::Kept_Record_File(), st) == 0 && S_ISREG(st.st_mode) &&
            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            core::Write_Kept_Record(group);
    } catch (const RuntimeError&) {
    }
    bool all_gone = true;
    for (const std::int16_t n : group) {
        const std::string backup = ".T" + std::to_string(n);
        all_gone = failed.attempt(companion(backup), [&] { delete_if_exists(backup); }) && all_gone;
    }
    if (all_gone) failed.attempt(companion(".{K}"), [] { core::Remove_Kept_Record(); });
    if (s.Edit_Dataset == kDigitizerDataset)
        failed.attempt(companion(".d97"), [] { copy_if_exists(".{d}", ".d97"); });
    failed.attempt(companion(".{d}"), [] { delete_if_exists(".{d}"); });
    if (s.Edit_Integer_Values) {
        // A zone file refused at entry and left alone in this editing stays as it is.
        // The zones and the parameter list are in place (put_yes_in_place): their working
        // copies go.
        failed.attempt(companion(".{Z}"), [] { delete_if_exists(".{Z}"); });
        failed.attempt(companion(".{P}"), [] { delete_if_exists(".{P}"); });
    }
    s.First_Parameter_Index = 0;
}

// Yes of a dataset editing, before anything else of it: the model file with what saving the
// dataset sets (Select_Parameter_Files) and the record that this editing was kept (".{K}") are put
// in place as one change, so that no stop leaves a file of the Yes changed without that record;
// while zones are edited the zone file and the parameter list go with them from their working
// copies ".{Z}" and ".{P}", and for the zone map the arrays that follow the zones are built into
// it, so they are never in place beside the old zones. A zone file refused at entry and left alone
// in this editing stays as it is. The error's text when it fails (every file then as it was), else
// empty.
struct Yes_Refusal {
    std::string text;
    bool folder_changed = false; // the model's folder is no longer the one it was opened from
};
Yes_Refusal put_yes_in_place() {
    auto& s = st();
    std::vector<FileReplacement> files;
    const auto& ez = editing_zones();
    std::filesystem::path at = companion(".{Z}");
    try {
        if (s.Edit_Integer_Values) {
            if (const auto z = find_nocase(core::Companion_File(".{Z}")); z && !(ez.refused && !ez.changed))
                files.push_back({core::dataset_file_required(static_cast<std::int16_t>(s.Edit_Dataset + 100)),
                                 read_copy_source(*z)});
            at = companion(".{P}");
            if (const auto p = find_nocase(core::Companion_File(".{P}")))
                files.push_back({companion(".ppl"), read_copy_source(*p)});
        }
        at.clear(); // the grouped replace and the builds name the file they failed on
        // The model file's mark and the record that this editing is kept go with the files of the
        // Yes: from here on no opening offers the editing's backups for a put-back.
        std::vector<std::int16_t> group;
        for (int k = 1; k <= s.Data_Layer_Count; ++k)
            group.push_back(slot_dataset(k));
        // The datasets the editing wrote in place are files of the change too: its journal records
        // each with its backup, so that an opening after a stop puts them back with the change, or
        // keeps them with it.
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> edited;
        for (const std::int16_t n : group)
            if (const auto backup = find_nocase(core::T_File_Name(n)))
                edited.emplace_back(core::dataset_file_required(n), *backup);
        core::Commit_Model_Change([&](core::Model_Change& change) {
            for (FileReplacement& f : files)
                change.add(f.target, std::move(f.bytes));
            for (const auto& [file, backup] : edited)
                change.edited(file, backup);
            change.add(core::Kept_Record_File(), core::Kept_Record_Bytes(group));
            core::Data_Status(1, 2) = 1;
            std::int16_t flag = 0;
            core::Select_Parameter_Files(flag, &change);
        });
    } catch (const EndProgram&) {
        throw;
    } catch (const std::exception& e) {
        return {core::Text_Naming(at, as_runtime_error(e).text()), folder_refusal(e).has_value()};
    }
    return {};
}

void leave_no(Leave_Failures& failed) {
    auto& s = st();
    display::Clear_Worksheet_Persistent();
    const bool mesh = s.Editor_State == 0;
    const int count = s.Data_Layer_Count;
    std::vector<std::int16_t> group;
    for (int k = 1; k <= count; ++k)
        group.push_back(slot_dataset(k));
    const std::int16_t dataset = s.Edit_Dataset;
    failed.attempt(model_file(), [] {
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
    });
    failed.attempt(companion(".ppl"), [] { core::Read_PPL_File(); });
    failed.attempt(companion(".upl"), [] { core::Read_UPL_File(); });
    failed.attempt(companion(".xy"), [] { core::Read_Grid_Position(); });
    if (mesh) {
        s.Show_Mesh = s.Saved_Show_Mesh;
    } else {
        for (std::int16_t n : group)
            failed.put_back(dataset_named(n), [n] { core::Restore_T_File(n); });
        failed.put_back(companion(".{Z}"), [] { delete_if_exists(".{Z}"); });
        if (dataset == kDigitizerDataset)
            failed.put_back(companion(".{d}"), [] { delete_if_exists(".{d}"); });
        failed.put_back(companion(".{P}"), [] { delete_if_exists(".{P}"); });
    }
    s.First_Parameter_Index = 0;
}

} // namespace

// ---- Leaving ----

void File_Leave_Editor_Click() {
    auto& s = st();
    kdwin& w = main_window();
    erase_cursor();
    Drop_Zone_Being_Drawn();
    // Values that cannot be written cannot be saved: Yes then keeps the editor, and No, which puts
    // the files back, still leaves it.
    bool unsaved = false;
    if (s.Editor_State != 0) {
        Leave_Failures layer;
        layer.attempt(dataset_named(slot_dataset(1)), [] { save_shown_layer(saved_layer()); });
        if (layer.texts.empty()) layer.attempt(companion(".{d}"), [] { core::Write_Digitized_Points(); });
        if (!layer.texts.empty()) {
            unsaved = true;
            ui().message_box(
                "The values on screen cannot be written: " + layer.texts.front() +
                    (layer.folder_changed
                         ? "\nThey cannot be saved: leave the editor with No and open the model again."
                         : "\nThey cannot be saved: Yes keeps the editor open; No leaves it and puts "
                           "its files back as they were."),
                MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
        }
    }

    if (s.Model_Header.NPER > 1 && s.Edit_Transient) {
        if (editor_stand_ins().Transient_data)
            editor_stand_ins().Transient_data();
        else
            ask_leave_without_dialog();
        switch (s.Period_Dialog_Result) {
        case 1:
            // The editor stays open for the chosen period; a close of the window waits as well.
            s.Leave_Cancelled = -1;
            if (s.Edit_Dataset == 11)
                packages_wel1_Click(false);
            else if (s.Edit_Dataset == 83)
                Tools_presentation_Click(false);
            return;
        case 3:
            draw_cursor_if_hidden();
            s.Leave_Cancelled = -1;
            Draw_Zones();
            focus_worksheet();
            return;
        default:
            break;
        }
    }

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    s.Leave_Cancelled = 0;
    const MsgAnswer a = ui().message_box("Save changes to " + s.Edit_Parameter_Title + "?",
                                         MsgButtons::YesNoCancel, MsgIcon::Question, {}, 1);
    if (a == MsgAnswer::Yes && !unsaved && s.Editor_State != 0) {
        const Yes_Refusal error = put_yes_in_place();
        if (!error.text.empty()) {
            // Nothing else of the Yes is done: the backups stay, so that No still puts every
            // dataset back, and the edits wait in their working copies. The layers the editing
            // left are in their datasets already: those are named with their backups, so that
            // the failure never says that nothing was changed while one of them was.
            unsaved = true;
            std::string waits;
            for (const char* ext : {".{Z}", ".{P}"})
                if (const auto f = find_nocase(core::Companion_File(ext)))
                    waits += (waits.empty() ? "" : " and ") + f->string();
            std::vector<std::int16_t> group;
            for (int k = 1; k <= s.Data_Layer_Count; ++k)
                group.push_back(slot_dataset(k));
            const std::string said =
                core::Failure_With_Edited_Files(error.text, core::Datasets_Edited_In_Place(group));
            ui().message_box(
                "The values of " + s.Edit_Parameter_Title + " were not saved: " + said +
                    (waits.empty() ? std::string("\n") : "\nThe edits wait in " + waits + ". ") +
                    (error.folder_changed
                         ? "The editor stays open: leave it with Leave Editor > No and open the "
                           "model again."
                         : "The editor stays open: Leave Editor > Yes tries again; No puts every "
                           "dataset back as it was."),
                MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
        }
    }
    // A refinement is built whole before Yes writes anything, and put in place with what the Yes
    // saves as one change. A dataset that cannot be read or built, and a change that fails, refuse
    // the whole of it: the mesh-size editor stays open with its widths and factors, every file as
    // it was.
    bool refused = false;
    std::unique_ptr<structure::Refinement_Change> refinement;
    if (a == MsgAnswer::Yes && !unsaved && s.Editor_State == 0 && refinement_asked() &&
        editor_stand_ins().Build_Grid_Refinement) {
        try {
            refinement = editor_stand_ins().Build_Grid_Refinement(true);
        } catch (const EndProgram&) {
            throw;
        } catch (const std::exception& e) {
            refused = true;
            say_refinement_refused(e);
        }
    }
    Leave_Failures failed;
    bool stays = true;
    if (a == MsgAnswer::Yes && !unsaved && !refused) {
        stays = false;
        if (refinement)
            stays = !leave_yes_refined(*refinement, failed);
        else if (s.Editor_State == 0)
            stays = !leave_yes_mesh(failed);
        else
            leave_yes(failed);
    } else if (a == MsgAnswer::No) {
        stays = false;
        leave_no(failed);
    }
    if (stays) { // Cancel, and a refused refinement: the editor stays open
        s.Leave_Cancelled = -1;
        if (s.Editor_State == 0) {
            Clear_Worksheet_Transient();
            Draw_Model_Grid(s.Current_Layer, -1, -1);
        }
        Draw_Zones();
        focus_worksheet();
        draw_cursor_if_hidden();
        return;
    }
    for (int i = 0; i <= 10; ++i)
        w.Value_Display(i)->setVisible(false);
    s.Edit_Integer_Values = 0;
    failed.attempt(model_file(), [&] { w.Set_Main_Mode(1); });
    if (!failed.texts.empty()) {
        // No puts back what the editing wrote (a mesh-size editing writes nothing) and reads the
        // model again: where nothing failed to be put back, every file is as it was.
        std::string text =
            a != MsgAnswer::No
                ? "The values of " + s.Edit_Parameter_Title + " were saved, but this could not be done:"
            : failed.put_back_failed
                ? "Not everything of " + s.Edit_Parameter_Title + " could be put back as it was:"
                : s.Edit_Parameter_Title +
                      " was left without saving; every file is as it was, but this could not "
                      "be done:";
        for (const std::string& f : failed.texts)
            text += "\n" + f;
        ui().message_box(text, MsgButtons::OK, MsgIcon::Exclamation, "Leave Editor");
    }
    if (s.Mineral_Edit_Active) Reshow_MineralIndividual();
}

} // namespace qx::mainwin
