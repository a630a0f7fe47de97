#pragma once
// A folder held as a root: the folder a model was opened from (someone else's, perhaps on a shared
// drive) is recorded by its device and inode, and every write below its path resolves beneath it
// in one step, so neither a link on the way nor the folder itself swapped for a link takes a write
// elsewhere. Nothing is kept open between calls: each call opens the folder by its path, checks it
// against the record and acts beneath that descriptor (so a removable drive is never kept busy).
//
// Each call below acts on a path; what lies outside the held folder (the program folder, a folder
// the user picks) and the per-user settings and data folders, also where they lie below the held
// folder (a model kept in the home folder), are acted on by their paths as before. Where the system
// refuses openat2 (ENOSYS, EPERM under a container's filter), paths are used as well, after the
// same check of the folder.
//
// A path the user picks lies below the held folder only when the folder it leads to, every link
// on the way resolved, is the held folder or below it (user_picked): a folder the user picks that
// a link in the model folder leads out to is written by its path as any other folder the user
// picks. Every other path spelled below the held folder lies below it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace qx {

namespace fs = std::filesystem;

// Records `folder` as the held root: its path as given and the device and inode it leads to now.
// Forgets the record when the folder cannot be opened.
void hold_root(const fs::path& folder);
// Forgets the record: no folder is held.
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
    explicit RootSwitch(const fs::path& folder);
    ~RootSwitch();
    RootSwitch(const RootSwitch&) = delete;
    RootSwitch& operator=(const RootSwitch&) = delete;

private:
    std::unique_ptr<HeldRootRecord> saved_;
    std::uint64_t saved_generation_ = 0, generation_ = 0;
};

// Records `p` as a path the user picked (in a file dialog): when it is spelled below the held
// folder but the folder it lies in leads out of it through a link (runs kept on another disk),
// every path spelled in that folder or below it is acted on by its path, as in any folder the
// user picks, for as long as the folder is held. What is shown and recorded keeps the spelling.
void user_picked(const fs::path& p);

// Test hook: runs with the path (below the held folder) just before each write resolves it.
inline std::function<void(const fs::path&)> Root_Open_Hook;

// Opens `p` as open(2) does and returns the descriptor, or -1 with errno. An open that may write
// (O_WRONLY, O_RDWR, O_CREAT, O_TRUNC) of a path below the held folder first opens the folder,
// checks it (raising 75 "The folder <path> is no longer the folder this model was opened from;
// nothing was written. Open the model again." when its path leads elsewhere) and resolves `p`
// beneath it: a link whose destination leaves the folder, on any part of the way, fails with
// EXDEV; an absolute link whose destination lies in the folder is followed there.
int root_open(const fs::path& p, int flags, mode_t mode = 0);

// Opens `p` for reading, appending or updating without waiting on what is no regular file: opened
// (as root_open does) with O_NONBLOCK | O_NOCTTY added, a FIFO, device or folder is refused with
// run-time error 75 naming `p`; then O_NONBLOCK is cleared. -1 with errno when the open fails.
int open_regular(const fs::path& p, int flags, mode_t mode = 0);

// rename(2), link(2), unlink(2), rmdir(2) and mkdir(2) of paths: each parent below the held folder
// is opened beneath it (checked as root_open checks it, failing with EXDEV when its path leads
// elsewhere) and the call acts on the last name. 0, or -1 with errno.
int root_rename(const fs::path& from, const fs::path& to);
int root_link(const fs::path& from, const fs::path& to);
int root_unlink(const fs::path& p);
int root_rmdir(const fs::path& p);
int root_mkdir(const fs::path& p, mode_t mode);
// Removes `p` and, when it is a folder, everything in it (links are removed, never followed).
// Whether something was removed; never raises.
bool root_remove_all(const fs::path& p) noexcept;

// The folder `folder` opened to be a working folder (O_PATH | O_DIRECTORY), beneath the held root
// when it lies below it (75 raised as root_open raises it); -1 with errno.
int root_open_folder(const fs::path& folder);

} // namespace qx
