#pragma once
// What a change left: each name of the change, which of the versions it recorded each file holds,
// and the way back to the model as it was before the change. Which file is which is told by its
// bytes (the fingerprints the journal recorded; the looks alone in a journal of the earlier form),
// never by a look that two files may share; where a name is is told by the change's own names.
// The same way back is taken by the opening that settles a change of the user's own, and shown,
// step by step, where the user must take it by hand.

#include "platform/change/disk.h"
#include "platform/change/journal_format.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx {

// One name of a change and what it holds.
struct ChangeSlot {
    enum class Role {
        Model,  // a file of the model the change writes (through a link into the folder where it leads)
        Kept,   // an aside, or the name a moved file waits under for its new one
        Second, // a new file's temporary name, or a moved file's second name
        Staged, // a new model's file in its staging folder
        Copy,   // a temporary of a copy the change made where the disk takes no links
        Free,   // a free name a way out moves a file to
        Stray,  // another work name of the change's id
    };
    std::filesystem::path path;
    Role role = Role::Model;
    int entry = -1; // the entry it belongs to
    FileLook look;
    enum class Holds {
        Absent,  // nothing there
        Version, // a version the change recorded: `kind`
        Other,   // a file the change did not record there (or no regular file)
        Unknown, // it cannot be looked at or read
    } holds = Holds::Absent;
    int kind = -1;          // the kind of bytes it holds (ChangeAnalysis::kinds)
    bool temporary = false; // a temporary file or staging folder of the change: it goes whatever it holds
    bool agrees = true;     // a model file: its times and number agree with the version it holds
};

// What a way out does, one step at a time.
struct WayOutStep {
    enum class Kind {
        Move,         // `from` over `to` (or to `to` where nothing is there)
        Copy,         // `from` copied to `to`
        Remove,       // the file `from`
        RemoveFolder, // the folder `from` and what it holds
    } kind = Kind::Move;
    std::filesystem::path from, to;
    int from_slot = -1, to_slot = -1;
};

// How a record is analysed. A record of ours binds files by their bytes and times; one that is not
// ours (the user's own without our code: received, copied, of another key) only by their bytes, and
// only the user's own hidden files hold its versions: another user's file is never put in place. Its
// way back never removes a file: what stands where an earlier version goes, or where there was
// none, moves to a free name of its own first.
struct AnalysisOptions {
    // The entries (by their number) whose file is kept as it was saved: the way back leaves them.
    std::vector<std::size_t> kept_as_saved;
    bool ours = true;
};

// A file an editing wrote in place before the change that ends it (JournalContents::edited), as it
// and its backup stand.
struct EditedSlot {
    enum class Holds {
        Earlier, // its backup's bytes: its version from before the editing
        Edited,  // its edited version: the bytes recorded, or, where none were, any but its backup's
        Both,    // its backup's bytes, which are its edited version too (the editing changed nothing)
        Absent,  // nothing at its name
        Other,   // bytes of neither version: a save made since
        Unknown, // it cannot be looked at or read
    } holds = Holds::Unknown;
    // Its backup stands, a regular file of the user's own holding its version from before the editing
    // (the bytes recorded; for a file the journal did not record, the bytes it holds now).
    bool backup_whole = false;
    FileId backup_id;                                   // the backup as seen now
    std::optional<std::uint64_t> backup_print;          // the print of its bytes as read now
    std::optional<std::uint64_t> file_size, file_print; // the file's bytes as read now, where it could be
};

struct ChangeAnalysis {
    JournalContents journal;
    bool ours = true; // analysed as a record of ours (AnalysisOptions)
    std::filesystem::path journal_path, staging, aside_folder;
    bool numbers = false; // inode numbers bind
    // The step of the times the disk of the folder keeps now (time_step_in), once it was needed.
    std::optional<std::int64_t> time_step;
    // One kind of bytes: the recorded versions that hold them (entry, old or new).
    struct Kind {
        std::uint64_t size = 0;
        std::optional<std::uint64_t> print;
        FileId looks; // of the earlier forms: their looks (or inode number) tell them
        std::vector<std::pair<int, bool>> versions;
    };
    std::vector<Kind> kinds;
    std::vector<ChangeSlot> names;
    // Per entry: its model slot, and the kind of its old and new version (-1: none).
    std::vector<int> model_slot, old_kind, new_kind;
    // Per entry: whether the change's names show that it never touched its model file.
    std::vector<bool> untouched;
    // Per entry: the slot of its aside (-1: it has none).
    std::vector<int> aside_slot;
    // Whether the change's asides show other times than those recorded with them: the folder was
    // copied without its times (no save touches an aside), so bytes alone tell the versions.
    bool copied = false;
    // Per entry: its file holds a save made since the change, which stays as it was saved: bytes
    // that are no version the change recorded, or (where the asides keep their times) a version
    // with another time.
    std::vector<bool> saved_since;
    // Per entry: its file is kept as it was saved, and its earlier version, held by a work name of
    // the change alone, moves to a free name of its own (kept_as_saved of analyse_change).
    std::vector<bool> kept_as_saved;
    // The change reached its end before the stop: every file holds its new version by its time and
    // bytes (a file that goes is gone) and an aside has gone already, which happens only once the
    // change is done (step_order.h). `finish` then removes the rest of its work names, but those in
    // `finish_left`, which hold what the change did not record.
    bool ended = false;
    // The same once each waiting file takes its name: `finish` moves them there first (`fills`), then
    // removes the rest. The model is not whole until then.
    bool ends_once_filled = false;
    // Whether the change's end had begun: an aside of it whose second name the change made is gone.
    bool end_begun = false;
    // Per entry: its file stands at its name holding the change's version (a file that goes: none
    // there; the kept-editing record its editing's end removed counts as there). A version waiting at
    // a hidden name is not its file in place.
    std::vector<bool> in_place;
    // Per entry: its name is empty while the change's version of it waits at a hidden name of the
    // change, a regular file of the user's own holding the bytes the record names (the change's
    // temporary, a moved file's waiting name): `fills` moves it there. The file is missing till then.
    std::vector<bool> waiting;
    // The change's end had begun and every file stands at its name holding the change's version or a
    // save made since: it only goes forward. Nothing of it is put back and no file it made is removed;
    // its hidden files go only where `ended` (a record of ours, every file its own version), else they
    // get names of their own.
    bool forward = false;
    // Whether finishing the change gives the model whole as the change left it: every file stands at
    // its name holding the change's version or is waiting (a file that goes is gone), nothing cannot
    // be read, and no file holds a save made since (where the change's end had begun, a save made
    // since stays as it was saved: finishing is its going forward).
    bool finishable = false;
    // For each waiting file, the move of its version from where it waits to its empty name (a rename
    // that replaces nothing), in the order of the entries.
    std::vector<WayOutStep> fills;
    std::vector<WayOutStep> finish;
    std::vector<int> finish_left;

    // The way back to the model before the change: each model file its earlier version (or none
    // where it had none), the work files of the change removed last (the journal not among them).
    std::vector<WayOutStep> steps;
    // Model files whose earlier version is in no file, and those in the way: a file the change did
    // not record, or one that cannot be looked at or read, where an earlier version goes.
    std::vector<int> missing, blocked, undecided;
    // Work names left as they are: they hold what the change did not record, or cannot be read.
    std::vector<int> left;
    bool needs_free_names = false; // the way back moves a file to a free name of its own
    // Per edited file of the journal: what it and its backup hold.
    std::vector<EditedSlot> edited;
    // Whether each edited file can take its version from before the editing from its backup: the
    // backup is whole and the file holds a version of the editing (or nothing, or cannot be told
    // apart from the backup).
    bool editing_back_whole() const;
    // Whether each edited file holds its edited version.
    bool editing_in_place() const;

    // Of a record that is not ours: why its way back could not be planned (a free name that cannot be
    // looked at, in the error's own words, naming it); it is not whole then.
    std::string plan_failure;

    // Whether the model's files are as they were before the change (no step changes one, and each
    // edited file holds its version from before the editing).
    bool model_as_before() const;
    // Whether every step may be taken by the opening: no file in the way, nothing undecided, each
    // model file a step touches agrees in time and number with the version it holds, a free name
    // taken only by the earlier version of a file kept as it was saved, and no sign of a copy that
    // lost the times (times_lost).
    bool actable() const;
    // Whether only times keep the opening from taking every step: a model file a step touches holds
    // its recorded version with another time, or the folder was copied without its times (times_lost),
    // and for the rest every step may be taken (actable). Such a record proves nothing by itself: it is put
    // back only on the user's word, by the files' bytes, as a record not ours.
    bool unproven_by_times() const;
    // A copy of the folder that kept no times, a file in place showing another time than the version it
    // holds had: nothing the change left is proven its own by the times, even where no step touches
    // that file.
    bool times_lost() const;
    // Whether a file of the change holds a save made since.
    bool any_saved_since() const;
    // Whether the change only goes forward: its end had begun and every file holds its version or a
    // save made since, or takes its version from where it waits (`fills`) as it goes forward.
    // Only the prints of a record's bytes prove that its end had begun.
    bool goes_forward() const {
        return forward || (end_begun && finishable && journal.form == JournalForm::Prints);
    }
};

// Looks at every name of the change of `c` (its journal `journal_path` beside the model file
// `model`) and works out the way back. `free_name` gives a free name of its own for a file that a
// way out moves out of the way. The entries `kept_as_saved` names (by their number) keep the file
// they hold: the way back leaves them as they are.
ChangeAnalysis
analyse_change(const JournalContents& c, const std::filesystem::path& journal_path,
               const std::filesystem::path& model,
               const std::function<std::filesystem::path(const std::filesystem::path&)>& free_name,
               const std::vector<std::size_t>& kept_as_saved = {});
ChangeAnalysis
analyse_change(const JournalContents& c, const std::filesystem::path& journal_path,
               const std::filesystem::path& model,
               const std::function<std::filesystem::path(const std::filesystem::path&)>& free_name,
               const AnalysisOptions& options);

// Whether the way back, taken word by word, writes over or removes no file whose bytes are in no
// other file (none of a version the model needs, none the change did not record), and ends with
// every model file holding its earlier version (or none, where it had none; or, kept as it was
// saved, what it holds; or, where the change made it and it holds what the change did not record,
// that save made since). A file whose earlier version is in no file, or that cannot be read, does
// not end right.
bool way_back_loses_nothing(const ChangeAnalysis& a);

// The first name in `folder` (a staging or aside folder of the change) that is none of the change's,
// "" where the folder cannot be listed, none where it holds the change's names only: a folder holding
// anything else is never removed whole.
std::optional<std::string> unknown_in(const ChangeAnalysis& a, const std::filesystem::path& folder);

// The one check a put-back passes before it is offered and again before its first step: its way
// back ends with the model as it was before the change, whole (no earlier version in no file, no
// file in the way or undecided, no file holding a save made since that it would move), and loses
// nothing on the way (way_back_loses_nothing).
bool way_back_whole(const ChangeAnalysis& a);

// The file the hidden file `hidden` serves, by its own name: its work name's base, or, where that is
// a long name cut short, the file of the folder whose name it cuts (the cut name where none is there).
std::filesystem::path served_file(const std::filesystem::path& hidden);

// The file a work name `x` of the change of `a` serves: its entry's file, or the one its own name
// names. A file waiting for another name serves the file it waits for, which its waiting name names
// (the entry it is the aside of is the name it left).
std::filesystem::path served_by(const ChangeAnalysis& a, const ChangeSlot& x);

// The name a way out moves a file to, out of the way: "<file>.kept", or "<file>.kept2" and so on up
// to kFreeNamesSought, the first that is free in its folder and not taken by `taken`. A name that
// cannot be looked at (for another reason than that there is no such file) ends the search: it
// raises that error, naming it; so does a folder where every one of those names is taken.
inline constexpr int kFreeNamesSought = 1000;
std::filesystem::path free_name_beside(const std::filesystem::path& file,
                                       const std::vector<std::filesystem::path>& taken);

} // namespace qx
