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
        if (look.failed) look.error = e;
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

bool looks_agree(const FileId& look, const FileId& recorded, bool numbers, bool times_cut,
                 std::int64_t disk_step) {
    if (look.ino == 0 || recorded.ino == 0) return false; // no file, or none recorded
    if (numbers && look.ino != recorded.ino) return false;
    if (look.size != recorded.size) return false;
    if (look.mtime_s == recorded.mtime_s && look.mtime_ns == recorded.mtime_ns) return true;
    return times_cut && time_cut_from(look, recorded, disk_step);
}

namespace {

constexpr std::int64_t kSecond = 1000000000;

// Whether `look` shows the recorded time cut down to a multiple of `step` nanoseconds: a step of
// whole seconds cuts the seconds (the nanoseconds go), a step within a second the nanoseconds.
// Steps that neither divide a second nor are whole seconds are none a disk keeps.
bool shows_cut(const FileId& look, const FileId& recorded, std::int64_t step) {
    if (step <= 1) return false;
    if (step >= kSecond) {
        if (step % kSecond != 0) return false;
        const std::int64_t k = step / kSecond;
        const std::int64_t s = recorded.mtime_s - ((recorded.mtime_s % k) + k) % k;
        return look.mtime_s == s && look.mtime_ns == 0;
    }
    if (kSecond % step != 0) return false;
    const auto ns = static_cast<std::int64_t>(recorded.mtime_ns);
    return look.mtime_s == recorded.mtime_s && static_cast<std::int64_t>(look.mtime_ns) == ns - ns % step;
}

// The time the probe gives its file: an even second (a disk of two-second steps keeps it) with
// nanoseconds that show a step of any power of ten.
constexpr timespec kProbeTime{1500000000, 123456789};

// The step a disk showed of kProbeTime as `shown`: 1 where it kept every nanosecond, the power of
// ten it cut the nanoseconds down to, 0 where it showed another second or a time cut otherwise.
std::int64_t measured_step(const timespec& shown) {
    if (shown.tv_sec != kProbeTime.tv_sec) return 0;
    if (shown.tv_nsec == kProbeTime.tv_nsec) return 1;
    for (std::int64_t p = 10; p <= kSecond; p *= 10)
        if (kProbeTime.tv_nsec - kProbeTime.tv_nsec % p == shown.tv_nsec) return p;
    return 0;
}

// What probe_disk finds, with the step of the times it measured.
struct Probed {
    DiskFacts facts;
    std::int64_t time_step = 0;
};

Probed probe(const fs::path& beside) {
    Probed p;
    DiskFacts& d = p.facts;
    const fs::path folder = folder_of(beside);
    struct stat at {};
    if (root_stat(folder, at) != 0) return p;
    d.dev = static_cast<std::uint64_t>(at.st_dev);
    d.ino = static_cast<std::uint64_t>(at.st_ino);
    // Two names of one new file: the second shows the first's number only where numbers are
    // kept. The names are temporary files of `beside`, which an opening clears after a stop.
    const fs::path first = work_path(beside, WorkKind::Temporary, new_work_id()),
                   second = work_path(beside, WorkKind::Temporary, new_work_id());
    const UniqueFd fd(root_open(first, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (!fd) return p;
    const timespec set[2] = {{0, UTIME_OMIT}, kProbeTime};
    struct stat made {
    }, linked{};
    d.times = ::futimens(fd.get(), set) == 0 && ::fstat(fd.get(), &made) == 0 &&
              made.st_mtim.tv_sec == set[1].tv_sec;
    if (d.times) p.time_step = measured_step(made.st_mtim);
    const int refused = Disk_Probe_Hook ? Disk_Probe_Hook() : 0;
    if (refused == 0 && ::fstat(fd.get(), &made) == 0 && root_link(first, second) == 0) {
        d.numbers = root_lstat(second, linked) == 0 && linked.st_ino == made.st_ino &&
                    linked.st_dev == made.st_dev && made.st_dev == at.st_dev;
        root_unlink(second);
    }
    root_unlink(first);
    return p;
}

} // namespace

bool time_cut_from(const FileId& look, const FileId& recorded, std::int64_t disk_step) {
    // Whole seconds, even seconds (FAT), 10 ms (exFAT), 100 ns (NTFS), and the step measured.
    for (const std::int64_t step :
         {kSecond, 2 * kSecond, std::int64_t{10000000}, std::int64_t{100}, disk_step})
        if (shows_cut(look, recorded, step)) return true;
    return false;
}

DiskFacts probe_disk(const fs::path& beside) {
    return probe(beside).facts;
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

std::int64_t time_step_in(const fs::path& beside) {
    // Probed anew: a disk put in since may have taken the device and number of the one probed.
    try {
        return probe(beside).time_step;
    } catch (const Refusal&) {
        return 0;
    }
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
