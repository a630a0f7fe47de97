#pragma once
// The steps a change makes on files, one at a time, each announced to the tests' hook: a hard link
// (or where the disk takes none a copy under a temporary name, renamed to its name once whole), a
// rename over a name or to a free one, a removal. Every name a step makes carries the change's id,
// but for the temporary name of a copy, which has an id of its own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace qx {

// The steps of a change: Copy begins a copy of a file where the disk takes no links, CopyHalf is
// reached when half its bytes are written.
enum class ChangeStep { Link, Rename, Remove, Copy, CopyHalf };

// Tests stop a change at a chosen step, or make it fail, through this hook: it is called before
// each link, rename and removal of a change (the journal's and those of the copies included), and
// once a copy is half written, and a non-zero answer (an errno value) is taken as that step's
// failure. It is null in the program.
extern int (*Replace_Step_Hook)(ChangeStep step);

// The failure the test hook makes of `step`, else 0.
int announce_step(ChangeStep step);

// Tests make a step that was made answer a failure all the same (as a rename of a network or FUSE
// disk may) through this hook: it is called once a link, rename or removal of a change is made,
// and a non-zero answer (an errno value) is taken as that step's failure. It is null in the
// program.
extern int (*Replace_Step_Made_Hook)(ChangeStep step);

// Test switch: renameat2's RENAME_NOREPLACE answers EINVAL, as on a file system without it.
inline bool Rename_Noreplace_Refused = false;

// Renames `from` over `to` as a step of a change.
void change_rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Renames `from` to `to`, a name the change takes for free, as a step of a change: a file found
// there is never replaced (EEXIST). Refused in one step by renameat2's RENAME_NOREPLACE; where the
// file system takes no such rename, `to` is made a second link of `from` (refused where the name is
// taken; a step of its own) and the name `from` removed (another); where it takes neither (FAT, some
// FUSE and network mounts), `to` is looked at just before a plain rename, the one way left there.
void change_rename_new(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::error_code& ec);

// Removes the name `p` as a step of a change.
void change_unlink(const std::filesystem::path& p, std::error_code& ec);

// Whether a link's failure says the file system takes no hard links (or none more of this file).
bool links_refused(int error);

// Makes `to`, a name that is free, a second name of the regular file `from` as a step of a change:
// a hard link; where the disk takes none, a copy with `from`'s permission bits (0777 only) and
// times where the disk takes them, written under a temporary name of `to` with a fresh id of this
// process (new_work_id: never a name a change may have left, whose temporary may hold its new
// version), flushed, and renamed to `to` only once whole, so that `to` is there only with a whole
// copy. The copy's bytes are those read, and with `print` they must be the recorded file's (EIO
// otherwise). Whether it was linked (else copied, or it failed: `ec`). Nothing of a failed copy is
// left.
bool make_second_name(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::optional<std::uint64_t>& print, std::error_code& ec);

// Removes the work file or folder `p` once the change is done; quietly.
void change_remove(const std::filesystem::path& p);

} // namespace qx
