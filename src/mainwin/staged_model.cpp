#include "mainwin/staged_model.h"

#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/replace_journal.h"
#include "platform/replace_recovery.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

// Creates the staging folder of a new call beside `target`; raises the error of the last attempt.
fs::path new_staging_folder(const fs::path& target, std::string& id) {
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        id = new_work_id();
        const fs::path folder = work_path(target, WorkKind::Staging, id);
        if (root_mkdir(folder, 0777) == 0) return folder;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            // The folder the user chose is not there: said as it is.
            const fs::path chosen = folder_of(target);
            if (!UniqueFd(root_open_folder(chosen)) && (errno == ENOENT || errno == ENOTDIR))
                throw Refusal(76, "The folder " + chosen.string() + " does not exist.");
        }
        if (err != EEXIST) {
            ec = std::error_code(err, std::generic_category());
            break;
        }
    }
    raise(error_number_for(ec ? ec : std::make_error_code(std::errc::file_exists), 75),
          "No work folder can be made beside " + target.string() + ".");
}

// The existing file of the folder that a writer of `name` rewrites, by the one case rule; none
// when there is none or the name is ambiguous.
std::optional<fs::path> existing(const fs::path& folder, const std::string& name) {
    return find_nocase(folder / name);
}

} // namespace

Staged_Model::Staged_Model(const fs::path& target)
    : target_(target), folder_(new_staging_folder(target, id_)) {}

Staged_Model::~Staged_Model() {
    // Removed beneath the folder it was made in, also a folder the user picked whose path leads
    // elsewhere by now.
    const PickedAsHeld as_made;
    if (!keep_) root_remove_all(folder_);
}

void Staged_Model::commit(const std::vector<fs::path>& retired, const std::vector<std::string>& shared) {
    const fs::path folder = target_.parent_path();
    const std::string stem = target_.stem().string() + ".";
    std::vector<fs::path> staged;
    std::error_code ec;
    {
        // Listed beneath the folder it was made in (the held folder's or the pick's descriptor).
        const UniqueFd at(root_open_folder(folder_));
        const int fd = at ? ::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (!dir) {
            const int e = errno;
            if (fd >= 0) ::close(fd);
            raise(error_number_for(std::error_code(e, std::generic_category()), 75), folder_.string());
        }
        // A listing that fails half-way is no listing: a file left out would keep the old version.
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            const std::string n = e->d_name;
            // Only the model's own files: an error log written while it was built is not carried over.
            const bool own = n.size() > stem.size() && n.compare(0, stem.size(), stem) == 0;
            struct stat st {};
            if ((own || std::find(shared.begin(), shared.end(), n) != shared.end()) &&
                ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                staged.push_back(folder_ / n);
            errno = 0;
        }
        const int listed = errno;
        ::closedir(dir);
        if (listed != 0)
            raise(error_number_for(std::error_code(listed, std::generic_category()), 75), folder_.string());
    }
    // The model file comes last: until it is in place, the target's model file is the old one.
    std::sort(staged.begin(), staged.end(), [&](const fs::path& a, const fs::path& b) {
        const bool a_model = a.filename() == target_.filename(), b_model = b.filename() == target_.filename();
        return a_model != b_model ? b_model : a < b;
    });

    // What a program stopped in an earlier change of the target left is undone first, and no
    // change runs while another of the model is under way.
    settle_before_change(target_);

    // The steps: the older files that go are moved aside, then each staged file replaces the file
    // of its name (kept aside as a hard link). The aside folder keeps the names of the entries.
    const fs::path aside = work_path(target_, WorkKind::Aside, id_);
    std::vector<JournalEntry> entries;
    std::vector<fs::path> from; // the staged file of each entry; empty for a file that goes
    std::vector<fs::path> to;   // the file each entry moves: a link into the folder where it leads
    for (const fs::path& file : staged) {
        const std::string name = file.filename().string();
        // A file that goes (another spelling of the name, retired with its model) is not the one a
        // new file replaces: the new file takes its own spelling.
        std::optional<fs::path> found = existing(folder, name);
        if (found && std::any_of(retired.begin(), retired.end(),
                                 [&](const fs::path& r) { return same_file(*found, r); }))
            found.reset();
        // A link into the folder is replaced where it leads; any other link is itself replaced.
        // The entry keeps the name in the folder, and its aside that name.
        const fs::path target = found.value_or(folder / name);
        const fs::path moved = file_to_write(target, WriteUse::Replace);
        // What is there is looked at beneath the folder it is in.
        struct stat st {};
        const FolderEntry at = root_entry(moved);
        const bool had_old =
            at.folder && ::fstatat(at.folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (!had_old && errno != ENOENT) raise(75, std::string(error_text(75)) + ": " + moved.string());
        if (had_old && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            raise(75, std::string(error_text(75)) + ": " + moved.string());
        entries.push_back({target, aside / target.filename(), had_old, false,
                           had_old ? file_id_of(moved) : FileId{}, file_id_of(file)});
        from.push_back(file);
        to.push_back(moved);
    }
    std::size_t first_staged = 0;
    for (const fs::path& file : retired) {
        const bool replaced =
            std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(first_staged), entries.end(),
                        [&](const JournalEntry& e) { return same_file(e.target, file); });
        if (replaced) continue;
        const auto at = static_cast<std::ptrdiff_t>(first_staged);
        entries.insert(entries.begin() + at,
                       {file, aside / file.filename(), true, true, file_id_of(file), FileId{}});
        from.insert(from.begin() + at, fs::path());
        to.insert(to.begin() + at, file);
        ++first_staged;
    }

    // Only files the model's changes write: recovery trusts no journal that names others. No two
    // entries change one file or keep their old files under one aside name.
    for (const JournalEntry& e : entries)
        if (!change_name_target(e.target, target_) || !change_target(moved_file(e), target_))
            raise(75, std::string(error_text(75)) + ": " + e.target.string());
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const bool asides =
                entries[i].had_old && entries[j].had_old &&
                equal_nocase(entries[i].aside.filename().string(), entries[j].aside.filename().string());
            if (asides || same_file(to[i], to[j]))
                raise(75, std::string(error_text(75)) + ": " + entries[i].target.string());
        }

    ReplaceJournal journal(target_, id_, entries);
    // A journal of a change that moved nothing, and everything a change that failed moved, goes
    // beneath the folder it was made in (also a folder the user picked whose path leads elsewhere
    // by now).
    const auto remove_unused = [&journal] {
        const PickedAsHeld as_made;
        journal.remove();
    };
    claim_change(journal, target_);
    ec.clear();
    int made = -1;
    try {
        made = root_mkdir(aside, 0777);
    } catch (...) { // the folder no longer checks: nothing has moved
        remove_unused();
        throw;
    }
    if (made != 0) {
        ec = std::error_code(errno, std::generic_category());
        remove_unused();
        raise(error_number_for(ec ? ec : std::make_error_code(std::errc::file_exists), 75),
              "No work folder can be made beside " + target_.string() + ".");
    }
    // Every folder the change touches: the model's, the aside folder, the staging folder, and the
    // folder of each file it moves (a link into a subfolder leads there).
    std::set<fs::path> folders{folder_of(target_), aside, folder_};
    for (const fs::path& t : to)
        folders.insert(folder_of(t));
    const auto flush_all = [&folders] {
        for (const fs::path& f : folders)
            flush_folder(f);
    };
    // Every old file that is replaced is kept aside first, and the asides are on the disk before
    // anything moves; then the older files go aside and each staged file takes its place.
    std::size_t failed_at = entries.size(); // the step that failed; none: the journal stayed
    std::error_code aside_error;
    // Whether each staged file's name is free when it comes: none was there, or the old file
    // stepped aside itself where no links are taken.
    std::vector<bool> free_name(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        free_name[i] = !entries[i].had_old;
    for (std::size_t i = 0; i < entries.size() && failed_at == entries.size(); ++i)
        if (!from[i].empty() && entries[i].had_old) {
            if (keep_aside(to[i], entries[i].aside, ec)) free_name[i] = true;
            if (ec) {
                failed_at = i;
                aside_error = ec;
            }
        }
    if (failed_at == entries.size()) {
        flush_all();
        // A name found free (an aside, a file's name left free) is never taken from a file put
        // there since.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (from[i].empty())
                change_rename_new(entries[i].target, entries[i].aside, ec);
            else if (free_name[i])
                change_rename_new(from[i], to[i], ec);
            else
                change_rename(from[i], to[i], ec);
            if (ec) {
                failed_at = i;
                break;
            }
        }
    }
    const std::error_code step_error = ec;
    if (failed_at == entries.size()) {
        // Every folder the change touched is on the disk before its journal goes.
        flush_all();
        if (journal.remove()) {
            // The change is done: its aside folder goes beneath the folder it was made in.
            const PickedAsHeld as_made;
            change_remove(aside);
            return;
        }
    }

    // Everything goes back, the last entry first, and is on the disk before the journal goes.
    {
        const PickedAsHeld as_made;
        bool all_back = true;
        for (std::size_t i = entries.size(); i-- > 0;)
            all_back = put_back(entries[i]) < PutBack::Failed && all_back;
        flush_all();
        if (!all_back) {
            // The earlier files that could not go back wait in the aside folder, and the journal
            // stays for the next opening of the model, which tries again.
            keep_ = true;
            raise(75, "The earlier files of the model could not all be put back; they wait in " +
                          aside.string() + ".");
        }
        journal.remove();
        root_remove_all(aside);
    }
    if (failed_at == entries.size()) raise(75, std::string(error_text(75)) + ": " + journal.path().string());
    const bool goes = from[failed_at].empty();
    const fs::path& moved = goes ? entries[failed_at].target : from[failed_at];
    const fs::path& dest = goes ? entries[failed_at].aside : to[failed_at];
    // A step refused because a folder it acts in is no longer the one it was made in (the model's
    // folder swapped, a picked folder's path leading elsewhere) says so, as any write there would.
    if ((aside_error ? aside_error : step_error) == std::errc::cross_device_link)
        for (const fs::path& p :
             aside_error ? std::vector{to[failed_at], entries[failed_at].aside} : std::vector{moved, dest})
            (void)root_entry(p); // raises that folder's refusal
    if (aside_error) raise_aside_failure(to[failed_at], entries[failed_at].aside, aside_error);
    raise(error_number_for(step_error, 75), "Could not move " + moved.string() + " to " + dest.string());
}

} // namespace qx::mainwin
