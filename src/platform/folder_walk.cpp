#include "platform/folder_walk.h"

#include "platform/folder_root.h"

#include <linux/openat2.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace qx::folder_walk {

namespace {

// Where the absolute link destination `to` leads in the base folder: the parts after the base's
// own spelling, as written (a ".." among them is walked as the system walks it, not worked out on
// the text); nothing when `to` does not start with the base's spelling.
std::optional<fs::path> absolute_inside(const Base& b, const fs::path& to) {
    std::vector<fs::path> parts;
    for (const fs::path& part : to)
        if (!part.empty() && part != ".") parts.push_back(part);
    for (const fs::path* spelled : {b.plain, b.canonical}) {
        if (!spelled || spelled->empty()) continue;
        auto at = parts.begin();
        bool starts = true;
        for (const fs::path& part : *spelled) {
            if (part.empty() || part == ".") continue;
            if (at == parts.end() || *at != part) {
                starts = false;
                break;
            }
            ++at;
        }
        if (!starts) continue;
        fs::path rel;
        for (; at != parts.end(); ++at)
            rel /= *at;
        if (rel.empty()) rel = ".";
        if (b.elsewhere && b.elsewhere(to, rel)) return std::nullopt;
        return rel;
    }
    return std::nullopt;
}

// Runs `open` again after a few short waits while it meets a lease being broken (EAGAIN), and
// again at once when interrupted; then gives its outcome.
template <class Open> long with_lease_waits(Open open) {
    for (int waits = 0;; ++waits) {
        long fd;
        do {
            fd = open();
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EAGAIN || waits == 4) return fd;
        ::usleep(1000u << waits); // 1, 2, 4 and 8 ms
    }
}

long call_openat2(int dirfd, const fs::path& rel, std::uint64_t flags, std::uint64_t mode) {
    open_how how{};
    how.flags = flags | O_CLOEXEC;
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_BENEATH;
    return with_lease_waits([&] { return ::syscall(SYS_openat2, dirfd, rel.c_str(), &how, sizeof how); });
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

// What a link holds; nothing when it cannot be read.
std::optional<std::string> link_text(int dirfd, const char* name) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dirfd, name, target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(n));
    return target;
}

} // namespace

fs::path plain_path(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    if (ec) a = p;
    a = a.lexically_normal();
    if (a.filename().empty() && a.has_relative_path()) a = a.parent_path();
    return a;
}

// The path of the folder open at `fd`, every link resolved, as the kernel knows it: the folder that
// was opened, whatever its path leads to by now. Empty when it cannot be told.
fs::path canonical_of(int fd) {
    std::string at(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(self.c_str(), at.data(), at.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= at.size() || at[0] != '/') return {};
    at.resize(static_cast<std::size_t>(n));
    if (at.ends_with(" (deleted)")) return {};
    return fs::path(at);
}

bool within(const fs::path& p, const fs::path& folder) {
    return !folder.empty() &&
           std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

std::optional<OwnFolder> open_own_folder(const fs::path& folder) {
    OwnFolder f;
    f.fd.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!f.fd) return std::nullopt;
    f.plain = plain_path(folder);
    f.canonical = canonical_of(f.fd.get());
    return f;
}

// The one rule by which a path below a base folder is resolved, for every open, the link check of
// a written name and the parents of renames, links and removals: `rel` is walked beneath the open
// folder `b` one part at a time, each opened O_PATH | O_NOFOLLOW relative to the one before; ".."
// goes back up the walk's own descriptors (never opened, so it never leaves the folder) and fails
// with EXDEV above the base; a link is read through the folder that holds it and its destination
// walked in its place, an absolute one from the base when it starts with the base's spelling
// (else EXDEV); the last part is opened relative to its folder. So a link whose way leaves the
// folder leads out, whatever it comes back to. `where` gets the path relative to the base that was
// opened, every link resolved. -1 with errno (EXDEV: the way leads out; ELOOP: more than 40 links).
int walk_beneath(const Base& b, const fs::path& rel, int flags, mode_t mode, fs::path* where) {
    ++Root_Walk_Count;
    const bool follow_last = !(flags & O_NOFOLLOW) && !((flags & O_CREAT) && (flags & O_EXCL));
    std::vector<std::string> todo; // the parts still to walk, the next one last
    const auto push_parts = [&todo](const fs::path& p) {
        std::vector<std::string> parts;
        for (const fs::path& part : p)
            if (!part.empty() && part != "." && part != "/") parts.push_back(part.string());
        todo.insert(todo.end(), parts.rbegin(), parts.rend());
    };
    push_parts(rel);
    struct Step {
        UniqueFd fd;
        std::string name;
    };
    std::vector<Step> way; // the folders walked into below the base
    const auto here = [&] { return way.empty() ? b.fd : way.back().fd.get(); };
    const auto spelled = [&](const std::string& last) {
        fs::path p;
        for (const Step& s : way)
            p /= s.name;
        if (!last.empty()) p /= last;
        return p.empty() ? fs::path(".") : p;
    };
    int links = 0;
    const auto follow = [&](const std::string& target) {
        if (++links > 40) {
            errno = ELOOP;
            return false;
        }
        const fs::path to(target);
        if (to.is_absolute()) {
            const auto inside = absolute_inside(b, to);
            if (!inside) {
                errno = EXDEV;
                return false;
            }
            way.clear(); // walked from the base again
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
                errno = EXDEV; // above the base
                return -1;
            }
            way.pop_back();
            continue;
        }
        if (todo.empty()) {
            // The last part: opened relative to its folder, never through a link it did not see.
            const int dir = here();
            const int fd = static_cast<int>(with_lease_waits(
                [&] { return ::openat(dir, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode); }));
            struct stat st {};
            const bool is_link = fd >= 0 ? (::fstat(fd, &st) == 0 && S_ISLNK(st.st_mode))
                                         : (errno == ELOOP || errno == EMLINK || errno == ENOTDIR);
            if (fd >= 0 && (!is_link || !follow_last)) {
                if (where) *where = spelled(part);
                return fd;
            }
            if (fd >= 0) ::close(fd);
            if (!follow_last || !is_link) return -1;
            // A link (or, for ENOTDIR, perhaps one): read it and walk on where it leads.
            const int e = errno;
            struct stat lst {};
            if (::fstatat(dir, part.c_str(), &lst, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(lst.st_mode)) {
                errno = e;
                return -1;
            }
            const auto target = link_text(dir, part.c_str());
            if (!target) return -1;
            if (!follow(*target)) return -1;
            continue;
        }
        UniqueFd next(::openat(here(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return -1;
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return -1;
        if (S_ISDIR(st.st_mode)) {
            way.push_back({std::move(next), part});
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            errno = ENOTDIR;
            return -1;
        }
        const auto target = link_text(next.get(), "");
        if (!target) return -1;
        if (!follow(*target)) return -1;
    }
    // The path names the folder it started from or went back to.
    if (where) *where = spelled("");
    return ::openat(here(), ".", (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_CLOEXEC, mode);
}

// Opens `rel` beneath the base folder by the walk's rule: openat2 (RESOLVE_BENEATH) is its fast
// path; what openat2 refuses as leaving the folder (EXDEV: an absolute link, a ".." above it) is
// handed to the walk, which decides by the rule above. -1 with errno (EXDEV: the way leads out).
int open_beneath(const Base& b, const fs::path& rel, int flags, mode_t mode) {
    if (openat2_works(b.fd)) {
        const long fd = call_openat2(b.fd, rel, static_cast<std::uint64_t>(flags), mode);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno != EXDEV) return -1;
    }
    return walk_beneath(b, rel, flags, mode, nullptr);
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

} // namespace qx::folder_walk
