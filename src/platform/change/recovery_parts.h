#pragma once
// The parts of one opening's recovery of a model's records (recover_model_files), as the files that
// make it share them: the record being settled and what the opening found, and the helpers its
// outcomes, questions and answers have in common. Nothing here is for another part of the program.

#include "platform/change/analysis.h"
#include "platform/change/journal_file.h"
#include "platform/change/journal_reading.h"
#include "platform/change/keep_visible.h"
#include "platform/change/recovery.h"
#include "platform/change/sweep.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::recovery {

namespace fs = std::filesystem;

// A record's answer given already in the question about its machine, and the record as it was read
// to build that question: the answer is acted on only while the record is still that record.
struct Chosen {
    RecordAnswer answer = RecordAnswer::ChangeNothing;
    RecordAsRead read;
};

std::vector<std::string> names_in(const fs::path& folder);

std::optional<std::string> target_name(const ChangeAnalysis& a, int slot);

// What a plan that gives hidden files names of their own did, `plan` making and carrying it out: a
// run-time error of a look or a step is its failure (a refusal of the folder goes on up).
MadeVisible caught(const std::function<MadeVisible()>& plan);

// Whether the way back of `a` (a Save As, New Model or Import of `of_model` cut short before its model
// file took its place) changes nothing but the files of that model's own name and the change's own
// work names: an opening of any model of the folder may take it (where its model file is not there,
// no opening of its own can).
bool save_of_its_own_files(const ChangeAnalysis& a, const std::string& of_model);

// Whether finishing the change of `a` (its files `st`) is an answer that makes the model whole as the
// change left it: every file at its name holds the change's version or waits for its name at a
// hidden file of the user's own, every file an editing the change ends wrote holds its edited
// version, and something of the change is not as before it.
bool finish_offered(const ChangeAnalysis& a, const FilesState& st);

// Whether putting the change of `a` back (its files `st`, of the model `model_name`) is an answer that
// makes the model whole as before it: `allowed` (a record of ours whose every step the opening may
// take, or one not ours that binds only the model's own files by their bytes), the change not going
// forward, something of it not as before, no file saved since, the model file not left absent, and
// its way back checked whole.
bool put_back_offered(const ChangeAnalysis& a, const FilesState& st, bool allowed,
                      const std::string& model_name);

// The files the editing the change of `a` ended wrote in place, each with its backup as the analysis
// saw it (only backups that hold the version from before the editing).
std::vector<EditedFile> edited_as_seen(const ChangeAnalysis& a);

// Each file of the change of `a` (the files an editing it ends wrote in place too) with its versions
// before the change and as the change left it, as its record tells them.
std::vector<VersionedFile> versions_of(const ChangeAnalysis& a);

// Whether the change of `c` ended an editing of `model_name` whose kept-editing record stands at its
// name: the editing is saved, as the record says.
bool editing_kept_saved(const JournalContents& c, const std::string& model_name);

// The staging folder of a new model, once the steps before have given each file of it a name of its
// own: it goes, empty (carry_out keeps it whole where it holds a name the change did not make).
void append_staging_removal(const ChangeAnalysis& a, std::vector<WayOutStep>& steps);

// One opening's recovery of the records beside the model `model_name` of `folder`: what it found and
// what it reports, and the acts on each record. Its parts: the records of the folder, in their order
// (recovery.cpp); a record of ours, settled by the table of outcomes (settle.cpp); the questions and
// answers about a record not ours and about another machine's (record_questions.cpp).
struct Recovery {
    fs::path folder;
    std::string model_name;
    const std::vector<FoundWork>& work;
    std::vector<std::string> names; // the folder's, as listed
    RecoveryReport& report;
    const RecoveryQuestions& ask;
    const std::map<fs::path, Chosen>& chosen; // answers given already, by record
    std::set<fs::path> named = {};            // every name a journal that stays names: left as it is

    std::optional<Chosen> answered(const fs::path& record) const;

    void keep_named(const JournalContents& c);

    // The files an editing ended by the change of `r` (of `of_model`) wrote in place, where its journal
    // records none: those the opening's question finds (RecoveryQuestions::editing_files).
    void find_edited(JournalRead& r, const std::string& of_model) const;

    bool has_work(const std::string& id) const;

    void notice(const FoundWork& j, RecordNotice::Why why, std::optional<unsigned> owner);

    // The record was not the one the question about it was built from: nothing is done.
    bool changed_since_asked(const FoundWork& j, bool ours);

    // Removes the record `fj` once what `s` tells was done; true when it went. Where its name no
    // longer holds the record acted on (another file moved there meanwhile), or it cannot be
    // removed, it stays, and `s` says so.
    bool remove_settled(FoundJournal& fj, SettledChange& s) const;

    // The hidden files of the change of `a` (of `of_model`) that may be given names of their own: the
    // user's own hidden files of its id, and the new model's files still in its staging folder.
    std::vector<fs::path> hidden_of(const ChangeAnalysis& a, const std::string& of_model) const;

    // A journal of the opened model; true when it is gone.
    bool own_model(const FoundWork& j);

    // The question about a record of the user's own without our code, whose change does not run,
    // built from what its files hold, and what its answer does. True when the record is gone; false
    // where it stays (the answer changed nothing, or a step failed: then what was done is reported).
    // `ours_unproven`: a record of ours whose files' times do not agree with it, asked about so.
    bool unkeyed(const FoundWork& j, JournalRead& r, const JournalContents& c, bool ours_unproven = false);

    // Whether a put-back of the change of `a` (of `of_model`, its journal `c`) is offered: by its own
    // way back for a record of ours whose every step the opening may take; else, for a record not ours
    // and one of ours that only the files' times keep from that, the put-back of a record not ours
    // (its files bound by their bytes, each it replaces kept), whose analysis goes to `as_not_ours`.
    bool put_back_on_offer(const ChangeAnalysis& a, const JournalContents& c, const std::string& of_model,
                           std::optional<ChangeAnalysis>* as_not_ours = nullptr) const;

    // Each waiting file of the change of `a` (with `fill`) moved to its empty name, each such file
    // added to `restored`, then every hidden file of the change left given a name of its own (one whose
    // bytes stand at the very file it serves goes) and a new model's staging folder, emptied so,
    // removed: one plan, carried out. A run-time error is its failure.
    MadeVisible fill_and_name(ChangeAnalysis& a, const std::string& of_model, bool fill,
                              std::vector<fs::path>& restored) const;

    // Puts back, on the user's word, the change of `now` (a record not ours, its put-back checked whole
    // again), every file it replaces kept under a name of its own, then gives the hidden files left
    // names of their own. What was done goes into `s`.
    void put_back_on_word(ChangeAnalysis& now, const JournalContents& c, SettledChange& s) const;

    // Keeps, on the user's word, the files of a record not ours as they stand: the hidden files of its
    // change (of `now`, where the record could be read whole; else every hidden file of the user's own
    // of its id) get names of their own. What was done goes into `s`.
    void keep_on_word(const FoundWork& j, std::optional<ChangeAnalysis> now, SettledChange& s) const;

    // Finishes, on the user's word, the change of `a` (its files found finishable): each waiting file
    // takes its empty name, then every hidden file of the change left gets a name of its own (one whose
    // bytes stand at the very file it serves goes). What was done goes into `s`.
    void finish_standing(ChangeAnalysis& a, const std::string& of_model, SettledChange& s) const;

    // The question about a record that is not ours, from what its files hold as they stand.
    UnkeyedRecord describe_unkeyed(const FoundWork& j, const JournalContents& c,
                                   const std::optional<ChangeAnalysis>& a, bool ours_unproven = false) const;

    // Another user's hidden files of the id `id` beside the model, with their owners: never acted on.
    std::vector<std::pair<fs::path, unsigned>> others_hidden(const std::string& id) const;

    // A journal of ours of the change of `of_model` (the opened model, or another of the folder
    // when `this_model` is false): settled by the first outcome whose rule holds, else named. True
    // when it is gone.
    //   finish        its end had begun and every file holds its version: the rest of its work names go
    //   forward       its end had begun and every file holds its version or a save made since: every
    //                 file keeps what it holds, its hidden files get names of their own
    //   keep standing the user's word in the question about its machine
    //   keep as saved a file of the model's own was saved since (its end not begun): the model stays
    //                 as that save left it
    //   way back      its way back ends with the model whole as before and loses nothing (a shared
    //                 file saved since kept as saved); of another model only where it touches none
    //                 of that model's files, or where it is a save onto a name whose model file is
    //                 not there
    //   named         anything else; where its way back is not whole, the user may keep the files as
    //                 they stand
    bool settle(const FoundWork& j, JournalRead& r, const std::string& of_model, bool acts, bool removable,
                JournalFinding f, bool this_model, const std::optional<Chosen>& pre = std::nullopt);

    // The outcome "keep standing" of the table: the user's word `pre`, in the question about its
    // machine, to finish the change or keep its files as they stand, done where the files still offer
    // that answer (finishing where it makes the model whole, keeping where neither a put-back nor
    // finishing does); else nothing is done.
    bool on_word_about_machine(const FoundWork& j, JournalRead& r, ChangeAnalysis& a,
                               const std::string& of_model, const Chosen& pre);

    // The outcome "way back": the change of `a` taken back, its record gone; where a step fails or the
    // files changed meanwhile, named as they are now.
    bool take_back(const FoundWork& j, JournalRead& r, ChangeAnalysis& a, const std::string& of_model,
                   const JournalFinding& f, bool this_model, const std::optional<Chosen>& pre);

    // The outcome "named": the record stays, named with what its change left and the way out; where
    // its way back cannot give the model whole, the user may finish its change or keep its files as
    // they stand. A record under which nothing of its change is left goes.
    bool name_or_ask(const FoundWork& j, JournalRead& r, ChangeAnalysis& a, const std::string& of_model,
                     bool acts, bool removable, JournalFinding f, bool this_model,
                     const std::optional<Chosen>& pre);

    // Finishes the change of `a`, which had reached its end: the rest of its work names go, as its
    // writer would have removed them (what holds bytes it did not record gets a name of its own),
    // then its journal. True when it is gone.
    bool finish(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                const JournalFinding& f);

    // Keeps every file of the model as it stands: nothing is put back and nothing the change made
    // is removed; the files whose name a copy lost take their new version from the change's work
    // names (a change going forward), and every hidden file of the change gets a name of its own (one
    // whose bytes stand at the very file it serves goes), then the record goes. True when it is gone.
    bool keep_standing(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                       SettledChange::How how);

    // Leaves the model's files as a save made since left them: the newer versions the change never
    // reported saved go (the record of ours proves it), every earlier version and every file that
    // waited for another name gets a name of its own (one whose bytes stand at its file goes), then
    // the journal goes. True when it is gone.
    bool keep_as_saved(const FoundWork& j, FoundJournal& fj, ChangeAnalysis& a, const std::string& of_model,
                       const JournalFinding& f);

    // A journal of another model of the folder: only ours is acted on, and only where all it
    // changes is its own work names (or, for a save onto a name whose model file is not there, that
    // model's own files); true when it is gone. A save of a new model that is not acted on here and
    // whose model file is not there is named with the files of it that stand: no opening of that
    // model can settle it.
    bool other_model(const FoundWork& j);

    // The notice of a save of a new model (Save As, New Model or Import) whose record is not acted on
    // here and whose model file is not there, with the files of it that stand at their names.
    void name_cut_save(const FoundWork& j, const FoundJournal& fj, const JournalContents& c,
                       RecordTrust trust);

    // The question about a change of another machine whose lock is not seen here, from what its
    // record says and its files hold: nothing where the record is another user's (it decides
    // nothing, and is named).
    std::optional<OtherHostChange> other_host_change(const FoundWork& j) const;
};

} // namespace qx::recovery
