#include "mainwin/model_copy_commands.h"

#include "core/arrays/perm_por.h"
#include "core/companion/record_files.h"
#include "core/companion/stem_files.h"
#include "core/display/default_settings.h"
#include "core/errors/error_log.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/startup/model_path_check.h"
#include "core/startup/model_recovery.h"
#include "core/startup/open_model.h"
#include "core/startup/recovered_target.h"
#include "core/state/state.h"
#include "display/worksheet/delete_model_files.h"
#include "mainwin/file_commands.h"
#include "mainwin/kdwin.h"
#include "mainwin/open_model_keeper.h"
#include "mainwin/prerequisite_checks.h"
#include "mainwin/staged_model.h"
#include "mainwin/window_stand_ins.h"
#include "platform/change_names.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"
#include "results/import_model.h"
#include "writer/chemistry_components.h"
#include "writer/input_command.h"
#include "writer/kd2qx.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

using core::Data_Status;
using core::state;

// The extensions (lower case, with the dot) of the files Save As leaves behind: results, text,
// plots, archives and settings; every extension beginning with ".0" (the monitoring files); and
// the backups and working copies of an editing (".t" and digits only, ".{z}", ".{p}", ".{d}"),
// which exist only while its editor is open: a new copy asks about no editing of its source.
bool left_behind(const std::string& ext) {
    static constexpr const char* kLeft[] = {".nlo", ".txt", ".plt", ".100", ".zip", ".rvb",
                                            ".ini", ".{z}", ".{p}", ".{d}", ".{k}"};
    if (ext.starts_with(".0")) return true;
    if (ext.size() > 2 && ext.starts_with(".t") &&
        std::all_of(ext.begin() + 2, ext.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    return std::any_of(std::begin(kLeft), std::end(kLeft), [&](const char* e) { return ext == e; });
}

std::string less_four(const std::string& s) {
    return s.size() >= 4 ? s.substr(0, s.size() - 4) : std::string{};
}

// The path with its folder resolved as far as it exists (links and "..").
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : r;
}

// Runs `body` with the model paths set to `path` and puts the open model's paths back afterwards.
template <class F> void with_model_paths(const std::string& path, F&& body) {
    auto& s = state();
    const std::string path_name = s.Model_Path_Name, name = s.Model_Name, folder = s.Model_Directory,
                      file = s.Model_File;
    const auto restore = [&] {
        s.Model_Path_Name = path_name;
        s.Model_Name = name;
        s.Model_Directory = folder;
        s.Model_File = file;
    };
    core::Set_Model_Paths(path);
    try {
        body();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Asks for the new model file; false when the dialog was cancelled. `confirmed`: a model file of the
// name stood and the user confirmed its replacing.
bool ask_new_model(std::string& path, std::string& title, bool& confirmed) {
    bool chosen = false;
    std::int16_t filter = 1;
    core::Show_Save_Dialog(path, title, "qx1", "Save Model As", "QX Model (*.qx1)|*.qx1", chosen, filter,
                           true, &confirmed);
    return chosen && !path.empty();
}

constexpr const char* kOverwriteProject =
    "The project already exists. Do you want to overwrite all project files?";

// The same title in the same folder as the open model, both without regard to case.
bool same_model(const std::string& path, const std::string& title) {
    const auto& s = state();
    if (!equal_nocase(less_four(title), less_four(s.Model_Name))) return false;
    return equal_nocase(resolved(less_four(path)).string(), resolved(less_four(s.Model_Path_Name)).string());
}

// Closes the progress window at the end of the import, however it ends.
struct Progress_Window_Closer {
    ~Progress_Window_Closer() {
        try {
            hooks().hide_progress_window();
        } catch (...) {
        }
    }
};

constexpr const char* kImportGeometry = "Model geometry is not properly defined in the imported file.";

// The commands that replace the open model's files wait until no editor is open.
bool Check_No_Editor() {
    if (state().Editor_State == -1) return true;
    ui().beep();
    ui().message_box("Leave the editor first.", MsgButtons::OK, MsgIcon::Exclamation, "Message");
    return false;
}

} // namespace

std::vector<std::pair<fs::path, fs::path>> Model_File_Copies(const std::string& new_path, bool shared_files) {
    const auto& s = state();
    const fs::path old_stem(core::Model_Stem());
    const fs::path old_folder = old_stem.parent_path();
    const std::string new_stem = less_four(new_path);
    const fs::path new_folder = fs::path(new_path).parent_path();

    // The model file is the open model's own, whatever else the stem holds, found by the rule every
    // reader follows ("DEMO.QX1" of a model copied from elsewhere).
    std::vector<std::pair<fs::path, fs::path>> copies{{resolve_nocase(s.Model_File), new_stem + ".qx1"}};

    // Of each extension the file the readers open; a name that several files share apart from case
    // with none of them the model's is no file of the model.
    const std::size_t stem_length = old_stem.filename().string().size();
    for (const fs::path& file : core::Find_Stem_Files(old_stem).files) {
        const std::string ext = fold_case(file.filename().string().substr(stem_length));
        if (ext == ".qx1" || ext == ".kd5" || left_behind(ext)) continue;
        copies.emplace_back(file, new_stem + core::Extension_Spelling(ext));
    }

    if (!shared_files) return copies;
    for (const std::string& shared : shared_model_files()) {
        const auto found = find_nocase(old_folder / shared);
        if (found) copies.emplace_back(*found, new_folder / shared);
    }
    return copies;
}

void Copy_Model_Files(const std::string& new_path, bool shared_files) {
    // Each source is opened once and copied from that open; each copy is a new file.
    for (const auto& [from, to] : Model_File_Copies(new_path, shared_files))
        copy_to_new_file(from, to);
}

void file_import_model_Click() {
    auto& s = state();
    if (!Check_No_Editor()) return;
    ErrorScope err{"qxwin", "file_import_model", Trap::Leave};
    err.step([&] {
        std::string source, source_title, target, target_title;
        bool chosen = false;
        std::int16_t filter = 1;
        core::Show_Open_Dialog(source, source_title, "NLO", "Import TERVAN Model",
                               "TERVAN Result file (*.NLO)|*.NLO|TERVAN Input file (*.NML)|*.NML", chosen,
                               filter);
        if (!chosen || source.empty()) return;
        core::Show_Save_Dialog(target, target_title, "qx1", "Save Model as...", "TERVAN Model (*.QX1)|*.QX1",
                               chosen, filter, false);
        if (!chosen || target.empty()) return;
        if (!core::Model_Path_Accepted(target, "Import Model")) return;
        if (!core::Model_Name_Accepted(target, "Import Model")) return;
        // A model file of the target's name in any spelling, where the model goes, is overwritten
        // only when confirmed.
        const bool confirmed = core::Existing_Target(target).has_value();
        if (confirmed && ui().message_box(kOverwriteProject, MsgButtons::YesNo, MsgIcon::None,
                                          "Overwrite project?") != MsgAnswer::Yes)
            return;
        if (!Import_Model()) {
            ui().message_box("Model import is not available yet.", MsgButtons::OK, MsgIcon::Information,
                             "Import Model");
            return;
        }
        const auto failed = [](const std::string& reason) {
            ui().message_box("Problems occured during model import!\n\r" +
                                 (reason.empty() ? std::string(kImportGeometry) : reason),
                             MsgButtons::OK, MsgIcon::Exclamation, "Import Model");
        };
        // Everything that can refuse the source is checked before anything changes.
        if (const std::string refusal = results::Import_Source_Refusal(source); !refusal.empty()) {
            failed(refusal);
            return;
        }

        // A target's folder counts only while its path leads where it did at the pick (below the
        // open model's folder, while that folder is still the one the model was opened from); the
        // opening holds the very folder checked.
        UniqueFd checked = core::Check_Target_Folder(target);
        // The target's folder and lock first: while another program has a model of its name open,
        // nothing is imported; the folder is opened once and the new model holds it.
        core::Model_Opening opening(target, "Import Model", std::move(checked));
        if (opening.refused()) return;
        // What a crash left of a change to the target's files is undone first and a journal left is
        // named once; while another program changes them, nothing is imported.
        if (!core::Recover_Model_Files(target, "Import Model")) return;
        // A model file the recovery made stand again, of which nothing was asked, is overwritten only
        // when confirmed (the question's default keeps it).
        if (!core::Replace_Recovered_Model(
                target, confirmed,
                [](const fs::path&) {
                    return ui().message_box(kOverwriteProject, MsgButtons::YesNo, MsgIcon::None,
                                            "Overwrite project?", 2) == MsgAnswer::Yes;
                },
                "Import Model"))
            return;
        // The new model is built in a folder of its own under its final names and replaces the
        // target's files only when it is complete; until then the open model stays as it is.
        Open_Model_Keeper kept;
        Staged_Model staged(target);
        bool imported = false;
        try {
            core::Set_Model_Paths(staged.staged_model().string());
            Progress_Window_Closer closer;
            hooks().show_progress_window("Initialising model import, please wait ...", 0, 10);
            writer::prbar_plus();
            // The new model's property-zone file is part of it: without it nothing is replaced.
            bool mco_failed = false;
            core::TERVAN_MIRTAL_INI(&mco_failed);
            if (mco_failed) {
                kept.restore();
                failed("The property-zone file " + fs::path(less_four(target) + ".mco").filename().string() +
                       " could not be written.");
                return;
            }
            ui().set_busy(true);
            writer::prbar_plus();
            display::Delete_Model_Files();
            writer::prbar_plus();
            core::Set_Default_Settings();
            writer::prbar_plus();
            std::int16_t success = 0, check = 0;
            core::Read_Model_File(success, check);
            writer::prbar_plus();
            core::Read_PPL_File();
            writer::prbar_plus();
            core::Set_Default_Data_Status();
            writer::prbar_plus();
            Reset_Time_Data();
            Import_Failure().clear();
            imported = Import_Model()(source, target);
            if (imported && !Complete_Imported_Model()) {
                imported = false;
                Import_Failure() =
                    "The porosity and permeability of the property zones could not be written.";
            }
            ui().set_busy(false);
            if (imported) {
                core::Set_Model_Paths(target);
                staged.commit(display::Model_Files());
                opening.opened(); // the folder it was made in held as the root of its writes
                // The plot file that the defaults named in the work folder sits beside the model.
                s.Plot_File_Name = core::Model_Stem() + ".dxf";
            }
        } catch (...) {
            ui().set_busy(false);
            kept.restore();
            throw;
        }
        if (!imported) {
            kept.restore();
            failed(Import_Failure());
            return;
        }
        hooks().set_model_caption(s.Model_Name);
        ui().message_box("Process finished.", MsgButtons::OK, MsgIcon::Information, "Import Model");
        Data_Status(1, 2) = 1;
    });
    ui().set_busy(false);
}

bool Complete_Imported_Model() {
    // Porosity and permeability that the zones define are written from them, as saving the
    // property zones does; arrays taken cell by cell stay.
    if (Data_Status(3, 12) != 2) return true;
    if (Data_Status(3, 2) != 2 && !core::Write_Perm_Por(".per")) return false;
    if (Data_Status(3, 3) != 2 && !core::Write_Perm_Por(".por")) return false;
    return true;
}

void file_save_model_as_Click() {
    auto& s = state();
    if (!Check_No_Editor()) return;
    ErrorScope err{"qxwin", "file_save_model_as", Trap::Leave};
    err.step([&] {
        if (!Check_Model_Open()) return;
        std::string path, title;
        bool confirmed = false;
        if (!ask_new_model(path, title, confirmed)) return;
        while (same_model(path, title)) {
            ui().message_box("Please choose a new project title or seperate folder.", MsgButtons::OK,
                             MsgIcon::Critical);
            if (!ask_new_model(path, title, confirmed)) return;
        }
        if (!core::Model_Path_Accepted(path, "Save Model As")) return;
        if (!core::Model_Name_Accepted(path, "Save Model As")) return;
        // What a crash left of a change to the target's files is undone first and a journal left is
        // named once (the opening of the copy says nothing again); while another program changes
        // them, nothing is copied.
        core::Recovery_Messages_Once once;
        // The target's lock first: while another program has a model of its name open, nothing
        // is copied. The opening of the copy takes this same lock.
        std::string refusal;
        const ModelLock target_lock = take_model_lock(path, refusal, [](const LockHeldElsewhere& holder) {
            return core::Take_Over_Model(holder, "Save Model As");
        });
        if (target_lock.declined()) return;
        if (!refusal.empty()) {
            ui().message_box(refusal, MsgButtons::OK, MsgIcon::Exclamation, "Save Model As");
            return;
        }
        if (!core::Recover_Model_Files(path, "Save Model As")) return;
        // A model file the recovery made stand again, of which the dialog asked nothing, is replaced
        // only on the user's word.
        if (!core::Replace_Recovered_Model(
                path, confirmed,
                [](const fs::path& found) { return core::Confirm_Replace(found, "Save Model As"); },
                "Save Model As"))
            return;
        // The copy is made whole in a folder of its own and then replaces another model of that
        // name (none of whose datasets stays beside it) and the shared files in one step: a copy
        // that fails leaves the target folder as it was.
        fs::path old_folder = fs::path(core::Model_Stem()).parent_path();
        fs::path new_folder = fs::path(path).parent_path();
        if (old_folder.empty()) old_folder = ".";
        if (new_folder.empty()) new_folder = ".";
        // The model's folder is listed only while its path leads to the folder the model was
        // opened from (a folder swapped meanwhile is refused, nothing made).
        const UniqueFd held(root_open_folder(old_folder));
        // The same folder by any spelling (a link on the way) keeps its shared files: the two
        // compared as opened for the copy's writes (a picked folder beneath its pick).
        UniqueFd into(root_open_folder(new_folder));
        struct stat a {};
        struct stat b {};
        const bool other_folder =
            !(held && into && ::fstat(held.get(), &a) == 0 && ::fstat(into.get(), &b) == 0 &&
              a.st_dev == b.st_dev && a.st_ino == b.st_ino);
        // No byte that a link leads to outside the model folder goes into the copy: such a link
        // among the files to copy refuses the whole copy before anything is made.
        std::string links_out;
        for (const auto& [from, to] : Model_File_Copies(path, other_folder))
            if (leads_out(from)) links_out += (links_out.empty() ? "" : "\n") + link_out_text(from);
        if (!links_out.empty()) throw Refusal(75, links_out);
        Staged_Model staged(path);
        Copy_Model_Files(staged.staged_model().string(), other_folder);
        std::vector<fs::path> retired;
        with_model_paths(path, [&] { retired = display::Model_Files(); });
        std::vector<std::string> shared;
        if (other_folder) shared = shared_model_files();
        staged.commit(retired, shared);
        // The copy opens beneath the folder it was made in (a folder picked stays the one picked):
        // where its path leads elsewhere by now, the opening is refused and nothing of another
        // folder is opened.
        core::Model_Opening opening(path, "Open Model", std::move(into),
                                    "The model was saved as " + path +
                                        ", but it was not opened: the folder " +
                                        fs::path(path).parent_path().string() +
                                        " is no longer the folder it was saved in. The model open "
                                        "before stays open.");
        if (opening.refused()) return;
        s.Model_Path_Name = path;
        s.Model_Name = title;
        std::int16_t ok = 0;
        core::Open_Model(path, title, ok);
        if (ok) writer::Offer_KD_Conversion();
    });
}

void Connect_Model_Copy_Commands(kdwin& w) {
    w.set_click("file_import_model", [] { file_import_model_Click(); });
    w.set_click("file_save_model_as", [] { file_save_model_as_Click(); });
}

} // namespace qx::mainwin
