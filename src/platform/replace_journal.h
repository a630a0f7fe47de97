#pragma once
// The steps of a change to several files, made safe against a crash. Each file is replaced by one
// rename of its complete new version over it; its old version is kept meanwhile as a hard link
// under an aside name (moved there where the file system takes no links). Before the first step a
// journal beside the model lists every file with its aside name; removing the journal is the
// point at which the change is done. Opening the model later finds a journal that a crash left
// and puts the old files back (replace_recovery.h).
//
// The writer holds an exclusive lock of an open file description on its journal (F_OFD_SETLK)
// from before the journal has its name until after it is removed, so that a journal whose lock is
// held belongs to a change under way, whatever process ids a restart of the machine hands out.

#include "platform/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qx {

// A file as a change records it: its inode number with the size and modification time its status
// gives. Where inode numbers are made up (FAT, exFAT, many FUSE and network mounts) a number is
// handed out again to another file, or changes when the kernel forgets the file, and a copied
// folder has new ones: a file is the recorded one by its name, size and modification time, and by
// its number as well only where the disk keeps numbers (DiskNumbers).
// (Not an aggregate: a bare number never stands for one.)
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

// Whether inode numbers name files where a change is made: `keeps` when a second link of a new file
// in the folder shows that file's number (a FUSE or network mount that makes numbers up shows
// another; FAT takes no links), with the device and number of the folder as they were then. A
// number binds a file only while the folder is still that very folder (a remount, a copied folder
// and a folder moved to another disk all change them).
struct DiskNumbers {
    bool keeps = false;
    std::uint64_t dev = 0, ino = 0;
    friend bool operator==(const DiskNumbers&, const DiskNumbers&) = default;
};

// What the disk of the folder of `beside` (the model's folder, or one below the held or a picked
// folder) tells of inode numbers now: a new file made there (a temporary file of `beside`), given a
// second link, and both removed again. Where nothing can be made there, or links are refused,
// numbers are not kept.
DiskNumbers disk_numbers(const std::filesystem::path& beside);

// Whether numbers recorded as `recorded` still bind files in `folder`: they were kept, and the
// folder's device and number are those recorded.
bool numbers_hold(const DiskNumbers& recorded, const std::filesystem::path& folder);

// Makes the files `files` (regular files of a change, each named once) tell apart by size and
// modification time, as recovery tells them where inode numbers bind nothing: a file whose size and
// time equal an earlier one's is given a later modification time (a nanosecond, then coarser steps
// up to two seconds, as fine as the disk keeps times). What each file is as it then stands, in the
// order of `files`; raises 75 naming a file that cannot be looked at.
std::vector<FileId> set_files_apart(const std::vector<std::filesystem::path>& files);

// disk_numbers(beside), probed once per folder of a device and number.
DiskNumbers folder_numbers(const std::filesystem::path& beside);
// Whether the folder of `beside` keeps inode numbers (folder_numbers): for the checks of one command
// that a file is still the one read (an editor's backups).
bool numbers_kept_in(const std::filesystem::path& beside);

struct FileLook;

// One file of a change: `target` gets a new version or goes; `aside` keeps its old version. The
// target is the name the change writes, in the model's folder; a link of that name into the folder
// is written where it leads, and its aside takes the link's name. The entry is bound to the files
// it moves, recorded before the first move (the journal's folder fixes the file system): `old_file`
// the old file as it is set aside, `new_file` the new file, complete and closed, that is moved into
// place.
struct JournalEntry {
    std::filesystem::path target, aside;
    bool had_old = false; // false: `target` did not exist before, and a file there is the new one
    bool gone = false;    // the old file goes with no new file in its place
    FileId old_file, new_file;
    // Read from a journal of an earlier form that records inode numbers only: only they are
    // compared, and a rewrite keeps that form.
    bool numbers_only = false;
    // Whether inode numbers bind the entry's files as well (numbers_hold of its journal).
    bool numbers = false;
    // Whether `look` is the recorded file `f` of this entry (FileLook::is).
    bool binds(const FileLook& look, const FileId& f) const;
};

// The file an entry's moves change: the target itself for a file that is new or goes, else the
// target as a replace writes it (file_to_write).
std::filesystem::path moved_file(const JournalEntry& e);

// The inode number, size and modification time of `p` (a link not followed), as a change records
// it; ino 0 when there is none. Raises 75 naming `p` when the look fails for another reason than
// that there is no such file.
FileId file_id_of(const std::filesystem::path& p);

// A look at a file a journal names, a link not followed.
struct FileLook {
    bool failed = false; // the look failed for another reason than that there is no such file
    FileId id;           // ino 0: there is none (or the look failed)
    bool regular = false;
    // Whether the look found that there is no such file: a failed look is never that.
    bool none() const { return !failed && id.ino == 0; }
    // Whether it is the recorded file `f`: its size and modification time agree to the
    // nanosecond, and its number too where `numbers` (its number only, for an entry of the earlier
    // form). A failed look is no file's.
    bool is(const FileId& f, bool numbers_only, bool numbers) const;
};
FileLook file_look(const std::filesystem::path& p);

// Tests make recovery's look at a file fail through this hook: it is called with the path before
// each look at a file a journal names, and a non-zero answer (an errno value) is taken as the
// look's failure. It is null in the program.
extern int (*File_Look_Hook)(const std::filesystem::path& p);

// The steps of a change that move or remove files: Copy keeps an old file aside as a flushed copy
// where the disk takes no links; Probe is the link that tells whether the disk keeps inode numbers
// (disk_numbers), no step of the change's own.
enum class ChangeStep { Link, Rename, Remove, Copy, Probe };

// Tests stop a change at a chosen step, or make it fail, through this hook: it is called before
// each link, rename and removal of a change (the journal's and the aside copies' included), and a
// non-zero answer (an errno value) is taken as that step's failure. It is null in the program.
extern int (*Replace_Step_Hook)(ChangeStep step);

// Tests act between recovery's open of a journal and its lock through this hook, called with the
// journal's path once it is open. It is null in the program.
extern void (*Journal_Opened_Hook)(const std::filesystem::path& journal);

// Renames `from` over `to` as a step of a change.
void change_rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Renames `from` to `to`, a name the change takes for free, as a step of a change: a file found
// there is never replaced (EEXIST). Refused in one step by renameat2's RENAME_NOREPLACE; where the
// file system takes no such rename, `to` is made a second link of `from` (refused where the name is
// taken; a step of its own) and the name `from` removed (another); where it takes neither (FAT, some
// FUSE and network mounts), `to` is looked at just before a plain rename, the one way left there.
void change_rename_new(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec);

// Test switch: renameat2's RENAME_NOREPLACE answers EINVAL, as on a file system without it.
inline bool Rename_Noreplace_Refused = false;

// Keeps the old `target` as `aside` before its new version is renamed over it: a second hard link,
// or, where the file system takes no links, a copy of it with its permission bits and
// modification time, flushed to the disk, so that `target` holds its file until the new one
// replaces it. Whether `target` itself moved, its name free now (never, today).
bool keep_aside(const std::filesystem::path& target, const std::filesystem::path& aside, std::error_code& ec);

// Raises the failure of keep_aside once everything is back as it was: "Could not keep the old file
// <target> aside as <aside>: <error text>; nothing was changed."
[[noreturn]] void raise_aside_failure(const std::filesystem::path& target, const std::filesystem::path& aside,
                                      std::error_code ec);

// Removes the work file or folder `p` (an aside copy) once the change is done; quietly.
void change_remove(const std::filesystem::path& p);

// What putting a file back came to.
enum class PutBack {
    Unchanged, // nothing had moved, or nothing was left to do
    Restored,  // the old version is in place again
    Failed,    // the old version waits as its aside copy and could not be moved back
    Missing,   // the old version is neither in place nor aside
    Left,      // the target or the aside is not the file the change recorded: nothing was done
};

// What put_back would do with the entry, without doing it: Restored for a move or removal to make,
// Unchanged when the target is the recorded old file (never moved, or put back already; an aside
// that is a second link of it goes) or a new file never came, Missing when the recorded old file is
// neither in place nor aside, Left when the target (where it is neither file the change recorded)
// or the aside (where it is not the recorded old file) is another file or cannot be looked at.
PutBack put_back_plan(const JournalEntry& e);

// Puts the old version of the entry's file back: the aside copy over the file the target names,
// or, for a file that did not exist, the new (regular) file removed; each only when it is the very
// file the entry recorded (put_back_plan).
PutBack put_back(const JournalEntry& e);

// Whether the entry's old file moves to another entry's name instead of aside: its aside is the
// name under which it waits for that name (work_path(name, WorkKind::Moved, id); the temporary
// name in a journal of an earlier version) (replace_together.h, FileMove).
bool old_file_moves(const JournalEntry& e);

// The name under which a file moving to `target` waits in the change `id`.
std::filesystem::path moving_path(const std::filesystem::path& target, const std::string& id);

// Whether `aside` is the name under which a file moving to `target` waits in the change `id`
// (moving_path, or the temporary name of a journal of an earlier version).
bool waits_for(const std::filesystem::path& aside, const std::filesystem::path& target, const std::string& id);

// Puts back every entry of the change `id` (put_back), the last first. A moved file that has
// taken its new name first goes back to the temporary name it waited under, where the entry whose
// old file it is finds it; when that fails, neither entry is touched (both Failed). What each came
// to, in the order of `entries`.
std::vector<PutBack> put_back_change(const std::vector<JournalEntry>& entries, const std::string& id);

// The journal of one change, written beside the model file when it is made.
class ReplaceJournal {
public:
    // Writes the journal of the call `id` beside `model` under a temporary name, locks it, flushes
    // it to the disk and only then gives it its name. Raises 75 naming the journal when it cannot
    // be written; nothing else is touched. Where the file system takes no lock, the journal is
    // written without one.
    // The journal records what the disk tells of inode numbers (disk_numbers), and each entry
    // takes whether numbers bind its files.
    ReplaceJournal(const std::filesystem::path& model, const std::string& id, std::vector<JournalEntry>& entries);
    // The same for entries the caller keeps no further.
    ReplaceJournal(const std::filesystem::path& model, const std::string& id,
                   std::vector<JournalEntry>&& entries)
        : ReplaceJournal(model, id, entries) {}
    // Closes the journal, which releases its lock; a journal not removed stays for the next
    // opening of the model.
    ~ReplaceJournal();
    ReplaceJournal(const ReplaceJournal&) = delete;
    ReplaceJournal& operator=(const ReplaceJournal&) = delete;

    // Removes the journal, still holding its lock: the change is done. False when it cannot be
    // removed.
    bool remove();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    UniqueFd fd_;
};

// What a journal file holds. `readable` is false for a journal that is not whole or not of this
// form: a wrong first line, no "end" line, a line of no known kind, an entry of another number of
// fields (the writer's ten: target, aside, and inode number, size, seconds and nanoseconds of the
// old and of the new file; an earlier version's four, without sizes and times, or two).
// `ours` is false for a readable journal that no writer of ours wrote: text after "end", a second
// "model" or "id" line, an entry before them, a "%" that does not start "%25", "%09", "%0A" or
// "%0D", a number that is not one, nanoseconds of a whole second, a size or time of a file not
// recorded, entries of two forms, a target or an aside named twice (without regard to case among
// the files set aside, unless each is bound to an inode number of its own), more entries than any
// change has, or an entry that `accept` refuses;
// reading stops there (that entry the last of `entries`). `bound` is false when an entry lacks the
// inode numbers of its files (a journal of an earlier version).
struct JournalContents {
    std::string model, id;
    // The "disk" line: what the writer's disk told of inode numbers (none in a journal of an
    // earlier version: numbers bind nothing then, but in an entry that records nothing else).
    DiskNumbers disk;
    std::vector<JournalEntry> entries;
    bool readable = false, ours = true, bound = true;
};
// The contents of the journal text `bytes` found in `folder`; its paths are read from there. Each
// entry is handed to `accept` as it is read, with what was read before it; its "model" and "id"
// lines come before every entry.
JournalContents
parse_journal(const std::string& bytes, const std::filesystem::path& folder,
              const std::function<bool(const JournalContents&, const JournalEntry&)>& accept = {});

// Whether the lock of the journal `path` is held by another open file description, tested without
// taking it; Untestable where the file system takes no lock test, Gone when there is no such file.
enum class JournalLock { Free, Held, Untestable, Gone };
JournalLock test_journal_lock(const std::filesystem::path& path);

// Whether the open file `fd` (named `path`) is a record of the user's own: a regular file of one
// name, owned by the user running the program, that neither the group nor others may write. Its
// write bits count only where the disk keeps the permission bits a file is given: a disk that shows
// every file 0777 (FAT and exFAT, NTFS through FUSE) keeps none, and there the user's file is the
// user's own (a file made beside `path` and given 0644 tells).
bool own_record(int fd, const std::filesystem::path& path);

// A journal found beside a model, opened (never through a link) and locked by recovery.
class FoundJournal {
public:
    enum class State {
        Locked,     // ours while this lives: the name still names the locked file
        Held,       // its lock is held: the change is under way
        Unlockable, // the file system takes no lock; read it by its name's process
        ReadOnly,   // opened for reading only, or not the user's own (another's file, one with another
                    // name, one others may write); its lock free or untested: read, never acted on
        Moved,      // its name no longer names the file opened
        Vanished,   // gone since the folder was listed
        Unopened,   // not a regular file that can be opened
    };
    explicit FoundJournal(const std::filesystem::path& path);
    ~FoundJournal();
    FoundJournal(const FoundJournal&) = delete;
    FoundJournal& operator=(const FoundJournal&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& path() const { return path_; }
    // For ReadOnly: whether its lock could be tested (and was free).
    bool lock_tested() const { return lock_tested_; }
    // Whether it is the user's own (own_record).
    bool own() const { return own_; }
    // Its owner's user id, where it could be looked at.
    std::optional<unsigned> owner() const { return owner_; }
    // The journal's bytes, read through the open file; nothing when it cannot be read.
    std::optional<std::string> bytes() const;
    // Removes the journal, still holding its lock. False when it cannot be removed.
    bool remove();
    // Replaces the journal by one that lists `c`, written as the writer writes it (its own
    // lock held until this goes). False when it cannot be written; the journal is then as it was.
    bool rewrite(const JournalContents& c);

private:
    std::filesystem::path path_;
    UniqueFd fd_, new_fd_;
    State state_ = State::Unopened;
    bool lock_tested_ = false, own_ = false;
    std::optional<unsigned> owner_;
};

} // namespace qx
