#pragma once
// Settling, when a model is opened, what a program stopped in the middle of a change left beside
// it: journals, asides, waiting names, temporary files and staging folders. A change of the
// user's own is taken back to the model as it was before it (analysis.h); any other is named, with
// each file of the model not in place and a way out that the user can take by hand.

#include "platform/change/analysis.h"
#include "platform/change/backup_put_back.h"
#include "platform/change/rename_plan.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/work_names.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx {

class ReplaceJournal;

// What the files a record names hold as they stand (its analysis), for the words of its question
// and of what an answer did.
struct FilesState {
    // Its change's end had begun: it only goes forward, and nothing of it is put back.
    bool ended = false;
    // The files are of one state, each standing at its name: all as before the change (a file it made
    // absent), or all as the change left them (a file saved since counted with them). A file missing
    // at its name makes the model whole in neither.
    bool one_state = false;
    bool as_before = false;                     // all as before the change
    std::vector<std::filesystem::path> changed; // hold the change's version
    std::vector<std::filesystem::path> gone;    // removed by the change, and gone as it left them
    std::vector<std::filesystem::path> earlier; // hold their version from before the change
    std::vector<std::filesystem::path> saved;   // hold a save made since: none of the record's versions
    std::vector<std::filesystem::path> missing; // not at their name, where a state needs a file there
    // Of the missing files, the hidden names that hold their versions: the change's own (waiting for
    // the name: finishing the change moves it there) and the one from before the change.
    struct Waiting {
        std::filesystem::path file, newer, earlier;
    };
    std::vector<Waiting> waiting;
    std::vector<std::filesystem::path> unreadable; // cannot be read
    // Files that a put-back leaves absent: the change made them, there were none before.
    std::vector<std::filesystem::path> absent_after;
    // Files whose earlier version is in no file: a put-back cannot give them back.
    std::vector<std::filesystem::path> no_earlier;
    // The change ends an editing (it makes the model's kept-editing record): the files the editing
    // wrote in place that hold its edited values (a put-back keeps each first at "<name>.kept"), and
    // whether that record stands at its name (keeping the files as they stand keeps the editing saved;
    // finishing the change puts the record there).
    bool ends_editing = false;
    std::vector<std::filesystem::path> edited;
    bool editing_record_there = false;
};
FilesState files_state(const ChangeAnalysis& a);

// A file of the model as a journal left it.
struct FileFinding {
    enum class State {
        Changed,    // it holds the change's version: its earlier version waits in `where`
        Made,       // made by the change, there was none before
        Missing,    // its earlier version is in no file
        NotChanges, // it holds what the change did not record: left as it is
        Unreadable, // it cannot be looked at or read
        Kept,       // `where` was kept by a change whose record cannot tell whether it holds the
                    // earlier version of `file`
    } state = State::Changed;
    std::filesystem::path file, where;
    std::filesystem::path kept_as; // NotChanges, Unreadable: the free name the way out moves it to
};

// A journal that was not settled: named, with what it left and the way out.
struct JournalFinding {
    std::filesystem::path journal;
    std::string model; // the model file it is of (its name)
    enum class Why {
        Unreadable,   // it cannot be read, or was written by no change of ours
        CannotOpen,   // it cannot be opened
        NotOwn,       // another user's, or one others may write
        CannotChange, // it cannot be changed here (a disk mounted read-only)
        NotRecorded,  // a file of the change is not what the change recorded there
        TimesLost,    // the files hold what the change recorded, but not with its times: a copy
        NotPutBack,   // putting it back failed at a step
        Unfinished,   // its change had reached its end, but its work names could not all go
        Missing,      // the earlier versions of files of the change are in no file
        OtherModel,   // a change of another model of the folder that put files of that model in place:
                      // its own opening (or, where its model file is not there, a save to that name)
                      // settles it
    } why = Why::Unreadable;
    std::optional<unsigned> owner;
    bool staged = false;        // a new model put in place whole (Save As, New Model, Import)
    bool closes = false;        // the model's files may be a mix: it is neither opened nor changed
    bool removed = false;       // it went (the user's own, with nothing of its change left)
    bool other_model = false;   // a change of another model of the folder: its opening settles it
    bool no_model_file = false; // of another model whose model file is not there
    std::vector<FileFinding> files;
    std::vector<WayOutStep> way_out;         // in order; the journal's removal follows
    std::vector<std::filesystem::path> left; // work names of the change left as they are
    // The way back could not be shown without a step that might lose a file: the way out only keeps
    // the change's files under names of their own.
    bool unsafe_way_back = false;
    // What its files hold as they stand; where its way back is not whole (an earlier version in no
    // file, a file in the way), no put-back is offered: finishing the change where that gives the
    // model whole (`can_finish`), else only keeping the files as they stand.
    FilesState state;
    bool whole = true;
    bool can_finish = false;
    bool asked = false; // the user was asked whether to keep its files as they stand, and was told all this
    // Why its put-back stopped (an edited file that could not be put back from its backup), and where
    // the edited bytes put back before it were kept.
    std::string failure;
    std::vector<KeptPresent> edited_kept;
};

// A change settled: put back (the files whose earlier version is in place again, and those the
// change had made, removed, or for a record that is not ours moved to a name of their own:
// `kept`), finished, or left as a save made since left its files.
struct SettledChange {
    enum class How {
        PutBack,        // its files are as before it
        Finished,       // it had reached its end: the rest of its work names went
        AsSaved,        // files of it were saved since: the model stays as they were saved
        KeptStanding,   // on the user's word, every file stays as it stands
        FinishedOnWord, // on the user's word, finished: each waiting file took its name
        Forward,        // its end had begun: it went forward, every file keeping what it holds
        Unanswered,     // the question about it was answered with "change nothing" (nothing done)
        Changed,        // its record or files changed while the question was open: nothing was done
    } how = How::PutBack;
    std::filesystem::path record;
    // What its files held before the answer (or the opening) acted.
    FilesState state;
    bool ours = true; // a record of ours
    std::string model;
    bool staged = false;
    std::vector<std::filesystem::path> restored, removed, missing;
    // A record put back on the user's word: each file that stood where an earlier version went,
    // with the free name it was moved to.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> kept;
    // The change's hidden files given names of their own that the user sees (hidden, visible).
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> named;
    // Files another change saved since, kept as it saved them, with the name their earlier version
    // (the aside of this change) was moved to.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> saved_since;
    // The kept-editing record of the model was among the files the change had made: the editing
    // that the change ended did not end either.
    bool editing_undone = false;
    // The change that ended an editing was finished or kept as it stands on the user's word, in the
    // one question about its record: the editing stays saved, and its backups follow that answer.
    bool editing_saved = false;
    // The files that editing wrote in place, each with its backup as the opening saw it (the backups
    // an editing that stays saved names), and, where the editing was put back, where each one's
    // edited bytes were kept.
    std::vector<EditedFile> edited;
    std::vector<KeptPresent> edited_kept;
    // Each file of the change (the edited ones too) with its versions before the change and as the
    // change left it: what a plan of renames the user may follow gives (plan_renames).
    std::vector<VersionedFile> versions;
    // Another user's hidden files of its id, left where they are (never put in place), with their owner.
    std::vector<std::pair<std::filesystem::path, unsigned>> others;
    // Kept as a save made since left them: the files of the model that no file stands at the name of,
    // nor waits for it (the model is not opened). Those that took their version from before the change
    // from where it waited are in `restored`.
    std::vector<std::filesystem::path> absent;
    // A put-back on the user's word that stopped at a failed step (its words); its record stays.
    std::string failure;
};

// What the opening asks the user about: a record of the user's own without our code (received,
// copied from another machine, of an earlier version), whose change does not run, and a change of
// another host whose lock is not seen here.
struct UnkeyedRecord {
    std::filesystem::path record;
    std::string model, host;
    std::int64_t written = 0; // the record file's modification time
    std::int64_t began = 0;   // when its change began, where the record says it
    bool readable = false;    // its record could be read whole: `state` tells what its files hold
    FilesState state;
    // Whether its earlier versions can be put back; then `replaced`, the files that stand where
    // they go, each kept as "<name>.kept".
    bool can_put_back = false;
    std::vector<std::filesystem::path> replaced;
    // Whether finishing its change gives the model whole as the change left it (each waiting file
    // moved to its empty name, the earlier versions given names of their own).
    bool can_finish = false;
    // Why they cannot, where the record records a change that put-back would undo: a put-back would
    // leave no file at the model's own name.
    bool model_file_would_go = false;
    // The hidden files of its id: "Keep the files as they stand" gives each a visible name.
    std::vector<std::filesystem::path> hidden;
    // Another user's hidden files of its id: left where they are, named with their owner.
    std::vector<std::pair<std::filesystem::path, unsigned>> others;
    // Why its put-back cannot be planned now, where that is so (a free name that cannot be looked at).
    std::string cannot_plan;
    // Whether "change nothing" opens the model: only where its files are of one state and the record
    // is not ours (a record of ours that proves nothing keeps the model closed till it is answered).
    bool opens_unanswered() const { return state.one_state && !ours_unproven; }
    // A record of ours whose files' times do not agree with it (a copy that kept no times): it is asked
    // about as a record not ours, its files bound by their bytes alone.
    bool ours_unproven = false;
};
// The answers to a question about a model's records: put back (where that gives the model whole as
// before), finish the change (where that gives it whole as the change left it), keep the files as
// they stand (the record goes, its hidden files visible; offered only where neither can), or change
// nothing (the default). For a record of another machine each of the first three is also the user's
// word that its program has ended there; changing nothing then opens nothing.
enum class RecordAnswer { ChangeNothing, PutBack, Finish, KeepAsTheyStand };
struct OtherHostChange {
    std::filesystem::path record;
    std::string model, host;
    std::optional<unsigned> owner;
    std::int64_t written = 0;
    std::int64_t began = 0; // when its change began, where the record says (seconds)
    // What its files hold as they stand, where its record could be read, and whether its earlier
    // versions can be put back whole (the files in place then kept as "<name>.kept": `replaced`).
    bool read = false;
    FilesState state;
    bool can_put_back = false;
    bool can_finish = false;
    std::vector<std::filesystem::path> replaced;
    std::vector<std::filesystem::path> hidden; // the user's own hidden files of its id
    // The record as it was read to build the question (its bytes, whole or not): the answer binds it.
    RecordAsRead as_read;
    bool bytes_read = false; // its bytes could be read: `as_read` holds them
    // Another user's record, or one others may write: nothing of it is acted on here whatever the
    // answer; the question asks only whether the program there has ended.
    bool not_own = false;
};
struct RecoveryQuestions {
    std::function<RecordAnswer(const UnkeyedRecord&)> unkeyed;
    // A record of ours whose way back cannot give the model whole (an earlier version in no file, a
    // file in the way): kept closed, or on the user's word its files are kept as they stand
    // (KeepAsTheyStand); the default changes nothing.
    std::function<RecordAnswer(const JournalFinding&)> not_whole;
    // The one question about a change of another machine whose lock is not seen here.
    std::function<RecordAnswer(const OtherHostChange&)> other_host_ended;
    // The files an editing ended by the change of a journal that records none (of an earlier version)
    // wrote in place, beside the model file `model`, each with its backup: the user's own backups of
    // the model that fit it. None where unset.
    std::function<std::vector<EditedFile>(const std::filesystem::path& model)> editing_files;
};

// The journals of the model file `model` of changes of another machine whose lock is not seen held
// here and for which the user has not given word in this run that the program there has ended.
std::vector<OtherHostChange> other_host_changes(const std::filesystem::path& model,
                                                const RecoveryQuestions& ask = {});

// Hidden files of changes that nothing proves redundant (their journal gone, or none of ours to
// settle): each may hold the only copy of a version, so they are left where they are and named once
// per opening, grouped by the file they serve, their kind and the host their ids name.
struct HiddenGroup {
    std::string file;                // the name of the file they serve
    WorkKind kind = WorkKind::Aside; // Aside: earlier versions; Temporary: newer ones; Moved: files
                                     // that waited for another name
    std::string host;                // of their ids
    bool own = true;                 // all the user's own: only those may be given visible names
    bool folder = false;             // hidden folders (of an earlier form, or staging): named, never
                                     // given names of their own
    std::vector<std::filesystem::path> files;
    std::int64_t oldest = 0; // the modification time of the oldest (seconds)
};

struct RecoveryReport {
    std::vector<SettledChange> settled;
    std::vector<JournalFinding> left;
    std::vector<std::filesystem::path> running; // journals of changes under way
    std::vector<RecordNotice> notices;
    std::vector<HiddenGroup> hidden;
    // A change of another host that the user did not take as ended: the opening opens nothing.
    std::optional<OtherHostChange> declined;
    // Whether a journal stays that keeps the model closed: its files may be a mix of two states,
    // and it is neither opened nor changed until the journal is settled. So does a record whose
    // question was answered with "change nothing" while its files are not of one state, and one
    // that changed while its question was open.
    bool unsettled() const;
    // The first such journal.
    std::filesystem::path unsettled_journal() const;
};

// For the model file `model`: every change of its files whose journal lies beside it is settled
// or named, and so is every change of another model of the folder that put a new model in place
// whole; the work files of changes that ended, and those a process of this machine that no longer
// runs left, are removed where nothing of the model's can be lost. Nothing is raised; what could
// not be done is left as it is and named.
RecoveryReport recover_model_files(const std::filesystem::path& model, const RecoveryQuestions& ask = {});

// Removes the record `record` (a journal that decides nothing here, on the user's word) where it is
// still the record `read` the user was told of. Whether it went.
bool remove_record_as_read(const std::filesystem::path& record, const RecordAsRead& read);

// Undoes what a change a crash stopped left beside `model` (recover_model_files) and refuses (75,
// naming the journal) while a journal of the model stays unsettled (RecoveryReport::unsettled) or
// another change of it is under way: what a writer does before it writes its journal.
void settle_before_change(const std::filesystem::path& model);

// The journals of changes of `model` under way beside it, `own` excepted: their lock is held by
// another open file description (where the file system takes no lock test: their name's process
// of this machine runs). Tested without taking any lock; one that cannot be opened tells nothing.
std::vector<std::filesystem::path> changes_under_way(const std::filesystem::path& model,
                                                     const std::filesystem::path& own = {});

// A change of the files of `model` runs only while no other change of them does: the writer looks
// after its recovery, before it writes its journal. Raises 75 with change_under_way_text when
// another is under way.
void refuse_change_under_way(const std::filesystem::path& model);

// The second look, once the writer's own journal `own` (recording `c`) has its name and lock: a
// change started meanwhile holds its journal's lock now, so two changes started together never
// both go ahead. When another change of `model` is under way, or another change of the folder that
// may run now (its lock held, or of another host) names a shared file that `c` writes, `own` is
// removed and 75 is raised ("<file> is being written by a change of <model> (user U); nothing was
// changed; try again when it has ended."); nothing of the change has moved.
void claim_change(ReplaceJournal& own, const std::filesystem::path& model, const JournalContents& c);

// Whether the question about the change `q` of another machine offers the answer `a`: a put-back or
// finishing where each gives the model whole, keeping the files as they stand only where neither does
// (or where nothing of the record is acted on); changing nothing always.
bool answer_offered(const OtherHostChange& q, RecordAnswer a);

// "A change of this model's files by the program on host <host> (user U) since <time> has not
// ended; it may still be running there."
std::string other_host_change_text(const OtherHostChange& c);

// "Another program is changing the files of this model: <journal>.", and, where its lock cannot
// be tested and only its name's process tells that the change runs, that process's id.
std::string change_under_way_text(const std::filesystem::path& journal);

// What the change `c` (its journal `journal` beside `model`) left, as a refusal names it: each file
// of the model not in place and the way out (the way back to the model before the change).
JournalFinding finding_of(const ChangeAnalysis& a);

} // namespace qx
