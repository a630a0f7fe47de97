#include "platform/change/disk.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

namespace qx {

namespace fs = std::filesystem;

int (*File_Look_Hook)(const fs::path& p) = nullptr;
int (*Disk_Probe_Hook)() = nullptr;

FileId file_id_from(const struct stat& st) {
    return FileId(static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_size),
                  static_cast<std::int64_t>(st.st_mtim.tv_sec),
                  static_cast<std::uint32_t>(st.st_mtim.tv_nsec));
}

FileLook file_look(const fs::path& p) {
    struct stat st {};
    const int hooked = File_Look_Hook ? File_Look_Hook(p) : 0;
    FileLook look;
    if (hooked != 0 || root_lstat(p, st) != 0) {
        const int e = hooked != 0 ? hooked : errno;
        look.failed = e != ENOENT && e != ENOTDIR;
        return look;
    }
    look.id = file_id_from(st);
    look.regular = S_ISREG(st.st_mode);
    look.folder = S_ISDIR(st.st_mode);
    look.link = S_ISLNK(st.st_mode);
    look.owner = static_cast<unsigned>(st.st_uid);
    return look;
}

FileId file_id_of(const fs::path& p) {
    const FileLook look = file_look(p);
    if (look.failed) raise(75, std::string(error_text(75)) + ": " + p.string());
    return look.id;
}

bool looks_agree(const FileId& look, const FileId& recorded, bool numbers, bool times_cut) {
    if (look.ino == 0 || recorded.ino == 0) return false; // no file, or none recorded
    if (numbers && look.ino != recorded.ino) return false;
    if (look.size != recorded.size) return false;
    if (look.mtime_s == recorded.mtime_s && look.mtime_ns == recorded.mtime_ns) return true;
    return times_cut && time_cut_from(look, recorded);
}

bool time_cut_from(const FileId& look, const FileId& recorded) {
    if (look.mtime_ns != 0) return false;
    const std::int64_t whole = recorded.mtime_s;
    const std::int64_t even = whole - ((whole % 2) + 2) % 2; // the even second at or below it
    return look.mtime_s == whole || look.mtime_s == even;
}

DiskFacts probe_disk(const fs::path& beside) {
    DiskFacts d;
    const fs::path folder = folder_of(beside);
    struct stat at {};
    if (root_stat(folder, at) != 0) return d;
    d.dev = static_cast<std::uint64_t>(at.st_dev);
    d.ino = static_cast<std::uint64_t>(at.st_ino);
    // Two names of one new file: the second shows the first's number only where numbers are
    // kept. The names are temporary files of `beside`, which an opening clears after a stop.
    const fs::path first = work_path(beside, WorkKind::Temporary, new_work_id()),
                   second = work_path(beside, WorkKind::Temporary, new_work_id());
    const UniqueFd fd(root_open(first, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!fd) return d;
    // A time of an even second with nanoseconds: a disk of two-second steps keeps its second.
    const timespec set[2] = {{0, UTIME_OMIT}, {1500000000, 500000000}};
    struct stat made {
    }, linked{};
    d.times = ::futimens(fd.get(), set) == 0 && ::fstat(fd.get(), &made) == 0 &&
              made.st_mtim.tv_sec == set[1].tv_sec;
    const int refused = Disk_Probe_Hook ? Disk_Probe_Hook() : 0;
    if (refused == 0 && ::fstat(fd.get(), &made) == 0 && root_link(first, second) == 0) {
        d.numbers = root_lstat(second, linked) == 0 && linked.st_ino == made.st_ino &&
                    linked.st_dev == made.st_dev && made.st_dev == at.st_dev;
        root_unlink(second);
    }
    root_unlink(first);
    return d;
}

bool numbers_hold(const DiskFacts& recorded, const fs::path& folder) {
    if (!recorded.numbers) return false;
    struct stat at {};
    try {
        if (root_stat(folder, at) != 0) return false;
    } catch (const Refusal&) {
        return false;
    }
    return static_cast<std::uint64_t>(at.st_dev) == recorded.dev &&
           static_cast<std::uint64_t>(at.st_ino) == recorded.ino;
}

DiskFacts folder_disk(const fs::path& beside) {
    static std::map<std::pair<std::uint64_t, std::uint64_t>, DiskFacts> probed;
    try {
        struct stat at {};
        if (root_stat(folder_of(beside), at) != 0) return {};
        const std::pair<std::uint64_t, std::uint64_t> key{at.st_dev, at.st_ino};
        if (const auto it = probed.find(key); it != probed.end()) return it->second;
        const DiskFacts d = probe_disk(beside);
        // A folder renumbered meanwhile is probed again next time.
        if (d.dev == key.first && d.ino == key.second) probed[key] = d;
        return d;
    } catch (const Refusal&) {
        return {};
    }
}

bool numbers_kept_in(const fs::path& beside) {
    return folder_disk(beside).numbers;
}

bool own_record(int fd, const fs::path& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return true;
    // Others may write it, or the disk shows every file so: a file of ours given 0644 tells which.
    // The probe is a temporary file of the record's own name, which an opening clears after a stop.
    try {
        const fs::path probe = work_path(path, WorkKind::Temporary, new_work_id());
        const UniqueFd made(
            root_open(probe, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
        if (!made) return false;
        struct stat shown {};
        const bool kept = ::fchmod(made.get(), 0644) == 0 && ::fstat(made.get(), &shown) == 0 &&
                          (shown.st_mode & 0777) == 0644;
        const bool shows_all = ::fstat(made.get(), &shown) == 0 && (shown.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        root_unlink(probe);
        return !kept && shows_all;
    } catch (const Refusal&) {
        return false;
    }
}

OwnRecord read_own_record(const fs::path& path, std::size_t max) {
    OwnRecord r;
    const UniqueFd fd(root_open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (!fd) {
        if (errno == ENOENT) return r;
        r.state = OwnRecord::State::Unreadable;
        r.error = errno;
        return r;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        r.state = OwnRecord::State::Unreadable;
        r.error = EINVAL;
        return r;
    }
    if (!own_record(fd.get(), path)) {
        r.state = OwnRecord::State::NotOwn;
        return r;
    }
    int error = 0;
    auto bytes = pread_whole(fd.get(), max, &error);
    if (!bytes) {
        r.state = OwnRecord::State::Unreadable;
        r.error = error;
        return r;
    }
    r.bytes = std::move(*bytes);
    r.state = OwnRecord::State::Read;
    return r;
}

} // namespace qx
