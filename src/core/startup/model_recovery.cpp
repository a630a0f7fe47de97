#include "core/startup/model_recovery.h"

#include "core/arrays/found_backups.h"
#include "core/startup/recovery_words.h"
#include "platform/case_lookup.h"
#include "platform/change/keep_visible.h"
#include "platform/change/recovery.h"
#include "platform/model_lock.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace qx::core {

namespace fs = std::filesystem;
using namespace recovery_words;

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
std::set<fs::path> named_hidden;          // the hidden files named while a Recovery_Messages_Once lives
std::map<std::string, MsgAnswer> answers; // the questions answered, by their text
int once_scopes = 0;

void show(const std::string& text, MsgIcon icon, const std::string& title) {
    if (once_scopes > 0 && !shown_messages.insert(text).second) return;
    ui().message_box(text, MsgButtons::OK, icon, title);
}

// A question whose default is its last button (the answer that changes nothing), asked once while
// a Recovery_Messages_Once lives.
MsgAnswer ask(const std::string& text, const std::string& title, MsgButtons buttons) {
    if (once_scopes > 0)
        if (const auto it = answers.find(text); it != answers.end()) return it->second;
    const MsgAnswer a =
        ui().message_box(text, buttons, MsgIcon::Question, title, buttons == MsgButtons::YesNoCancel ? 3 : 2);
    if (once_scopes > 0) answers[text] = a;
    return a;
}

bool ask_yes(const std::string& text, const std::string& title) {
    return ask(text, title, MsgButtons::YesNo) == MsgAnswer::Yes;
}

RecordAnswer answer_unkeyed(const UnkeyedRecord& r, const fs::path& folder, const std::string& title) {
    const Offer offer{r.can_put_back, r.can_finish};
    return offer.answer(ask(unkeyed_question(r, folder), title, offer.buttons()));
}

RecordAnswer ask_other_host(const std::string& text, const Choices& c, const std::string& title) {
    return c.offer.answer(ask(text + c.text, title, c.offer.buttons()));
}

// The one question about a change of another machine whose lock cannot be seen here.
RecordAnswer other_host_question(const OtherHostChange& c, const fs::path& folder, const std::string& title) {
    return ask_other_host(change_elsewhere(c, folder) + kThereOrHere, other_host_choices({c}, folder), title);
}

// Gives the hidden files `files` names of their own: what was done (a failure in its `failure`), and
// the names given, a line each ("<hidden> as <visible>").
struct Named {
    MadeVisible v;
    std::string done;
};
Named give_names(const std::vector<fs::path>& files) {
    Named n;
    try {
        n.v = make_visible(files);
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        n.v.failure = e.text();
    }
    for (const auto& [hidden, visible] : n.v.named)
        n.done += "\n" + shown(hidden.filename()) + " as " + shown(visible);
    return n;
}

// The hidden files nothing proves redundant, named once per opening, with the offer to give the
// user's own of them names of their own (the default keeps them as they are).
void offer_hidden(std::vector<HiddenGroup> groups, const std::string& command) {
    // Named once per opening: a group named already (by an earlier recovery of the same command) is
    // not named again.
    if (once_scopes > 0)
        std::erase_if(groups, [](const HiddenGroup& g) {
            return std::all_of(g.files.begin(), g.files.end(),
                               [](const fs::path& f) { return named_hidden.count(f) > 0; });
        });
    if (groups.empty()) return;
    std::vector<fs::path> own;
    for (const HiddenGroup& g : groups) {
        if (once_scopes > 0) named_hidden.insert(g.files.begin(), g.files.end());
        // A hidden folder cannot be given a name of its own: it is named, never offered.
        if (g.own && !g.folder) own.insert(own.end(), g.files.begin(), g.files.end());
    }
    const bool versions = std::any_of(groups.begin(), groups.end(), [](const HiddenGroup& g) {
        return g.kind == WorkKind::Aside || g.kind == WorkKind::Temporary;
    });
    std::string text =
        "Changes of the files of this model left hidden files that may hold the only copy of a "
        "version; they are kept:" +
        hidden_text(groups) +
        (versions
             ? "\nTheir changes were not finished, and their records are gone: the model's files as they "
               "stand may be of two states, some as a change left them, some from before it."
             : "");
    if (own.empty()) {
        show(text, MsgIcon::Exclamation, command);
        return;
    }
    text +=
        "\nGive them names of their own (<name>.earlier, <name>.newer, <name>.moved) beside their files? No "
        "keeps them hidden, and they are named again at the next opening.";
    if (!ask_yes(text, command)) return;
    const auto [v, done] = give_names(own);
    if (!v.failure.empty()) {
        show("Not every hidden file could be given a name of its own: " + shown(v.failure) + "." +
                 (done.empty() ? "" : "\nThese were:" + done),
             MsgIcon::Exclamation, command);
    } else if (!done.empty()) {
        // Where each version is now, and what each name holds: their records are gone, so the files
        // as they stand are kept as they are.
        show("The hidden files were given names of their own:" + done +
                 "\nEach <file>.earlier holds a version of that file from before a change that was not "
                 "finished, each <file>.newer such a change's own, each <file>.moved a file that waited for "
                 "another name. The model's files are kept as they stand.",
             MsgIcon::Information, command);
    }
}

// Answers given about another machine's records in the question of an opening's lock, for the
// recovery of that one opening (cleared as it ends, and as the next lock question begins), each
// with the record as it was read to ask: used only while the record is still that record.
struct Answered {
    RecordAnswer answer;
    RecordAsRead read;
};
std::map<fs::path, Answered> answered_records;

// The file that stood at the model file's name before the last recovery put an earlier version
// there, and where it is kept; empty where none did.
fs::path kept_model_file;

} // namespace

void Forget_Record_Answers() {
    answered_records.clear();
}

std::string Kept_Model_File_Text() {
    if (kept_model_file.empty()) return {};
    return "The file that stood at the model's name before its earlier version was put back is kept as " +
           shown(kept_model_file) + ".";
}

bool Ask_About_Other_Machine(const LockHeldElsewhere& holder, const std::string& title) {
    answered_records.clear();
    const fs::path folder = holder.model.parent_path();
    std::vector<OtherHostChange> changes;
    RecoveryQuestions editing;
    editing.editing_files = [](const fs::path& model) { return Editing_Files_Of(model); };
    for (OtherHostChange& c : other_host_changes(holder.model, editing))
        if (c.host == holder.host) changes.push_back(std::move(c));
    // Where that program ran: another machine; this machine's identity before its last start, or a
    // copy of this machine; or this machine, in a process namespace whose processes are not seen here.
    const std::string host = shown_text(holder.host);
    const std::string where =
        holder.place == LockHolderPlace::EarlierStart
            ? "on this machine (host " + host +
                  ") before the machine last started, or on a copy of this machine"
        : holder.place == LockHolderPlace::OtherNamespace
            ? "on this machine (host " + host +
                  ") in another process namespace (a container or a sandbox), whose processes cannot be seen "
                  "from here"
            : "on host " + host;
    const std::string opened = "The model " + shown(holder.model) + " was opened in the program " + where +
                               ", and its record of that" +
                               other_owner(std::optional<unsigned>(holder.owner)) + ", written " +
                               local_time_text(holder.written) + ", says that it was not closed there.";
    if (changes.empty()) {
        const std::string there =
            holder.place == LockHolderPlace::EarlierStart
                ? " If it ran on this machine, it ended when the machine stopped; a copy of this machine "
                  "that shares the folder may still have the model open."
            : holder.place == LockHolderPlace::OtherNamespace ? ""
                                                              : kThereOrHere;
        return ask_yes(
            opened + there + " Has that program ended? Yes opens the model here; No opens nothing.", title);
    }
    // Its records asked about once: the opening and each change it left there.
    std::string text = opened;
    for (const OtherHostChange& c : changes)
        text += " " + change_elsewhere(c, folder);
    const RecordAnswer a = ask_other_host(text + kThereOrHere, other_host_choices(changes, folder), title);
    if (a == RecordAnswer::ChangeNothing) return false;
    for (const OtherHostChange& c : changes)
        answered_records[c.record] = Answered{a, c.as_read};
    return true;
}

Recovery_Messages_Once::Recovery_Messages_Once() {
    ++once_scopes;
}

Recovery_Messages_Once::~Recovery_Messages_Once() {
    if (--once_scopes == 0) {
        shown_messages.clear();
        answers.clear();
        named_hidden.clear();
    }
}

namespace {

// Whether the recovery `r` of an opening took back the save that was making the model file
// `FileName` (`there_before`: whether the file stood at its name before it), so that the file is not
// there now: a put-back of that model that was a save (Save As, New Model or Import) or removed the
// model file.
bool save_taken_back(const RecoveryReport& r, const std::string& FileName, bool there_before) {
    const std::string model_name = fs::path(FileName).filename().string();
    const bool taken_back = std::any_of(r.settled.begin(), r.settled.end(), [&](const SettledChange& s) {
        return s.how == SettledChange::How::PutBack && (s.staged || there_before) &&
               equal_nocase(s.model, model_name);
    });
    return taken_back && !find_nocase(FileName);
}

// The questions of an opening's recovery, asked in the words of the command `command`.
RecoveryQuestions questions_for(const fs::path& folder, const std::string& command) {
    RecoveryQuestions questions;
    questions.unkeyed = [folder, command](const UnkeyedRecord& q) {
        return answer_unkeyed(q, folder, command);
    };
    questions.other_host_ended = [folder, command](const OtherHostChange& q) {
        // Answered in the lock's question of this opening, about this very record as it stands.
        if (const auto it = answered_records.find(q.record);
            it != answered_records.end() && same_record(q.record, q.as_read, it->second.read))
            return it->second.answer;
        return other_host_question(q, folder, command);
    };
    questions.not_whole = [folder, command](const JournalFinding& f) {
        // Finishing the change where that gives the model whole; else keeping the files as they stand.
        const Offer offer{false, f.can_finish};
        const std::string text =
            finding_text(f, command, folder) + "\n\n" +
            (f.can_finish ? "Yes" + finish_text(f.state)
                          : "Keep the files as they stand? Yes removes the record, and " +
                                std::string(kNamesOfTheirOwn) + "; " + keep_leaves(f.state, true) + ".") +
            editing_stays(f.state, f.can_finish) + " No changes nothing, and the model is not opened.";
        return offer.answer(ask(text, command, offer.buttons()));
    };
    questions.editing_files = [](const fs::path& model) { return Editing_Files_Of(model); };
    return questions;
}

// What became of the record of a change the recovery settled, told; where the change ended an editing
// of the opened model, that editing follows it as the model opens; where a put-back placed the model
// file and kept the one that stood there, it is remembered (Kept_Model_File_Text).
void tell_settled(const SettledChange& s, const std::string& FileName, const std::string& command) {
    const fs::path folder = fs::path(FileName).parent_path();
    const std::string model_name = fs::path(FileName).filename().string();
    const bool this_model = s.model == model_name;
    bool warn = false;
    std::string text = settled_words(s, folder, this_model, warn);
    if (text.empty()) return;
    const fs::path of_model = folder / s.model;
    // The change ended an editing of the model, which stays saved with it: its backups get names of
    // their own once this is said.
    if (s.editing_saved && !s.edited.empty())
        text += "\nThe change ended an editing, which stays saved with it: its backups are given names of "
                "their own (<file>.earlier).";
    // The editing went back with the change, its edited values kept.
    if (s.editing_undone && !s.edited.empty()) {
        text += "\nThe change ended an editing, which is put back with it from its backups; each dataset "
                "it edited whose edited values stand in no other file is first kept as <file>.kept, "
                "named once it is.";
        if (!s.edited_kept.empty()) {
            text += "\nThe edited values were kept under names of their own:";
            for (const KeptPresent& k : s.edited_kept)
                text += "\n" + shown(k.file) + " as " + shown(k.kept);
        }
        if (s.failure.empty())
            if (const std::string zones = Spare_Copies_After_Put_Back(of_model.string()); !zones.empty())
                text += "\n" + zones;
    }
    // The editing's backups take their names before the renames that may give the model as before are
    // worked out, which may take from them.
    std::vector<fs::path> named_backups;
    if (s.editing_saved && !s.edited.empty()) {
        const Saved_Editing_Named named = Name_Saved_Editing(of_model.string(), s.edited);
        if (!named.text.empty()) text += "\n" + named.text;
        warn = warn || named.failed;
        named_backups = named.earlier;
    }
    text += rename_advice(s, folder, named_backups);
    // The model file a put-back placed: where the model cannot be opened, the replaced one is named.
    for (const auto& [file, kept] : s.kept)
        if (this_model && equal_nocase(file.filename().string(), model_name)) kept_model_file = kept;
    show(text, warn ? MsgIcon::Exclamation : MsgIcon::Information, command);
}

// Every journal left, every change under way and every record that decides nothing, named in one
// message however many there are.
void tell_left(const RecoveryReport& r, const fs::path& folder, const std::string& command) {
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back(change_under_way_text(journal));
    for (const JournalFinding& f : r.left)
        if (!f.asked) left.push_back(finding_text(f, command, folder));
    for (const RecordNotice& n : r.notices)
        left.push_back(notice_text(n, folder));
    if (!left.empty()) {
        std::string text;
        for (const std::string& l : left)
            text += (text.empty() ? "" : "\n\n") + l;
        show(text, MsgIcon::Exclamation, command);
    }
}

// The user's own records that others may write: their hidden files of the user's own may be given
// names of their own, the record removed with them (it holds no version of a file), on the user's Yes.
void offer_own_writable(const RecoveryReport& r, const fs::path& folder, const std::string& command) {
    for (const RecordNotice& n : r.notices) {
        if (n.why != RecordNotice::Why::OwnWritable || n.own_files.empty()) continue;
        const std::string text =
            "Keep the files of " + shown(folder / n.model) + " as they stand? Yes removes the record " +
            shown(n.record) +
            " and gives your own hidden files of its change names of their own (<name>.earlier: "
            "the version from before the change; <name>.newer: the change's own; <name>.moved: a file that "
            "waited for another name):" +
            file_list(n.own_files) +
            "\nNo changes nothing, and the record is named again at the next opening.";
        if (!ask_yes(text, command)) continue;
        const auto [v, done] = give_names(n.own_files);
        if (!v.failure.empty()) {
            show("Not every hidden file could be given a name of its own: " + shown(v.failure) + "." +
                     (done.empty() ? "" : "\nThese were:" + done) + "\nThe record " + shown(n.record) +
                     " stays.",
                 MsgIcon::Exclamation, command);
            continue;
        }
        const bool gone = remove_record_as_read(n.record, n.read);
        show(std::string(gone ? "The record " + shown(n.record) + " was removed."
                              : "The record " + shown(n.record) + " changed meanwhile and stays.") +
                 (done.empty() ? "" : "\nThe hidden files were given names of their own:" + done),
             gone ? MsgIcon::Information : MsgIcon::Exclamation, command);
    }
}

} // namespace

bool Recover_Model_Files(const std::string& FileName, const std::string& command) {
    const fs::path folder = fs::path(FileName).parent_path();
    kept_model_file.clear();
    // An opening never makes a model in place of a model file whose save it takes back.
    const bool opening = command == "Open Model";
    const bool model_file_there = opening && find_nocase(FileName).has_value();
    // The answers of the lock's question are for this recovery alone, whatever becomes of it.
    struct Forget {
        ~Forget() { answered_records.clear(); }
    } forget;
    // While another program changes the model's files, nothing of them is touched here.
    if (const auto running = changes_under_way(FileName); !running.empty()) {
        show(change_under_way_text(running.front()), MsgIcon::Exclamation, command);
        return false;
    }
    const RecoveryReport r = recover_model_files(FileName, questions_for(folder, command));
    // A change of another host not taken as ended: nothing was done, and nothing opens.
    if (r.declined) return false;
    for (const SettledChange& s : r.settled)
        tell_settled(s, FileName, command);
    tell_left(r, folder, command);
    offer_own_writable(r, folder, command);
    offer_hidden(r.hidden, command);
    if (opening && save_taken_back(r, FileName, model_file_there)) {
        show("There is no model " + shown(fs::path(FileName).filename()) +
                 ": the save that was making it was interrupted and taken back; the model it was saved "
                 "from is as it was.",
             MsgIcon::Exclamation, command);
        return false;
    }
    return r.running.empty() && !r.unsettled();
}

} // namespace qx::core
