#pragma once
// File services: existence, lookup without regard to case, whole-file reads, atomic replace.

#include "platform/case_lookup.h" // find_nocase, resolve_nocase: the one case rule
#include "platform/text_units.h"  // fold_case, equal_nocase, ends_with_nocase

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace qx {

namespace fs = std::filesystem;

// The folder `p` lies in: its parent, or "." for a bare name.
fs::path folder_of(const fs::path& p);

// What `p` leads to (exact spelling), looked at as an open of it is made (folder_root.h,
// root_stat): beneath the held folder after its check when it lies below it (its refusal raised).
// Nothing when no name is there (ENOENT, ENOTDIR); a look that is refused is raised naming `p`: a
// link whose way leads out of the held folder or a circle of links (75, link_out_text, a
// Refusal), anything else with its mapped run-time error. Never "no file" for what could not be
// looked at.
std::optional<struct stat> look_at(const fs::path& p);

// True when `p` names an existing regular file (exact spelling), looked at by look_at (raising
// what it raises).
bool file_exists(const fs::path& p);

// The run-time error of a file that is not there: 76 (Path not found) when its folder does not
// exist, otherwise 53 (File not found).
int missing_file_error(const fs::path& p);

// The whole file as bytes (looked up without regard to case). Raises 53 when it is missing, 76 when
// its folder is missing, and the mapped run-time error when it cannot be read, each naming the file
// ("File not found: <p>"). With `mode`, the mode of the file read goes there (for write_copy).
std::string read_whole_file(const fs::path& p, mode_t* mode = nullptr);

// The whole file as bytes (looked up without regard to case), or nothing when there is no file:
// the case rule finds no name and the open meets no name (ENOENT or ENOTDIR) in a folder that is
// there. Everything else is raised naming the file: a link out of the held folder (75,
// link_out_text, a Refusal), the held folder swapped (its refusal), a FIFO or device (75, never
// waited on), a missing folder (76), a file that may not be read (70), a circle of links, a failed
// read. Every reader of a file that may be missing reads a model's file here.
std::optional<std::string> read_file_if_there(const fs::path& p);

// The whole file as bytes, or nothing when it is missing or unreadable: only for files of no model
// (the program folder's, the system's), where what cannot be read is simply done without.
std::optional<std::string> try_read_whole_file(const fs::path& p);

// How a writer changes the file it writes.
enum class WriteUse {
    Replace, // a new file is renamed over it
    Rewrite, // it is opened and written from its start
    Update,  // it is opened and changed in place
    Append,  // it is opened and appended to
};

// The file a write of `p` changes; every writer of the program asks here. Whether `p` is a
// symbolic link and where it leads is decided beneath the held folder when `p` lies below it (after
// the folder's check, raising its refusal), else beneath the link's own folder (folder_root.h,
// link_destination): a link whose way stays in that folder and whose destination is there is
// written where it points: that destination is returned, spelled below the folder, and the link
// stays. Any other link (one whose way leaves the folder, whatever it comes back to, a dangling one,
// one in a circle) is never followed for a write, and
// nothing it leads to goes into the file written: for Replace `p` itself is returned, to be
// replaced by a regular file; for Rewrite and Append the link is first replaced by an empty file
// (written beside it and renamed over it); an Update through it is refused with 75 (link_out_text)
// before anything changes. A regular file with more than one name (a hard link) is first replaced
// by a file of its own, written beside it and renamed over it, so that the change reaches no other
// name: for Update and Append a copy of itself, for Rewrite an empty file. `p` itself when it is
// no link. Raises 75 naming `p` when a link or a file cannot be replaced (61 when the disk is full).
fs::path file_to_write(const fs::path& p, WriteUse use);

// Whether `p` is a symbolic link that a write does not follow (file_to_write): its way leaves the
// folder, or it dangles, or it is in a circle.
bool leads_out(const fs::path& p);

// "<p> leads out of the model folder; copy the file it leads to into the folder first."
std::string link_out_text(const fs::path& p);

// Raises 75 with link_out_text(p) (a Refusal) when `p` leads out. Every copy the program makes of
// a file of the model folder asks here first: nothing a link leads to outside goes into a copy.
void refuse_link_out(const fs::path& p);

// Opens `p`, a file of which a copy is made, once for reading and returns the descriptor: the copy
// is made from it, so what a copy holds is what was checked. It is opened beneath a folder
// descriptor by the one rule of folder_root.h: the held model folder when `p` lies below it (a
// folder swapped meanwhile raises that refusal), else the folder of `p` opened by its path; a link
// whose way leaves that folder is refused with 75 (link_out_text, a Refusal) before anything it
// leads to is opened. Raises 53 (76) when `p` (its folder) is missing, 75 naming `p` when it is no
// regular file (never waited on), and the mapped run-time error naming `p` when it cannot be opened.
int open_copy_source(const fs::path& p);

// Test hook: runs with each path open_copy_source is about to open, just before the open.
inline std::function<void(const fs::path&)> Copy_Source_Open_Hook;

// The whole of `p`, read from open_copy_source's descriptor (raising what it raises). With `mode`,
// the mode of the file read goes there (for write_copy).
std::string read_copy_source(const fs::path& p, mode_t* mode = nullptr);

// Copies `from` (opened by open_copy_source) into the new file `to`, created in its folder's
// descriptor (never over an existing name, never through a link) with the permission bits of
// `from` less those the umask clears (as cp gives them: a 0777 source is copied 0755 under umask
// 022) and flushed to the disk. On failure nothing is left of `to` (removed through the same
// descriptor, whatever its folder's path leads to by then) and the mapped run-time error is raised, saying
// "Could not copy <from> to <to>".
void copy_to_new_file(const fs::path& from, const fs::path& to);

// Replaces `p` by an empty regular file when it leads out (written beside it and renamed over it,
// so nothing it leads to is touched); true when it did. Raises 75 naming `p` when it cannot.
bool empty_link_out(const fs::path& p);

// Whether `p` is `folder` or lies below it, part by part, after both are made plain ("." and ".."
// worked out lexically, a trailing separator dropped); links are not resolved, so callers pass
// resolved paths where links matter. False for an empty folder.
bool lies_within(const fs::path& p, const fs::path& folder);

// Whether a write of `a` and a write of `b` change one file. Each is taken as file_to_write takes
// it for a replace: a link whose way stays in its folder stands for its destination, any other
// link for itself. Two that exist are one file when device and inode agree (the last
// link not followed); otherwise when their absolute paths, folders resolved, are equal.
bool same_file(const fs::path& a, const fs::path& b);

// Writes the whole of `bytes` to the open file `fd`, going on after an interrupted or short write.
// False on a failure (errno tells it; a write that takes nothing counts as a full disk).
bool write_all(int fd, std::string_view bytes);

// Copies what is left of the open file `from` onto the open file `to`, each piece as it is read;
// `piece`, where given, sees each piece once it is written, and a non-zero answer (an errno value)
// ends the copy with it. The errno of the first failure, else 0.
int copy_file_bytes(int from, int to, const std::function<int(std::string_view)>& piece = {});

// Makes the names changed in `folder` (renames, links, removals) last through a crash of the
// machine; below the held folder it is opened beneath it (and not at all when the folder's path
// leads elsewhere now). A file system that takes no flush of a folder (EINVAL) is no failure;
// nothing is raised.
void flush_folder(const fs::path& folder);

// Replaces `p` with `bytes`: written to a temporary file in the same folder, flushed, then renamed
// over `p`, keeping the permission bits of the old file. On failure the temporary file is removed,
// the old file stays as it was and run-time error 75 naming the file goes to the caller ("Path/File
// access error: <file>"; 61 where the disk or the quota is full); a name that is no regular file (a
// FIFO) and a file or folder we may not write (read-only) are refused the same way. `p` is used as
// given; callers resolve the case first. A link is written as file_to_write says: one into its own
// folder where it leads (the temporary file goes beside the linked file, and a failure names that
// file), any other is replaced. Below a held folder whose model's change another program settled
// (folder_root.h, refuse_settled_elsewhere) it is refused before anything is written, as every
// whole-file write, copy into the folder and update in place (file_to_write's Update) is.
void atomic_write(const fs::path& p, std::string_view bytes);
// atomic_write of a scratch file that nothing reads back after a stop: the same whole replace,
// without flushing it to the disk (a stop may leave it as it was or empty, never torn).
void write_scratch_file(const fs::path& p, std::string_view bytes);
// atomic_write of `bytes` copied from a file of mode `source_mode`: a file that is there keeps its
// permission bits, a new one (also one in the place of a link) takes those of the source less
// those the umask clears, as copy_to_new_file gives them.
void write_copy(const fs::path& p, std::string_view bytes, mode_t source_mode);
// atomic_write of a record the program leaves for itself, which counts only while no one else may
// write it: the file is made 0644, whatever the umask and whatever the file it replaces had.
void write_record_file(const fs::path& p, std::string_view bytes);

// Tests make a whole-file write fail through this hook: atomic_write (and copy_to_new_file, and
// write_replacement of a grouped change) calls it with the file it writes once its temporary file is made,
// and a non-zero answer (an errno value) is taken as the failure of writing the bytes. It is null in the
// program.
extern int (*Whole_File_Write_Hook)(const fs::path& file);

// Gives `fd`, a file the program has just made (created 0600), the permission bits `mode` (0777 of
// them: a set-user-ID, set-group-ID or sticky bit is never set). A file system that cannot store a
// mode (ENOSYS, EOPNOTSUPP, EPERM: a FAT disk through FUSE) is no failure: the file keeps the mode
// it gives. 0, or the errno of any other failure.
int give_new_file_mode(int fd, mode_t mode);
// Tests make that fchmod fail through this hook: a non-zero answer (an errno value) stands for its
// failure. It is null in the program.
extern int (*New_File_Mode_Hook)();

// Writes the complete new version of `target` to `temp`, a new file beside it: created (never
// over an existing file), given the permission bits of `target` (the usual ones when it is new)
// and flushed to the disk. On failure nothing is left and run-time error 75 is raised (61 for a
// full disk or quota).
void write_replacement(const fs::path& temp, const fs::path& target, std::string_view bytes);

// Gives the open file `fd`, the complete new version of `target` that a caller built beside it,
// the permission bits a replacement of `target` takes (those of the file it replaces, 0777 only;
// a new file's usual ones where there is none) and flushes it to the disk. 0, or the errno of the
// failure (EACCES where `target` is no file a replacement may take the place of).
int finish_replacement(int fd, const fs::path& target);

// Whether `p` could be replaced by a file written beside it, without touching anything: 0 when it
// can, else the run-time error a write would meet (76 its folder is missing, 70 the folder or an
// existing file may not be written, 75 the name is no regular file). A link is checked as
// file_to_write treats it: where it leads when that lies in its folder, else as a name to replace.
int replace_check(const fs::path& p);

// A file written piece by piece beside its target `p` and put in its place by commit(): the bytes
// go through one buffer into a temporary file in the target's folder; commit() flushes it, gives
// it the old file's permission bits and renames it over the target. Until then, and whenever
// something failed, the target stays as it was; the temporary file goes when the object does. A
// link is treated as atomic_write treats it.
class ReplacingFile {
public:
    // Creates the temporary file; raises replace_check's error, or 75 when it cannot be created,
    // each naming the file (the linked file when `p` is a link into its folder).
    explicit ReplacingFile(const fs::path& p);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Adds bytes. A failed write is remembered (61 disk full, 57 any other) and later writes do
    // nothing; this never raises.
    void write(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > kBuffer) flush();
        if (bytes.size() > kBuffer)
            write_out(bytes); // a large piece goes to the file as it is
        else if (failure_ == 0)
            buffer_.append(bytes);
    }
    // The first failure so far (0 none).
    int failure() const { return failure_; }
    // Flushes and renames over the target. Raises the first failure instead, naming the target
    // (which stays).
    void commit();

private:
    static constexpr std::size_t kBuffer = 1 << 16;
    void flush();
    void write_out(std::string_view bytes);

    fs::path target_, temp_;
    int fd_ = -1;
    unsigned mode_ = 0;
    int failure_ = 0;
    std::string buffer_;
};

// Appends `bytes` to `p`, creating it when missing; a link or a file with several names as
// file_to_write treats them for an append. Raises the mapped run-time error on failure.
void append_to_file(const fs::path& p, std::string_view bytes);

} // namespace qx
