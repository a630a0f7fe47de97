#include "core/services/file_dialogs.h"

#include "core/services/hooks.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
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

// The folder `path` lies in, opened (O_PATH) as root_open_folder opens it, with `as_picked` beneath
// the descriptor held with a folder the user picked whatever its path leads to now (a look at what
// the pick holds); invalid when the folder is not there.
UniqueFd target_folder(const fs::path& path, bool as_picked) {
    const fs::path folder = folder_of(path);
    std::optional<PickedAsHeld> held;
    if (as_picked) held.emplace();
    UniqueFd fd(root_open_folder(folder));
    if (!fd && errno != ENOENT && errno != ENOTDIR)
        throw Refusal(75, std::string(error_text(75)) + ": " + folder.string());
    return fd;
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
                      std::int16_t& FilterIndex, bool ConfirmOverwrite, bool* Replace_Confirmed) {
    ErrorScope err{"GLO", "Show_Save_Dialog", Trap::Quiet};
    if (Replace_Confirmed) *Replace_Confirmed = false;
    FileName.clear();
    FileTitle.clear();
    prepare_initial_folder(err);
    memory().filter_index = 1;
    Chosen = true;
    int selected = 1;
    auto path = run_dialog(true, DefaultExt, DialogTitle, Filter, selected, false);
    if (!path) {
        Chosen = false;
        return;
    }
    memory().filter_index = selected;
    FilterIndex = static_cast<std::int16_t>(selected);
    const std::string ext = bare_extension(DefaultExt);
    if (!ext.empty() && !ends_with_extension(*path, ext)) *path += "." + ext;
    // The folder the name lies in is held as the dialog returns, wherever it lies (a folder a link
    // leads out to, held with the pick, is written as the user sees it); every look after goes
    // beneath it. The dialog asks about no existing file: the folder it listed may be another by now.
    user_picked(*path);
    try {
        if (!ConfirmOverwrite) {
            (void)target_folder(*path, true);
        } else if (const auto existing = Existing_Target(*path); existing) {
            if (ui().message_box(existing->string() + " already exists.\r\nDo you want to replace it?",
                                 MsgButtons::YesNo, MsgIcon::Exclamation, DialogTitle, 2) != MsgAnswer::Yes) {
                Chosen = false;
                return;
            }
            if (Replace_Confirmed) *Replace_Confirmed = true;
        }
    } catch (const Refusal& refusal) {
        // A name whose folder cannot be looked at where it would be written is refused, as its
        // write would be (below the model's folder only while that folder is the one it was opened from).
        ui().message_box(refusal.text(), MsgButtons::OK, MsgIcon::Exclamation);
        Chosen = false;
        return;
    }
    FileName = *path;
    FileTitle = fs::path(*path).filename().string();
    remember_folder(*path);
}

std::optional<fs::path> Existing_Target(const fs::path& path) {
    const UniqueFd folder = target_folder(path, true);
    if (!folder) return std::nullopt;
    const std::string wanted = path.filename().string();
    std::vector<std::string> names;
    {
        const int fd = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            if (fd >= 0) ::close(fd);
            throw Refusal(75, std::string(error_text(75)) + ": " + folder_of(path).string());
        }
        // A listing that fails half-way is refused, never taken for a folder without the name.
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            struct stat st {};
            if (equal_nocase(e->d_name, wanted) &&
                ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
                names.emplace_back(e->d_name);
            errno = 0;
        }
        const int listed = errno;
        ::closedir(dir);
        if (listed != 0) throw Refusal(75, std::string(error_text(75)) + ": " + folder_of(path).string());
    }
    if (names.empty()) return std::nullopt;
    std::sort(names.begin(), names.end());
    return path.parent_path() / names[pick_case_match(wanted, names).value_or(0)];
}

UniqueFd Check_Target_Folder(const fs::path& path) {
    return target_folder(path, false);
}

void Reset_File_Dialog() {
    memory() = DialogMemory{};
}

} // namespace qx::core
