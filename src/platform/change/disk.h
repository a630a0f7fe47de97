#pragma once
// What a change knows of the files it moves and of the disk they lie on: a file's looks (inode
// number, size, modification time, owner) and what the disk keeps of them. Where inode numbers are
// made up (FAT, exFAT, many FUSE and network mounts) a number is handed out again to another file,
// or changes when the kernel forgets the file, and a copied folder has new ones; some drivers keep
// times in whole seconds or two, or ignore a change of the modification time. So a change binds a
// file by its bytes (fingerprint.h), and by its number only where a probe showed that the disk
// keeps numbers and the folder is still that very folder.

#include "platform/unique_fd.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qx {

// A file as a change records it: its inode number with the size and modification time its status
// gives. (Not an aggregate: a bare number never stands for one.)
struct FileId {
    FileId() = default;
    explicit FileId(std::uint64_t n, std::uint64_t bytes = 0, std::int64_t s = 0, std::uint32_t ns = 0)
        : ino(n), size(bytes), mtime_s(s), mtime_ns(ns) {}
    std::uint64_t ino = 0; // 0: none (or not recorded)
    std::uint64_t size = 0;
    std::int64_t mtime_s = 0;
    std::uint32_t mtime_ns = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// The FileId a status shows.
FileId file_id_from(const struct stat& st);

// A look at a file, a link not followed.
struct FileLook {
    bool failed = false; // the look failed for another reason than that there is no such file
    int error = 0;       // why it failed (an errno value)
    FileId id;           // ino 0: there is none (or the look failed)
    bool regular = false, folder = false, link = false;
    unsigned owner = 0;
    // Whether the look found that there is no such file: a failed look is never that.
    bool none() const { return !failed && id.ino == 0; }
};
// Looks at `p` beneath the held folder (its refusal raised).
FileLook file_look(const std::filesystem::path& p);

// The FileId of `p` (file_look); ino 0 when there is none. Raises 75 naming `p` when the look fails
// for another reason than that there is no such file.
FileId file_id_of(const std::filesystem::path& p);

// Whether a file's looks are those recorded: size and modification time to the nanosecond, and its
// inode number as well where `numbers` (numbers bind, numbers_hold). With `times_cut`, a time
// shown cut down to a disk's step also agrees (time_cut_from, `disk_step` the step measured).
bool looks_agree(const FileId& look, const FileId& recorded, bool numbers, bool times_cut = false,
                 std::int64_t disk_step = 0);

// Whether the time `look` shows is the recorded time cut down to the step a disk keeps times in (a
// copy onto, or from, a disk of coarser times): whole seconds, even seconds (FAT), 10 ms (exFAT),
// 100 ns (NTFS), or `disk_step` nanoseconds, the step measured on the disk the file is on now
// (time_step_in; 0 or 1: none). Never a time above the recorded one: any other time is a save
// made since.
bool time_cut_from(const FileId& look, const FileId& recorded, std::int64_t disk_step = 0);

// Tests make a look at a file of a change fail through this hook: it is called with the path
// before each look (file_look), and a non-zero answer (an errno value) is taken as the look's
// failure. It is null in the program.
extern int (*File_Look_Hook)(const std::filesystem::path& p);

// What a disk showed of itself when a change was made there: whether a second link of a new file
// shows that file's inode number (a FUSE or network mount that makes numbers up shows another; FAT
// takes no links), whether a modification time set on a file stays (some drivers ignore it), and
// the device and number of the folder then. A number binds a file only while the folder is still
// that very folder (a remount, a copied folder and a folder moved to another disk change them).
struct DiskFacts {
    bool numbers = false;
    bool times = false;
    std::uint64_t dev = 0, ino = 0;
    friend bool operator==(const DiskFacts&, const DiskFacts&) = default;
};

// What the disk of the folder of `beside` (the model's folder, or one below the held or a picked
// folder) shows now: a new file made there (a temporary file of `beside`) is given a modification
// time and a second link, and both names are removed again. Where nothing can be made there,
// nothing is kept.
DiskFacts probe_disk(const std::filesystem::path& beside);
// probe_disk(beside), probed once per folder of a device and number.
DiskFacts folder_disk(const std::filesystem::path& beside);
// Whether the folder of `beside` keeps inode numbers (folder_disk): for the checks of one command
// that a file is still the one read (an editor's backups).
bool numbers_kept_in(const std::filesystem::path& beside);
// The step in nanoseconds of the modification times the disk of the folder of `beside` keeps now,
// as a probe file made there shows a time set with nanoseconds (probe_disk's): 1 for every
// nanosecond, a power of ten up to a whole second; 0 where it cannot be told.
std::int64_t time_step_in(const std::filesystem::path& beside);

// Tests make the probe's link fail through this hook (an errno value), as on a disk that takes no
// links. It is null in the program.
extern int (*Disk_Probe_Hook)();

// Whether numbers recorded as `recorded` still bind files in `folder`: they were kept, and the
// folder's device and number are those recorded.
bool numbers_hold(const DiskFacts& recorded, const std::filesystem::path& folder);

// Whether the open file `fd` (at `path`) is a record the user wrote: a regular file of one name, of
// the user, that neither the group nor others may write; where the disk shows every file writable
// by all (a probe file beside it, given 0644, tells), the write bits count for nothing.
bool own_record(int fd, const std::filesystem::path& path);

// A record the program leaves for itself (a journal's lock-free kin, the kept-editing record),
// opened once: judged and read through that one descriptor.
struct OwnRecord {
    enum class State { None, Unreadable, NotOwn, Read } state = State::None;
    std::string bytes; // what it holds (Read)
    int error = 0;     // why it could not be read (Unreadable): an errno value
};
// Opens `path` beneath the held folder without following a link or waiting on what is no regular
// file, judges it (own_record) and reads at most `max` bytes of it (Unreadable past that).
OwnRecord read_own_record(const std::filesystem::path& path, std::size_t max);

} // namespace qx
