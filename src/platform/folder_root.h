#pragma once
// A folder held as a root: the folder a model was opened from (someone else's, perhaps on a shared
// drive) is opened (O_PATH) and that descriptor is held until another folder takes its place, which
// also keeps its inode number where the file system makes numbers up (FAT, exFAT, FUSE, some
// network shares); a drive holding it cannot be unmounted meanwhile. The held folder is one value:
// its descriptor and its path as spelled. Every open below its path, for reading as for writing,
// resolves beneath the held descriptor, after a check that the path still leads to the held folder
// (made once per command, by its first open), so neither a link on the way nor the folder itself
// swapped for a link takes a read or a write elsewhere.
//
// One rule (folder_walk.h) resolves a path beneath a folder, for every open, the link check of a written
// name, a copy's source and the parents of renames, links and removals: a walk one part at a time with
// O_NOFOLLOW, links read through the folder that holds them; openat2 with RESOLVE_BENEATH is its
// fast path, and what openat2 refuses as leaving the folder (EXDEV) is handed to the walk. A link
// whose way leaves the folder leads out, whatever it comes back to; an absolute link leads into it
// when its text starts with the folder's own spelling, the rest walked as the system walks it.
// Where the system refuses openat2 (ENOSYS, EPERM under a container's filter), the walk does it all.
//
// Each call below acts on a path; what lies outside the held folder (other than a folder the user
// picks) and the program folder and the per-user settings and data folders, also where they lie
// below the held folder (a model kept in the home folder), are acted on by their paths as before.
//
// A path the user picks lies below the held folder only when the folder it leads to, every link
// on the way resolved, is the held folder or below it (user_picked): a folder the user picks to
// write in outside it, or that a link in the model folder leads out to, is written beneath its own
// descriptor, held at the pick. Every other path spelled below the held folder lies below it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "platform/command_scope.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"

namespace qx {

namespace fs = std::filesystem;

// The refusal of a folder check: the path of the folder held (or of one picked) leads to another
// folder now.
class FolderRefusal : public Refusal {
public:
    using Refusal::Refusal;
};

// Holds `folder` as the root: its path as given and the folder it leads to now, opened (O_PATH) and
// kept open until another folder is held or the record is forgotten. Forgets the record when the
// folder cannot be opened. With `opened` (a folder opened before, O_PATH | O_DIRECTORY, such as the
// one a command checked its target in) that very folder is held under the path, whatever the path
// leads to by now: the next open below it checks the path against it as ever.
void hold_root(const fs::path& folder, UniqueFd opened = {});
// Forgets the record and closes the held folder: no folder is held.
void release_root();
// The held folder's path; empty when none is held.
fs::path held_root();

struct HeldRootRecord;

// The folder of a model being opened, held as the root while it opens: what the opening writes
// before the model is open (the undoing of a change a crash stopped, the log line, the property
// file) goes beneath it, whatever folder was held before. When this goes, the record held before
// comes back unless a later one took its place (the model opened and holds its folder).
class RootSwitch {
public:
    // With `opened`, that folder is held under `folder`'s path (hold_root).
    explicit RootSwitch(const fs::path& folder, UniqueFd opened = {});
    ~RootSwitch();
    RootSwitch(const RootSwitch&) = delete;
    RootSwitch& operator=(const RootSwitch&) = delete;

    // The model opened: the folder this switch holds, the very descriptor the opening read
    // through, stays held as the model's folder, and the record before it does not come back.
    void keep();

private:
    std::unique_ptr<HeldRootRecord> saved_;
    std::uint64_t saved_generation_ = 0, generation_ = 0;
    bool kept_ = false;
};

// Marks the held folder, where the model file `model` lies below it, as holding a model whose change
// another program settled (its journal gone from its name while the change ended: an opening
// elsewhere on the user's word that this program had ended, or a hand). What this program holds of
// that model is of no known state: every later write below the held folder (the change writer, every
// whole-file write, an update in place) refuses with settled_elsewhere_text until a model is opened
// again (a folder held anew; an opening that fails brings the mark back with the folder held before).
void mark_settled_elsewhere(const fs::path& model);
// "The change of the files of <model> was settled by another program; open the model again."
std::string settled_elsewhere_text(const fs::path& model);
// Raises 75 with settled_elsewhere_text (a Refusal) where `p` lies below the held folder and the
// held folder is so marked. Every writer of a file below it asks here before it writes anything.
void refuse_settled_elsewhere(const fs::path& p);

// Records `p` as a path the user picked (in a file dialog) to write: when it is spelled outside the
// held folder (or none is held), or below it (whose check passes first) but the folder it lies in
// leads out of it through a link (runs kept on another disk), that folder is opened and held with
// the pick, for as long as the model folder held at the pick is held (a pick of the same folder
// again holds the folder it leads to then). What lies in the per-user folders and the program
// folder keeps its own rule, also in a folder picked. Every open, look and act on paths in it or below it
// (opens for reading and writing, creates, renames, links, removals, lstat, stat, access, a link's
// destination, a folder's flush, and so a recovery made there) goes beneath the picked descriptor by the same
// rule, after a check that the path still leads to that folder (refused with 75 "The folder <path> is no
// longer the folder that was picked; nothing was written." otherwise), made at every look (but under
// PickedAsHeld), so again after every question; only a file picked to read (user_picked_to_read) is read by
// its path. Where the picked folder itself becomes the held folder (hold_root with the folder checked in the
// pick: New Model, Import), it is checked at every look and its refusal keeps those words until a model opens
// in it (RootSwitch::keep). What is shown and recorded keeps the spelling.
void user_picked(const fs::path& p);

// While one lives, a folder the user picked (user_picked), and the held folder where it is the very
// folder picked (hold_root), is acted on beneath the descriptor held with the pick without the
// check that its path still leads there: for a look at what the pick holds (the overwrite question
// of a save), and for the undoing of a refused change made in it (its looks at what it moved,
// put-backs, removals of its work files), which so stays in the folder it was made in. Nothing new
// is written under one.
class PickedAsHeld {
public:
    PickedAsHeld() noexcept;
    ~PickedAsHeld();
    PickedAsHeld(const PickedAsHeld&) = delete;
    PickedAsHeld& operator=(const PickedAsHeld&) = delete;
};

// Records `p` as a file the user picked to read (in an open dialog), after user_picked(p) for a
// path below the held folder (a folder outside it picked to read is not held): when it lies below
// the held folder (or in a folder picked there) but is a link whose way leaves it (results kept on
// another disk), or outside the held folder, reads of that path go by the path, wherever the link
// leads, for as long as the folder is held.
// Writes of it keep the rule of any link out.
void user_picked_to_read(const fs::path& p);

// Test hook: runs with the path (below the held folder) just before each open resolves it.
inline std::function<void(const fs::path&)> Root_Open_Hook;

// Test switch: paths below the held folder are walked one part at a time, as where the system
// refuses openat2.
inline bool Root_Walk_Only = false;
// Test counter: the walks made (each resolution that went part by part).
inline std::uint64_t Root_Walk_Count = 0;

// Opens `p` as open(2) does and returns the descriptor, or -1 with errno. An open of a path below
// the held folder (reading or writing) first checks the folder (once per command: raising 75
// "The folder <path> is no longer the folder this model was opened from; nothing was written. Open
// the model again." when its path leads elsewhere) and resolves `p` beneath the held descriptor: a
// link whose destination leaves the folder, on any part of the way, fails with EXDEV; an absolute
// link whose destination lies in the folder is followed there.
int root_open(const fs::path& p, int flags, mode_t mode = 0);

// Opens `p` for reading, appending or updating without waiting on what is no regular file: opened
// (as root_open does) with O_NONBLOCK | O_NOCTTY added, a FIFO, device or folder is refused with
// run-time error 75 naming `p`; then O_NONBLOCK is cleared. A link out of the held folder met on
// the way is refused with 75 and link_out_text(p) (a Refusal). -1 with errno when the open fails.
// open_regular(p, O_RDONLY) is how a file of the model folder is opened to be read. With
// Beneath::OwnFolder a path outside the held folder is opened beneath the folder it lies in
// (opened by its path) by the same rule, as a copy opens its source.
enum class Beneath { HeldFolder, OwnFolder };
int open_regular(const fs::path& p, int flags, mode_t mode = 0, Beneath beneath = Beneath::HeldFolder);

// Where a write of the symbolic link `p` goes when its way stays in the folder that decides (the
// held folder below it, a folder the user picked in it, else the link's own folder) and its
// destination is there: the destination, spelled below that folder (the held folder's or the
// pick's path as given), every link resolved. Nothing when the way leads out, the destination is
// missing or the link is in a circle. Below the held folder, and in a pick, the link is read
// beneath its descriptor, after the folder's check (raising its refusal).
std::optional<fs::path> link_destination(const fs::path& p);

// The folder `p` lies in, opened (O_PATH) as the parents of renames and removals are (beneath the
// held folder after its check, raising its refusal), and the last name of `p`; an invalid folder
// (errno set) when it cannot be opened.
struct FolderEntry {
    UniqueFd folder;
    std::string name;
};
FolderEntry root_entry(const fs::path& p);
// lstat(2) and access(2) of `p` through root_entry's folder below the held folder and in a folder
// the user picked (each check's refusal raised). 0, or -1 with errno.
int root_lstat(const fs::path& p, struct stat& st);
int root_access(const fs::path& p, int how);

// stat(2) of what `p` leads to, looked at as an open of it is made: below the held folder (or in a
// folder the user picked) beneath its descriptor after the folder's check (raising its refusal), every
// link on the way resolved by the one rule; elsewhere by its path. 0, or -1 with errno (EXDEV: its way leads
// out of the held folder). Every look that decides whether a file of the held folder is there, or its size,
// looks here.
int root_stat(const fs::path& p, struct stat& st);

// The names in the folder `folder` (without "." and ".."), read through the folder opened as
// root_open_folder opens it (beneath the held folder after its check, raising its refusal, when it
// lies below it). Nothing, with errno, when it cannot be opened or read.
std::optional<std::vector<std::string>> root_list(const fs::path& folder);

// The names root_list gave for the held folder itself earlier in this command, while they still
// hold: no wait for the user since, the same held folder, no name made, moved or removed through
// this program and the folder's own change times as they were then. Nothing otherwise (list it).
// Valid until the next call into this file.
const std::vector<std::string>* kept_root_names(const fs::path& folder);

// rename(2), link(2), unlink(2), rmdir(2) and mkdir(2) of paths: each parent below the held folder
// is opened beneath it (checked as root_open checks it, failing with EXDEV when its path leads
// elsewhere) and the call acts on the last name. 0, or -1 with errno.
int root_rename(const fs::path& from, const fs::path& to);
// renameat2(2) with RENAME_NOREPLACE, as root_rename: refused (EEXIST) where `to` names anything,
// in one step; EINVAL (or ENOSYS) where the file system (or the kernel) takes no such rename.
int root_rename_noreplace(const fs::path& from, const fs::path& to);
int root_link(const fs::path& from, const fs::path& to);
int root_unlink(const fs::path& p);
int root_rmdir(const fs::path& p);
int root_mkdir(const fs::path& p, mode_t mode);
// Removes the file (or link) `p` as root_unlink does, for a command that removes a file of the
// model: below a held folder whose path leads elsewhere now it raises the refusal root_open raises.
// 0, or -1 with errno.
int root_remove(const fs::path& p);
// Removes `p` and, when it is a folder, everything in it (links are removed, never followed).
// Whether something was removed; never raises.
bool root_remove_all(const fs::path& p) noexcept;

// Raises the refusal root_open raises when `p` lies below the held folder and the folder's path
// leads elsewhere now. A command that looks a file up before it asks the user about it checks here
// first, so that it never asks about a file of another folder.
void check_root(const fs::path& p);

// The names of the files (no folders) directly in the held folder, read beneath its held
// descriptor whatever its path leads to now: what the folder the model was opened from holds, also
// after it was renamed. Empty when no folder is held or it cannot be read.
std::vector<std::string> held_root_names();

// The folder `folder` opened to be a working folder (O_PATH | O_DIRECTORY), beneath the held root
// when it lies below it (75 raised as root_open raises it), or in a folder the user picked beneath
// the pick's descriptor after its check (its refusal raised); -1 with errno.
int root_open_folder(const fs::path& folder);

} // namespace qx
