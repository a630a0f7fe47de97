#include "platform/folder_root.h"

#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/settings_store.h"

#include <linux/openat2.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace qx {

namespace {

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
        }
    }
};

} // namespace

struct HeldRootRecord {
    bool held = false;
    fs::path path;          // as given
    fs::path plain;         // absolute, lexically normal, without a trailing separator
    fs::path canonical;     // every link on the way resolved, when it was recorded
    std::shared_ptr<Fd> fd; // the folder itself (O_PATH), held while the record is
};

namespace {

using Root = HeldRootRecord;

Root& root() {
    static Root r;
    return r;
}

// Counts the records made, so that an opening knows whether a later one took its place.
std::uint64_t root_generation = 0;

fs::path plain_path(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) a = p;
    a = a.lexically_normal();
    if (a.filename().empty() && a.has_relative_path()) a = a.parent_path();
    return a;
}

bool within(const fs::path& p, const fs::path& folder) {
    return !folder.empty() &&
           std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

// Whether `a` (a plain path) lies in the per-user settings or data folders or in the program
// folder, which keep their own rule also where they lie in the held folder (a model kept in the
// home folder, a program unpacked beside its models).
bool in_user_folders(const fs::path& a) {
    for (const fs::path& own : {user_config_folder(), user_data_folder(), program_folder()})
        if (within(a, plain_path(own))) return true;
    return false;
}

// `p` relative to the held folder when its spelling lies below it ("." for the folder itself).
std::optional<fs::path> spelled_below_root(const fs::path& p) {
    const Root& r = root();
    if (!r.held) return std::nullopt;
    const fs::path a = plain_path(p);
    if (in_user_folders(a)) return std::nullopt;
    for (const fs::path* base : {&r.plain, &r.canonical}) {
        if (!within(a, *base)) continue;
        fs::path rel = a.lexically_relative(*base);
        if (rel.empty()) rel = ".";
        return rel;
    }
    return std::nullopt;
}

int checked_root();

// Whether the folder that `parts` (below the open held folder `rootfd`) lead to, every link on
// the way resolved, is the held folder or below it. A part that is not there (yet) ends the way
// below it; so does a circle of links, which the open itself then refuses.
bool leads_below(int rootfd, const std::vector<fs::path>& parts) {
    std::vector<fs::path> todo(parts.rbegin(), parts.rend()); // the next part last
    fs::path at;                                              // the way so far, without links
    for (int links = 0; !todo.empty();) {
        const fs::path part = std::move(todo.back());
        todo.pop_back();
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (at.empty()) return false;
            at = at.parent_path();
            continue;
        }
        const fs::path here = at / part;
        struct stat st {};
        if (::fstatat(rootfd, here.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
        if (!S_ISLNK(st.st_mode)) {
            at = here;
            continue;
        }
        if (++links > 40) return true;
        std::string target(4096, '\0');
        const ssize_t n = ::readlinkat(rootfd, here.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return true;
        target.resize(static_cast<std::size_t>(n));
        fs::path to(target);
        if (to.is_absolute()) {
            // An absolute link leads below the folder only as the folder is spelled.
            const auto inside = spelled_below_root(to);
            if (!inside) return false;
            at.clear();
            to = *inside;
        }
        const std::vector<fs::path> next(to.begin(), to.end());
        todo.insert(todo.end(), next.rbegin(), next.rend());
    }
    return true;
}

// The folders (relative to the held folder, by their spelling) of paths the user picked that a
// link on the way leads out of the held folder, while that folder is held.
struct PickedFolders {
    std::uint64_t generation = 0;
    std::weak_ptr<Fd> held; // the held folder they were picked in
    std::vector<fs::path> folders;
    std::vector<fs::path> files; // picked to be read, each a link leading out of the held folder
};
PickedFolders picked_folders;

bool picks_current() {
    const Root& r = root();
    const std::shared_ptr<Fd> held = picked_folders.held.lock();
    return picked_folders.generation == root_generation && held && held == r.fd;
}

// `p` relative to the held folder when it lies below it ("." for the folder itself): spelled
// below it, and not in a folder the user picked that leads out of it (user_picked).
std::optional<fs::path> below_root(const fs::path& p) {
    auto rel = spelled_below_root(p);
    if (!rel || !picks_current()) return rel;
    for (const fs::path& folder : picked_folders.folders)
        if (within(*rel, folder)) return std::nullopt;
    return rel;
}

long call_openat2(int dirfd, const fs::path& rel, std::uint64_t flags, std::uint64_t mode) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how);
    } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
    return fd;
}

enum class Openat2 { Unknown, Works, Refused };
Openat2 openat2_state = Openat2::Unknown;

// Whether the system lets us use openat2 (asked once, beneath the open folder `dirfd`).
bool openat2_works(int dirfd) {
    if (Root_Walk_Only) return false;
    if (openat2_state == Openat2::Unknown) {
        const long fd = call_openat2(dirfd, ".", O_PATH | O_DIRECTORY, 0);
        if (fd >= 0) {
            ::close(static_cast<int>(fd));
            openat2_state = Openat2::Works;
        } else if (errno == ENOSYS || errno == EPERM) {
            openat2_state = Openat2::Refused;
        } else {
            return true; // asked again next time
        }
    }
    return openat2_state == Openat2::Works;
}

std::string refusal_text() {
    fs::path shown = root().path;
    if (shown.filename().empty() && shown.has_relative_path()) shown = shown.parent_path();
    return "The folder " + shown.string() +
           " is no longer the folder this model was opened from; nothing was written. Open the model again.";
}

// The held descriptor, once the folder the held path leads to now has been opened and found to be
// the held folder; -1 (errno EXDEV) when the path leads elsewhere. The descriptor stays the
// record's: callers never close it.
int checked_root() {
    const Root& r = root();
    const Fd now(::open(r.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat there {};
    struct stat held {};
    if (now.fd < 0 || !r.fd || ::fstat(now.fd, &there) != 0 || ::fstat(r.fd->fd, &held) != 0 ||
        there.st_dev != held.st_dev || there.st_ino != held.st_ino) {
        errno = EXDEV;
        return -1;
    }
    return r.fd->fd;
}

int checked_root_or_raise() {
    const int fd = checked_root();
    if (fd < 0) throw Refusal(75, refusal_text());
    return fd;
}

// The next form of `rel` when one of its parts is a link (the last only when `follow_last`): the
// link's destination put in its place, made relative to the held folder when it is absolute.
// Nothing when no part is a link, or a link leads out of the folder.
std::optional<fs::path> expand_link(int rootfd, const fs::path& rel, bool follow_last) {
    const std::vector<fs::path> parts(rel.begin(), rel.end());
    fs::path done;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const fs::path& part = parts[i];
        const fs::path prefix = done / part;
        if (i + 1 == parts.size() && !follow_last) return std::nullopt;
        if (part.empty() || part == "." || part == "..") {
            done = prefix;
            continue;
        }
        const long got = call_openat2(rootfd, prefix, O_PATH | O_NOFOLLOW, 0);
        if (got < 0) return std::nullopt;
        Fd fd(static_cast<int>(got));
        struct stat st {};
        if (::fstat(fd.fd, &st) != 0) return std::nullopt;
        if (!S_ISLNK(st.st_mode)) {
            done = prefix;
            continue;
        }
        std::string target(4096, '\0');
        const ssize_t n = ::readlinkat(fd.fd, "", target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
        target.resize(static_cast<std::size_t>(n));
        fs::path rest;
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            rest /= parts[j];
        const fs::path to(target);
        // (a path joined with an empty rest would end in a separator, which names a folder)
        const auto then = [&rest](const fs::path& at) { return rest.empty() ? at : at / rest; };
        if (!to.is_absolute()) {
            fs::path next = then(done / to);
            return next.empty() ? fs::path(".") : next;
        }
        const auto inside = spelled_below_root(to);
        if (!inside) return std::nullopt;
        return then(*inside);
    }
    return std::nullopt;
}

// What a link holds; nothing when it cannot be read.
std::optional<std::string> link_text(int dirfd, const char* name) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dirfd, name, target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// Opens `rel` beneath the open folder `rootfd` without openat2: one part at a time, each opened
// O_PATH | O_NOFOLLOW relative to the one before; ".." goes back up the walk's own descriptors
// (never opened, so it never leaves the held folder); a link is read and its destination walked in
// its place, an absolute one only when it lies below the held folder; the last part is opened
// relative to its folder. -1 with errno (EXDEV: the way leads out; ELOOP: more than 40 links).
int walk_beneath(int rootfd, const fs::path& rel, int flags, mode_t mode) {
    const bool follow_last = !(flags & O_NOFOLLOW) && !((flags & O_CREAT) && (flags & O_EXCL));
    std::vector<std::string> todo; // the parts still to walk, the next one last
    const auto push_parts = [&todo](const fs::path& p) {
        std::vector<std::string> parts;
        for (const fs::path& part : p)
            if (!part.empty() && part != "." && part != "/") parts.push_back(part.string());
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push_parts(rel);
    std::vector<std::unique_ptr<Fd>> way; // the folders walked into below the root
    const auto here = [&] { return way.empty() ? rootfd : way.back()->fd; };
    int links = 0;
    const auto follow = [&](const std::string& target) {
        if (++links > 40) {
            errno = ELOOP;
            return false;
        }
        const fs::path to(target);
        if (to.is_absolute()) {
            const auto inside = below_root(to);
            if (!inside) {
                errno = EXDEV;
                return false;
            }
            way.clear(); // walked from the held folder again
            push_parts(*inside);
        } else {
            push_parts(to);
        }
        return true;
    };
    while (!todo.empty()) {
        const std::string part = todo.back();
        todo.pop_back();
        if (part == "..") {
            if (way.empty()) {
                errno = EXDEV; // above the held folder
                return -1;
            }
            way.pop_back();
            continue;
        }
        if (todo.empty()) {
            // The last part: opened relative to its folder, never through a link it did not see.
            const int fd = ::openat(here(), part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
            struct stat st {};
            const bool is_link = fd >= 0 ? (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode))
                                         : (errno == ELOOP || errno == EMLINK || errno == ENOTDIR);
            if (fd >= 0 && (!is_link || !follow_last)) return fd;
            if (fd >= 0) ::close(fd);
            if (!follow_last || !is_link) return -1;
            // A link (or, for ENOTDIR, perhaps one): read it and walk on where it leads.
            const int e = errno;
            struct stat lst {};
            if (::fstatat(here(), part.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(lst.st_mode)) {
                errno = e;
                return -1;
            }
            const auto target = link_text(here(), part.c_str());
            if (!target) return -1;
            if (!follow(*target)) return -1;
            continue;
        }
        auto next = std::make_unique<Fd>(::openat(here(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (next->fd < 0) return -1;
        struct stat st {};
        if (::fstat(next->fd, &st) != 0) return -1;
        if (S_ISDIR(st.st_mode)) {
            way.push_back(std::move(next));
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        const auto target = link_text(next->fd, "");
        if (!target) return -1;
        if (!follow(*target)) return -1;
    }
    // The path names the folder it started from or went back to.
    return ::openat(here(), ".", (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_CLOEXEC, mode);
}

// Opens `rel` beneath the open folder `rootfd`; -1 with errno (EXDEV: the way leads out).
int open_beneath(int rootfd, fs::path rel, int flags, mode_t mode) {
    if (!openat2_works(rootfd)) return walk_beneath(rootfd, rel, flags, mode);
    const bool follow_last = !(flags & O_NOFOLLOW) && !((flags & O_CREAT) && (flags & O_EXCL));
    for (int hops = 0; hops < 40; ++hops) {
        const long fd = call_openat2(rootfd, rel, static_cast<std::uint64_t>(flags), mode);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EXDEV) return -1;
        auto next = expand_link(rootfd, rel, follow_last);
        if (!next) {
            errno = EXDEV;
            return -1;
        }
        rel = std::move(*next);
    }
    errno = ELOOP;
    return -1;
}

// The folder `p` lies in, opened (O_PATH); `name` its last name. Below the held folder the parent
// is opened beneath it after the check (`raising`: the refusal is raised, else EXDEV).
int open_parent(const fs::path& given, std::string& name, bool raising) {
    fs::path p = given;
    if (p.filename().empty() && p.has_relative_path()) p = p.parent_path();
    name = p.filename().string();
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return -1;
    }
    const auto rel = below_root(p);
    if (rel && *rel != ".") {
        const int rootfd = raising ? checked_root_or_raise() : checked_root();
        if (rootfd < 0) return -1;
        if (Root_Open_Hook) Root_Open_Hook(p);
        const fs::path parent = rel->parent_path();
        return open_beneath(rootfd, parent.empty() ? fs::path(".") : parent, O_PATH | O_DIRECTORY, 0);
    }
    const fs::path parent = p.parent_path();
    return ::open(parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool remove_tree_at(int dirfd, const char* name) noexcept {
    struct stat st {};
    if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            if (DIR* dir = ::fdopendir(fd)) {
                std::vector<std::string> names;
                while (const dirent* e = ::readdir(dir)) {
                    const std::string n = e->d_name;
                    if (n != "." && n != "..") names.push_back(n);
                }
                for (const std::string& n : names)
                    remove_tree_at(fd, n.c_str());
                ::closedir(dir); // closes fd
            } else {
                ::close(fd);
            }
        }
        return ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0;
    }
    return ::unlinkat(dirfd, name, 0) == 0;
}

} // namespace

void hold_root(const fs::path& folder) {
    Root r;
    r.path = folder.empty() ? fs::path(".") : folder; // a model in the current folder
    auto fd = std::make_shared<Fd>(::open(r.path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (fd->fd < 0) {
        release_root();
        return;
    }
    r.held = true;
    r.plain = plain_path(r.path);
    std::error_code ec;
    r.canonical = fs::canonical(r.path, ec);
    if (ec) r.canonical.clear();
    r.fd = std::move(fd);
    root() = std::move(r); // the descriptor held before is closed unless an opening keeps it
    ++root_generation;
}

void release_root() {
    root() = Root{};
    ++root_generation;
}

RootSwitch::RootSwitch(const fs::path& folder)
    : saved_(std::make_unique<HeldRootRecord>(root())), saved_generation_(root_generation) {
    hold_root(folder);
    generation_ = root_generation;
}

RootSwitch::~RootSwitch() {
    if (kept_ || root_generation != generation_) return; // the model opened and holds its folder now
    root() = *saved_;
    root_generation = saved_generation_;
}

fs::path held_root() {
    return root().held ? root().path : fs::path();
}

void user_picked(const fs::path& p) {
    const auto rel = spelled_below_root(p);
    if (!rel) return;
    const fs::path folder = rel->parent_path();
    if (folder.empty() || folder == ".") return;
    const int rootfd = checked_root(); // the record's own descriptor, never closed here
    if (rootfd < 0 || leads_below(rootfd, std::vector<fs::path>(folder.begin(), folder.end()))) return;
    if (!picks_current()) picked_folders = {root_generation, root().fd, {}, {}};
    if (std::find(picked_folders.folders.begin(), picked_folders.folders.end(), folder) ==
        picked_folders.folders.end())
        picked_folders.folders.push_back(folder);
}

void user_picked_to_read(const fs::path& p) {
    user_picked(p);
    const auto rel = below_root(p);
    if (!rel || *rel == ".") return;
    const int rootfd = checked_root();
    if (rootfd < 0 || leads_below(rootfd, std::vector<fs::path>(rel->begin(), rel->end()))) return;
    if (!picks_current()) picked_folders = {root_generation, root().fd, {}, {}};
    if (std::find(picked_folders.files.begin(), picked_folders.files.end(), *rel) ==
        picked_folders.files.end())
        picked_folders.files.push_back(*rel);
}

int root_open(const fs::path& p, int flags, mode_t mode) {
    if (const auto rel = below_root(p)) {
        const int rootfd = checked_root_or_raise();
        // A file the user picked to read is read by its path, wherever its link leads.
        if ((flags & O_ACCMODE) == O_RDONLY && !(flags & (O_CREAT | O_TRUNC)) && picks_current() &&
            std::find(picked_folders.files.begin(), picked_folders.files.end(), *rel) !=
                picked_folders.files.end())
            return ::open(p.c_str(), flags | O_CLOEXEC, mode);
        if (Root_Open_Hook) Root_Open_Hook(p);
        return open_beneath(rootfd, *rel, flags, mode);
    }
    return ::open(p.c_str(), flags | O_CLOEXEC, mode);
}

int open_regular(const fs::path& p, int flags, mode_t mode) {
    const auto refuse = [&]() { raise(75, std::string(error_text(75)) + ": " + p.string()); };
    const int fd = root_open(p, flags | O_NONBLOCK | O_NOCTTY, mode);
    if (fd < 0) {
        if (errno == EXDEV) throw Refusal(75, link_out_text(p));
        if (errno == ENXIO || errno == EISDIR) refuse();
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse();
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

namespace {

// `act` on the parents of `from` and `to`, each opened as open_parent opens it, and their last names.
template <class Act> int at_two_names(const fs::path& from, const fs::path& to, Act act) {
    std::string from_name, to_name;
    const Fd a(open_parent(from, from_name, false));
    if (a.fd < 0) return -1;
    const Fd b(open_parent(to, to_name, false));
    if (b.fd < 0) return -1;
    return act(a.fd, from_name.c_str(), b.fd, to_name.c_str());
}

int unlink_at_parent(const fs::path& p, int flags) {
    std::string name;
    const Fd dir(open_parent(p, name, false));
    if (dir.fd < 0) return -1;
    return ::unlinkat(dir.fd, name.c_str(), flags);
}

} // namespace

int root_rename(const fs::path& from, const fs::path& to) {
    return at_two_names(from, to, ::renameat);
}

int root_link(const fs::path& from, const fs::path& to) {
    return at_two_names(from, to,
                        [](int a, const char* f, int b, const char* t) { return ::linkat(a, f, b, t, 0); });
}

int root_unlink(const fs::path& p) {
    return unlink_at_parent(p, 0);
}

int root_remove(const fs::path& p) {
    std::string name;
    const Fd dir(open_parent(p, name, true));
    if (dir.fd < 0) return -1;
    return ::unlinkat(dir.fd, name.c_str(), 0);
}

int root_rmdir(const fs::path& p) {
    return unlink_at_parent(p, AT_REMOVEDIR);
}

int root_mkdir(const fs::path& p, mode_t mode) {
    std::string name;
    const Fd dir(open_parent(p, name, true));
    if (dir.fd < 0) return -1;
    return ::mkdirat(dir.fd, name.c_str(), mode);
}

bool root_remove_all(const fs::path& p) noexcept {
    std::string name;
    int fd = -1;
    try {
        fd = open_parent(p, name, false);
    } catch (...) {
        return false;
    }
    const Fd dir(fd);
    if (dir.fd < 0) return false;
    return remove_tree_at(dir.fd, name.c_str());
}

void check_root(const fs::path& p) {
    if (below_root(p)) checked_root_or_raise();
}

int root_open_folder(const fs::path& folder) {
    if (const auto rel = below_root(folder))
        return open_beneath(checked_root_or_raise(), *rel, O_PATH | O_DIRECTORY, 0);
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

std::vector<std::string> held_root_names() {
    std::vector<std::string> names;
    const Root& r = root();
    if (!r.fd || r.fd->fd < 0) return names;
    const int fd = ::openat(r.fd->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return names;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qx
