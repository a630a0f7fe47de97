#pragma once
// The journal of a change as a file beside the model: written, locked and named by the change's
// writer, found, opened and locked by the opening that settles what a stop left.
//
// The writer holds an exclusive lock of an open file description on its journal (F_OFD_SETLK)
// from before the journal has its name until after it is removed, so that a journal whose lock is
// held belongs to a change under way, whatever process ids a restart of the machine hands out.

#include "platform/change/journal_format.h"
#include "platform/unique_fd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qx {

// Tests act between recovery's open of a journal and its lock through this hook, called with the
// journal's path once it is open. It is null in the program.
extern void (*Journal_Opened_Hook)(const std::filesystem::path& journal);

// The journal of one change, written beside the model file when it is made.
class ReplaceJournal {
public:
    // Writes `c` as the journal of the change `c.id` beside `model` under a temporary name, locks
    // it, flushes it to the disk and only then gives it its name (a step of the change). When it
    // cannot be written or named, its temporary goes (and its name, where a naming that answered a
    // failure was made) and nothing else is touched: it raises the error met (75 where it tells no
    // other) as "<error>: <model>; nothing was changed.", naming the model, not the hidden journal.
    // Where the file system takes no lock, the journal is written without one.
    ReplaceJournal(const std::filesystem::path& model, const JournalContents& c);
    // Closes the journal, which releases its lock; a journal not removed stays for the next
    // opening of the model.
    ~ReplaceJournal();
    ReplaceJournal(const ReplaceJournal&) = delete;
    ReplaceJournal& operator=(const ReplaceJournal&) = delete;

    // Removes the journal, still holding its lock: the change is done. Only while its name still
    // holds the journal written (still_named); false when it does not, or cannot be removed (a
    // removal that answers a failure and leaves the name without the journal was made).
    bool remove();
    // Whether the journal's name still holds the journal this change wrote and holds locked: a
    // fresh look at the name compared with the open journal (still_seen: its size and time, its
    // inode number where the disk keeps numbers, the print of its bytes). False where the name
    // holds nothing or another file: another program settled the change (an opening elsewhere on
    // the user's word that this program had ended, or a hand that removed the record). A look that
    // cannot be made tells nothing of that: true.
    bool still_named() const;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    UniqueFd fd_;
    std::uint64_t print_ = 0; // of the bytes written
    bool numbers_ = false;    // the disk keeps inode numbers
};

// Whether the lock of the journal `path` is held by another open file description, tested without
// taking it; Untestable where the file system takes no lock test, Unopened where the journal cannot
// be opened (then no one can tell from it whether its change runs), Gone when there is no such file.
enum class JournalLock { Free, Held, Untestable, Unopened, Gone };
JournalLock test_journal_lock(const std::filesystem::path& path);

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
    // Settle: opened for writing where it is the user's own, and locked (recovery, which may act
    // on it). Look: opened for reading only, its lock tested and never taken (a look at another
    // change's journal, as a claim of a shared file makes).
    enum class How { Settle, Look };
    explicit FoundJournal(const std::filesystem::path& path, How how = How::Settle);
    ~FoundJournal();
    FoundJournal(const FoundJournal&) = delete;
    FoundJournal& operator=(const FoundJournal&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& path() const { return path_; }
    // For ReadOnly: whether its lock could be tested (and was free).
    bool lock_tested() const { return lock_tested_; }
    // Whether it is the user's own (own_record).
    bool own() const { return own_; }
    // Its owner's user id, where it could be looked at (also of one that could not be opened).
    std::optional<unsigned> owner() const { return owner_; }
    // Its modification time in seconds, where it could be looked at (0 otherwise), as owner().
    std::int64_t written() const { return written_; }
    // The journal's bytes, read through the open file; nothing when it cannot be read.
    std::optional<std::string> bytes() const;
    // Its looks now, through the open file (ino 0 where it is not open).
    FileId id() const;
    // Removes the journal, still holding its lock, only while its name still holds the file opened:
    // a fresh look at the name compared with what the open file holds (record_still). False where
    // another file stands there now (nothing is removed), or it cannot be removed.
    bool remove();

private:
    std::filesystem::path path_;
    UniqueFd fd_;
    State state_ = State::Unopened;
    bool lock_tested_ = false, own_ = false;
    std::optional<unsigned> owner_;
    std::int64_t written_ = 0;
};

} // namespace qx
