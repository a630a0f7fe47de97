#pragma once
// The one rule by which a path is resolved beneath an open folder (folder_root.h): the held folder,
// a folder the user picked and a folder opened by its path alike. What folder_root.cpp builds on.

#include "platform/unique_fd.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace qx::folder_walk {

namespace fs = std::filesystem;

// A folder opens are resolved beneath: its descriptor and the spellings of its path that an
// absolute link may name it by.
struct Base {
    int fd = -1;
    const fs::path* plain = nullptr;
    const fs::path* canonical = nullptr;
    // What an absolute link destination `to` (`rel` in the folder by its spelling) leads to that is
    // no part of the folder, though spelled in it (the held folder's per-user folders and picks).
    bool (*elsewhere)(const fs::path& to, const fs::path& rel) = nullptr;
};

// A folder outside the held one, opened by its path to be the base of the opens below it.
struct OwnFolder {
    UniqueFd fd;
    fs::path plain, canonical;
    Base base() const { return {fd.get(), &plain, &canonical}; }
};

// A folder opened by its path (O_PATH), with its spellings; nothing when it cannot be opened.
std::optional<OwnFolder> open_own_folder(const fs::path& folder);

// `p` absolute, lexically normal, without a trailing separator.
fs::path plain_path(const fs::path& p);
// The path of the folder open at `fd`, every link resolved; empty when it cannot be told.
fs::path canonical_of(int fd);
// Whether the plain path `p` is `folder` or lies below it.
bool within(const fs::path& p, const fs::path& folder);

// `rel` walked beneath the folder `b` one part at a time (the rule itself); `where` gets what was
// opened, relative to the base, every link resolved. -1 with errno (EXDEV: the way leads out).
int walk_beneath(const Base& b, const fs::path& rel, int flags, mode_t mode, fs::path* where);
// `rel` opened beneath the folder `b` by the walk's rule, openat2 its fast path. -1 with errno.
int open_beneath(const Base& b, const fs::path& rel, int flags, mode_t mode);

// Removes `name` in the open folder `dirfd` and, when it is a folder, everything in it (links are
// removed, never followed). Whether it was removed.
bool remove_tree_at(int dirfd, const char* name) noexcept;

} // namespace qx::folder_walk
