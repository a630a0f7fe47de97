#pragma once
// Finishing, when a model is opened, what a program stopped in the middle of a change left beside
// it: journals, aside copies, temporary files and staging folders (replace_journal.h,
// work_names.h).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx {

class ReplaceJournal;

// A file whose old version could not be put back, and the aside copy or aside folder where it
// waits (or should have waited: `missing`), with the journal that stays for it (none for a
// missing one, whose journal goes).
struct NotRestored {
    std::filesystem::path file, waits_in;
    bool missing = false;
    std::filesystem::path journal;
};

// A journal left with the files it names: one that cannot be read, one whose entries are not (or
// no longer) bound to the files they name, or one recovery may read but not act on (another
// user's file, a file system mounted read-only). `asides` are the aside copies and folders of its
// call, where the earlier files wait.
// `waiting` are the files not in place, each with the aside copy where its earlier version waits;
// `work` every work file of its call beside the model (aside, moved, staged and temporary files):
// while one is there, the files may be a mix of two states. A journal under which none is there
// was removed when it was the user's own (`removed`).
struct KeptJournal {
    std::filesystem::path journal;
    std::vector<std::filesystem::path> asides;
    std::vector<NotRestored> waiting;
    std::vector<std::filesystem::path> work;
    // Files the change made where there were none, still there (none before the change).
    std::vector<std::filesystem::path> made;
    bool removed = false;
    std::optional<unsigned> owner; // the journal's owner, where it could be looked at
    bool waits() const { return !work.empty(); }
};
using UnreadableJournal = KeptJournal;

struct RecoveryReport {
    std::vector<std::filesystem::path> restored; // files put back as they were before a change
    std::vector<NotRestored> not_restored;       // files whose old version could not be put back
    std::vector<KeptJournal> foreign;            // journals that name files not of this model
    std::vector<KeptJournal> unreadable;         // journals that cannot be read, kept
    std::vector<KeptJournal> unbound;            // journals whose files are not those it recorded
    std::vector<KeptJournal> read_only;          // journals that can be read but not acted on
    std::vector<std::filesystem::path> running;  // journals of changes under way
    // Whether a journal stays under which a file of its call waits: the model's files may be a mix
    // of two states, and it is neither opened nor changed until the journal is settled.
    bool unsettled() const;
    // The first such journal.
    std::filesystem::path unsettled_journal() const;
};

// For the model file `model`:
// - every change to its files whose journal lies beside it is undone: the old files are put back,
//   the files it made new are removed, and its journal, aside copies, temporary files and staging
//   folder go. The journal is opened and its lock taken first; a journal whose lock is held belongs
//   to a change under way and is left (where the file system takes no locks: a change of a
//   process of this machine that still runs). A journal whose files cannot all be put back stays,
//   listing only those, with their aside copies, for the next try.
// - a journal is trusted only when its name's id and its "id" line agree, its "model" line names
//   the model file, and every entry names a file that a change of the model writes (change_names.h)
//   with an aside copy of the journal's own id beside it or in the call's aside folder (a real
//   folder), and it is of the form its writer writes (parse_journal). Any other journal is left
//   with every file it names and every work file of its id; reading it stops at its first entry
//   that fails.
// - each entry is acted on only when its files are those it recorded (put_back_plan: inode number,
//   size and modification time all the same; the number alone for a journal of the earlier form
//   that records numbers only): a journal with an entry whose target or aside is another file, or
//   cannot be looked at, or without the recorded inode numbers, is left whole with every file it
//   names and every work file of its id.
// - only the user's own journal is acted on (a regular file with one link, owned by the user
//   running the program, writable by neither the group nor others), and only one that recovery
//   can open for writing: any other is left and named with where its earlier files wait, unless
//   its lock is held (a change under way). A journal that cannot be opened at all belongs to a
//   change under way while its name's process of this machine runs.
// - an entry that never moved (no aside copy of it exists, and its new file, if it has one, still
//   waits in the call's staging folder or temporary file) is done, whatever its target is now: a
//   journal whose change moved nothing goes without a word, with the call's work files.
// - an old file that moved to another name of the change (replace_together.h, FileMove) waits
//   under that name's temporary name, which is its aside: trusted only where an entry of the
//   journal has that temporary name with that very file as its new one. It goes back from there
//   (from the other name first, where it had arrived), is never removed as a temporary file, and
//   its entry never moved only while it is still the file in place.
// - a journal that cannot be read is removed only when no aside copy of its id lies beside it;
//   otherwise it stays with every work file of its id.
// - the aside copies of a change whose journal is gone (the change was done) are removed.
// - the model's own temporary files and staging folders (and temporary files of the folder's
//   error log, of the files its models share and of the model's lock file, model_lock.h) that a
//   process of this machine left and that no longer runs are removed: only regular files
//   and folders, never what a link names, never names of another form, never the work files of a journal that
//   stays.
// The model's own names are those of its model file and of its stem, a dot and an extension
// without a further dot (or their shortened work-name forms). Nothing is raised; what could not be
// done is left as it is.
RecoveryReport recover_model_files(const std::filesystem::path& model);

// Undoes what a change a crash stopped left beside `model` (recover_model_files) and refuses (75,
// naming the journal) while a journal of the model stays unsettled (RecoveryReport::unsettled) or
// another change of it is under way: what a writer does before it writes its journal.
void settle_before_change(const std::filesystem::path& model);

// The journals of changes of `model` under way beside it, `own` excepted: their lock is held by
// another open file description (where the file system takes no lock test: their name's process
// of this machine runs). Tested without taking any lock.
std::vector<std::filesystem::path> changes_under_way(const std::filesystem::path& model,
                                                     const std::filesystem::path& own = {});

// A change of the files of `model` runs only while no other change of them does: the writer looks
// after its recovery, before it writes its journal. Raises 75 with change_under_way_text when
// another is under way.
void refuse_change_under_way(const std::filesystem::path& model);

// The second look, once the writer's own journal `own` has its name and lock: a change started
// meanwhile holds its journal's lock now, so two changes started together never both go ahead.
// When another change of `model` is under way, `own` is removed and 75 is raised with
// change_under_way_text; nothing of the change has moved.
void claim_change(ReplaceJournal& own, const std::filesystem::path& model);

// "Another program is changing the files of this model: <journal>.", and, where its lock cannot
// be tested and only its name's process tells that the change runs, that process's id.
std::string change_under_way_text(const std::filesystem::path& journal);

} // namespace qx
