#include "core/services/file_dialogs.h"

#include "core/services/hooks.h"
#include "core/services/settings_files.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/settings_store.h"
#include "platform/ui.h"

#include <filesystem>
#include <optional>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

struct DialogMemory {
    std::string initial_folder;
    int filter_index = 1;
};

DialogMemory& memory() {
    static DialogMemory m;
    return m;
}

// The initial folder from qx.ini, or the preferences dialog when there is no qx.ini yet. A dialog
// with no folder yet starts in the folder the preferences just saved, else in the home folder; it
// never depends on the process's current folder.
void prepare_initial_folder(ErrorScope& err) {
    const std::string ini = (program_folder() / "qx.ini").string();
    bool have_ini = false;
    err.step([&] { have_ini = Settings_File_Exists(ini); });
    if (!have_ini)
        err.step([] { hooks().Show_Browse(); });
    else
        err.step([&] { memory().initial_folder = GetModelPath(ini); });
    if (!memory().initial_folder.empty()) return;
    if (!have_ini)
        err.step([&] {
            if (Settings_File_Exists(ini)) memory().initial_folder = GetModelPath(ini);
        });
    if (memory().initial_folder.empty()) memory().initial_folder = user_home_folder().string();
}

std::string bare_extension(const std::string& ext) {
    return !ext.empty() && ext.front() == '.' ? ext.substr(1) : ext;
}

bool ends_with_extension(const std::string& path, const std::string& ext) {
    return ends_with_nocase(path, "." + ext);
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
    if (!ext.empty() && !ends_with_extension(*path, ext)) {
        *path += "." + ext;
        // The dialog confirmed the name as typed; the name with its extension is confirmed here.
        if (ConfirmOverwrite && find_nocase(*path) &&
            ui().message_box(*path + " already exists.\r\nDo you want to replace it?", MsgButtons::YesNo,
                             MsgIcon::Exclamation, DialogTitle, 2) != MsgAnswer::Yes) {
            Chosen = false;
            return;
        }
    }
    FileName = *path;
    FileTitle = fs::path(*path).filename().string();
}

void Reset_File_Dialog() {
    memory() = DialogMemory{};
}

} // namespace qx::core
