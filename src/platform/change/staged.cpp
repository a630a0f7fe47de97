#include "platform/change/staged.h"

#include "platform/change/fingerprint.h"
#include "platform/change/recovery.h"
#include "platform/change/writer.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

namespace qx {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void raise_naming(int number, const fs::path& p) {
    raise(number, std::string(error_text(number)) + ": " + p.string());
}

// The regular files of the model's stem and the shared files in the staging folder, listed
// beneath the folder it was made in (the held folder's or the pick's descriptor). A listing that
// fails half-way is no listing: a file left out would keep the old version.
std::vector<fs::path> staged_files(const fs::path& staging, const std::string& stem,
                                   const std::vector<std::string>& shared) {
    std::vector<fs::path> staged;
    const UniqueFd at(root_open_folder(staging));
    const int fd = at ? ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        raise(error_number_for(std::error_code(e, std::generic_category()), 75), staging.string());
    }
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        // Only the model's own files: an error log written while it was built is not carried over.
        const bool own = n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0;
        struct stat st {};
        if ((own || std::find(shared.begin(), shared.end(), n) != shared.end()) &&
            ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            staged.push_back(staging / n);
        errno = 0;
    }
    const int listed = errno;
    ::closedir(dir);
    if (listed != 0)
        raise(error_number_for(std::error_code(listed, std::generic_category()), 75), staging.string());
    return staged;
}

} // namespace

void commit_staged_model(const fs::path& target, const fs::path& staging, const std::string& id,
                         const std::vector<fs::path>& retired, const std::vector<std::string>& shared) {
    // A model whose earlier change another program settled is opened again before it is written.
    refuse_settled_elsewhere(target);
    const fs::path folder = target.parent_path();
    std::vector<fs::path> staged = staged_files(staging, target.stem().string() + ".", shared);
    // The model file comes last: until it is in place, the target's model file is the old one.
    std::sort(staged.begin(), staged.end(), [&](const fs::path& a, const fs::path& b) {
        const bool a_model = a.filename() == target.filename(), b_model = b.filename() == target.filename();
        return a_model != b_model ? b_model : a < b;
    });

    // What a program stopped in an earlier change of the target left is undone first, and no
    // change runs while another of the model is under way.
    settle_before_change(target);

    std::vector<ChangeFile> files;
    for (const fs::path& file : staged) {
        const std::string name = file.filename().string();
        // A file that goes (another spelling of the name, retired with its model) is not the one a
        // new file replaces: the new file takes its own spelling.
        std::optional<fs::path> found = find_nocase(folder / name);
        if (found && std::any_of(retired.begin(), retired.end(),
                                 [&](const fs::path& r) { return same_file(*found, r); }))
            found.reset();
        // A link into the folder is replaced where it leads; any other link is itself replaced.
        // The entry keeps the name in the folder, and its aside that name.
        ChangeFile f;
        f.entry.target = found.value_or(folder / name);
        f.written = file_to_write(f.entry.target, WriteUse::Replace);
        f.source = file;
        f.entry.aside = work_path(f.entry.target, WorkKind::Aside, id);
        const FileLook there = file_look(f.written);
        if (there.failed || (!there.none() && !there.regular && !there.link)) raise_naming(75, f.written);
        if (const auto old = record_change_file(f.written)) {
            f.entry.had_old = true;
            f.entry.old_file = old->id;
            f.entry.old_print = old->print.value_or(0);
        }
        const auto made = record_change_file(file);
        if (!made) raise_naming(75, file);
        f.entry.new_file = made->id;
        f.entry.new_print = made->print;
        files.push_back(std::move(f));
    }
    std::vector<ChangeFile> going;
    for (const fs::path& file : retired) {
        const bool replaced = std::any_of(
            files.begin(), files.end(), [&](const ChangeFile& f) { return same_file(f.entry.target, file); });
        if (replaced) continue;
        const auto old = record_change_file(file);
        if (!old) continue; // gone already
        ChangeFile f;
        f.entry.target = f.written = file;
        f.entry.aside = work_path(file, WorkKind::Aside, id);
        f.entry.had_old = f.entry.gone = true;
        f.entry.old_file = old->id;
        f.entry.old_print = old->print.value_or(0);
        going.push_back(std::move(f));
    }
    // The older files go first, then the new ones take their names.
    files.insert(files.begin(), going.begin(), going.end());

    // Only files the model's changes write: recovery trusts no journal that names others. No two
    // entries change one file or keep their old files under one aside name.
    for (const ChangeFile& f : files)
        if (!change_name_target(f.entry.target, target) || !change_target(f.written, target))
            raise_naming(75, f.entry.target);
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const bool asides = files[i].entry.had_old && files[j].entry.had_old &&
                                equal_nocase(files[i].entry.aside.filename().string(),
                                             files[j].entry.aside.filename().string());
            if (asides || same_file(files[i].written, files[j].written))
                raise_naming(75, files[i].entry.target);
        }
    make_change(target, id, true, files, {folder_of(target), staging}, {});
}

} // namespace qx
