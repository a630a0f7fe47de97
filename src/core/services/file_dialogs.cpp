#include "core/services/file_dialogs.h"

#include "core/services/hooks.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

struct DialogMemory {
    std::string initial_folder;
    int filter_index = 1;
    std::string last_folder;        // the folder of the file chosen last
    bool preferences_asked = false; // the preferences were offered once in this run
};

DialogMemory& memory() {
    static DialogMemory m;
    return m;
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The folder a dialog starts in: the default model folder of qx.ini when it names an existing
// folder, else the open model's folder, else the folder of the file chosen last, else the home
// folder; never the process's current folder. Without a qx.ini the preferences dialog comes first,
// once in a run: after a Cancel there the dialogs go on without asking again.
void prepare_initial_folder(ErrorScope& err) {
    const std::string ini = (program_folder() / "qx.ini").string();
    bool have_ini = false;
    err.step([&] { have_ini = Settings_File_Exists(ini); });
    if (!have_ini && !memory().preferences_asked) {
        memory().preferences_asked = true;
        err.step([] { hooks().Show_Browse(); });
        err.step([&] { have_ini = Settings_File_Exists(ini); });
    }
    std::string model_folder;
    if (have_ini) err.step([&] { model_folder = GetModelPath(ini); });
    const std::string& open_model = state().Model_Directory;
    if (is_folder(model_folder))
        memory().initial_folder = model_folder;
    else if (is_folder(open_model))
        memory().initial_folder = open_model;
    else if (is_folder(memory().last_folder))
        memory().initial_folder = memory().last_folder;
    else
        memory().initial_folder = user_home_folder().string();
}

// Remembers the folder of a chosen file for the next dialog.
void remember_folder(const std::string& path) {
    memory().last_folder = fs::path(path).parent_path().string();
}

std::string bare_extension(const std::string& ext) {
    return !ext.empty() && ext.front() == '.' ? ext.substr(1) : ext;
}

bool ends_with_extension(const std::string& path, const std::string& ext) {
    return ends_with_nocase(path, "." + ext);
}

// A file of the name `path` in any spelling: the one the readers find, else the first of several.
std::optional<fs::path> existing_spelling(const std::string& path) {
    if (auto found = find_nocase(path)) return found;
    const std::vector<fs::path> all = case_variants(path);
    if (all.empty()) return std::nullopt;
    return all.front();
}

// Runs the dialog; nothing after Cancel or a failure of the dialog itself.
std::optional<std::string> run_dialog(bool save, const std::string& DefaultExt,
                                      const std::string& DialogTitle, const std::string& Filter,
                                      int& selected, bool confirm_overwrite = true) {
    FileDialogRequest r;
    r.title = DialogTitle;
    r.filter = Filter;
    r.filter_index = memory().filter_index;
    r.initial_folder = memory().initial_folder;
    r.default_extension = bare_extension(DefaultExt);
    selected = r.filter_index;
    r.selected_filter_index = &selected;
    r.confirm_overwrite = confirm_overwrite;
    try {
        return save ? ui().save_file(r) : ui().open_file(r);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

void Show_Open_Dialog(std::string& FileName, std::string& FileTitle, const std::string& DefaultExt,
                      const std::string& DialogTitle, const std::string& Filter, bool& Chosen,
                      std::int16_t& FilterIndex) {
    ErrorScope err{"GLO", "Show_Open_Dialog", Trap::Quiet};
    Chosen = true;
    prepare_initial_folder(err);
    int selected = 1;
    const auto path = run_dialog(false, DefaultExt, DialogTitle, Filter, selected);
    if (!path) {
        Chosen = false;
        return;
    }
    memory().filter_index = selected;
    FilterIndex = static_cast<std::int16_t>(selected);
    FileName = *path;
    FileTitle = fs::path(*path).filename().string();
    remember_folder(*path);
    user_picked_to_read(*path); // read where it leads, also as a link to another disk
}

void Show_Save_Dialog(std::string& FileName, std::string& FileTitle, const std::string& DefaultExt,
                      const std::string& DialogTitle, const std::string& Filter, bool& Chosen,
                      std::int16_t& FilterIndex, bool ConfirmOverwrite) {
    ErrorScope err{"GLO", "Show_Save_Dialog", Trap::Quiet};
    FileName.clear();
    FileTitle.clear();
    prepare_initial_folder(err);
    memory().filter_index = 1;
    Chosen = true;
    int selected = 1;
    auto path = run_dialog(true, DefaultExt, DialogTitle, Filter, selected, ConfirmOverwrite);
    if (!path) {
        Chosen = false;
        return;
    }
    memory().filter_index = selected;
    FilterIndex = static_cast<std::int16_t>(selected);
    const std::string ext = bare_extension(DefaultExt);
    const bool appended = !ext.empty() && !ends_with_extension(*path, ext);
    if (appended) *path += "." + ext;
    // The dialog confirmed the name as typed when a file of exactly that name exists; a file of
    // the name with its extension, or of the name in another spelling, is confirmed here.
    if (ConfirmOverwrite && (appended || !file_exists(*path))) {
        if (const auto existing = existing_spelling(*path);
            existing &&
            ui().message_box(existing->string() + " already exists.\r\nDo you want to replace it?",
                             MsgButtons::YesNo, MsgIcon::Exclamation, DialogTitle, 2) != MsgAnswer::Yes) {
            Chosen = false;
            return;
        }
    }
    FileName = *path;
    FileTitle = fs::path(*path).filename().string();
    remember_folder(*path);
    user_picked(*path); // a folder a link leads out to is written as the user sees it
}

void Reset_File_Dialog() {
    memory() = DialogMemory{};
}

} // namespace qx::core
