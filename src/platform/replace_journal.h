#pragma once
// The steps of a change to several files, made safe against a crash. Each file is replaced by one
// rename of its complete new version over it; its old version is kept meanwhile as a hard link
// under an aside name (moved there where the file system takes no links). Before the first step a
// journal beside the model lists every file with its aside name; removing the journal is the
// point at which the change is done. Opening the model later finds a journal that a crash left
// and puts the old files back (replace_recovery.h).

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

// One file of a change: `target` gets a new version or goes; `aside` keeps its old version.
struct JournalEntry {
    std::filesystem::path target, aside;
    bool had_old = false; // false: `target` did not exist before, and a file there is the new one
};

// The steps of a change that move or remove files.
enum class ChangeStep { Link, Rename, Remove };

// Tests stop a change at a chosen step, or make it fail, through this hook: it is called before
// each link, rename and removal of a change (the journal's and the aside copies' included), and a
// non-zero answer (an errno value) is taken as that step's failure. It is null in the program.
extern int (*Replace_Step_Hook)(ChangeStep step);

// Renames `from` over `to` as a step of a change.
void change_rename(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Keeps the old `target` as `aside` before its new version is renamed over it: a second hard link,
// or, where the file system takes no links, `target` itself moved there.
void keep_aside(const std::filesystem::path& target, const std::filesystem::path& aside, std::error_code& ec);

// Removes the work file or folder `p` (an aside copy) once the change is done; quietly.
void change_remove(const std::filesystem::path& p);

// Puts the old version of the entry's file back: the aside copy over the target, or, for a file
// that did not exist, the new (regular) file removed. What never moved stays. False when it could not be
// done; `changed` tells whether anything was put back.
bool put_back(const JournalEntry& e, bool& changed);

// The journal of one change, written beside the model file when it is made.
class ReplaceJournal {
public:
    // Writes the journal of the call `id` beside `model` and flushes it to the disk. Raises 75
    // naming the journal when it cannot be written; nothing else is touched.
    ReplaceJournal(const std::filesystem::path& model, const std::string& id,
                   const std::vector<JournalEntry>& entries);
    // Removes the journal: the change is done. False when it cannot be removed.
    bool remove();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// What a journal file holds; `complete` is false for a journal cut short while it was written
// (before any file of its change moved).
struct JournalContents {
    std::string model, id;
    std::vector<JournalEntry> entries;
    bool complete = false;
};
JournalContents read_journal(const std::filesystem::path& journal);

} // namespace qx
