#include "core/startup/model_recovery.h"

#include "core/arrays/found_backups.h"
#include "platform/change/keep_visible.h"
#include "platform/change/recovery.h"
#include "platform/model_lock.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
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

// A name as a message shows it: control characters (a line break in a name someone chose) as
// "\xNN", so that every line of the message is the program's own.
std::string shown(const fs::path& p) {
    return shown_text(p.string());
}

bool another_users(const JournalFinding& f) {
    return f.owner && *f.owner != static_cast<unsigned>(::geteuid());
}

std::string file_list(const std::vector<fs::path>& files) {
    std::string list;
    for (const auto& f : files)
        list += "\n" + shown(f);
    return list;
}

// Why a journal stays, in a few words.
std::string cause(const JournalFinding& f) {
    switch (f.why) {
    case JournalFinding::Why::Unreadable:
        return "cannot be read, or was not written by this program";
    case JournalFinding::Why::CannotOpen:
        return "cannot be opened";
    case JournalFinding::Why::NotOwn:
        return another_users(f) ? "belongs to " + user_text(*f.owner) : "may be written by other users";
    case JournalFinding::Why::CannotChange:
        return "cannot be changed here";
    case JournalFinding::Why::NotRecorded:
        return "finds files that are not the ones it recorded";
    case JournalFinding::Why::TimesLost:
        return "finds the files it recorded, but not with their times: the folder was copied without "
               "them, so it cannot be told that nothing was put there since";
    case JournalFinding::Why::NotPutBack:
        return "could not put every file back";
    case JournalFinding::Why::Unfinished:
        return "records a change that had reached its end: the model's files are its new ones, but not "
               "every hidden file of it could be removed; the next opening tries again";
    }
    return {};
}

// One line of the way out.
std::string step_text(const WayOutStep& s) {
    switch (s.kind) {
    case WayOutStep::Kind::Move:
        return "Move " + shown(s.from) + " to " + shown(s.to) + (s.to_slot >= 0 ? "" : "");
    case WayOutStep::Kind::Copy:
        return "Copy " + shown(s.from) + " to " + shown(s.to);
    case WayOutStep::Kind::Remove:
        return "Remove " + shown(s.from);
    case WayOutStep::Kind::RemoveFolder:
        return "Remove the folder " + shown(s.from) + " with what it holds";
    }
    return {};
}

std::string file_line(const FileFinding& f) {
    switch (f.state) {
    case FileFinding::State::Changed:
        return shown(f.file) + ": its earlier version waits in " + shown(f.where);
    case FileFinding::State::Made:
        return shown(f.file) + ": made by the change, there was none before";
    case FileFinding::State::Missing:
        return shown(f.file) + ": its earlier version is in no file";
    case FileFinding::State::NotChanges:
        return shown(f.file) + ": is not the file the change made; " +
               (f.kept_as.empty() ? "it is left as it is"
                                  : "the steps below keep it as " + shown(f.kept_as)) +
               (f.where.empty() ? "" : " (its earlier version waits in " + shown(f.where) + ")");
    case FileFinding::State::Unreadable:
        return shown(f.file) + ": cannot be read; " +
               (f.kept_as.empty() ? "it is left as it is" : "the steps below keep it as " + shown(f.kept_as));
    case FileFinding::State::Kept:
        return shown(f.where) +
               ": kept by the change; the record cannot tell whether it holds the earlier "
               "version of " +
               shown(f.file);
    }
    return {};
}

// What the command that found the journal does not do, in its own words, and why.
std::string not_done(const std::string& command, const std::string& model) {
    const std::string mix = ": its files may be a mix of their versions before and after the change.";
    if (command == "Save Model As") return "The model is not saved as " + model + mix;
    if (command == "New Model") return "No new model is made as " + model + mix;
    if (command == "Import Model") return "Nothing is imported as " + model + mix;
    return "The model is not opened, so that it is never opened as a mix of its files before and after the "
           "change.";
}

// The message of a journal left.
std::string finding_text(const JournalFinding& f, const std::string& command, const fs::path& folder) {
    const std::string model = shown(folder / f.model);
    const std::string whose = f.staged ? "A save of the model " + model + " (Save As, New Model or Import)"
                                       : "A change to the files of the model " + model;
    std::string text = whose + " was interrupted, and its record " + shown(f.journal) + " " + cause(f) + ".";
    if (!f.closes) {
        if (f.other_model) {
            // Another model's change: its own opening settles it.
            return text + " Opening " + model + " settles it; nothing of it was acted on here.";
        }
        text += f.removed ? " Nothing of its change is among the model's files; the record was removed."
                : f.files.empty() && f.way_out.empty()
                    ? " Nothing of its change is among the model's files; the record is left as it is."
                    : " None of the model's files is one its change made there; nothing of it was acted on.";
        // What it left beside the model, and how it goes without losing anything.
        if (!f.removed && (!f.way_out.empty() || !f.left.empty())) {
            text += "\n\nTo settle it, do this, in this order:";
            int n = 0;
            for (const WayOutStep& s : f.way_out)
                text += "\n" + std::to_string(++n) + ". " + step_text(s);
            text += "\n" + std::to_string(++n) + ". Remove " + shown(f.journal);
            if (!f.left.empty())
                text += "\nThese files of the change are left as they are:" + file_list(f.left);
            text +=
                "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
        }
        return text;
    }
    text += " " + not_done(command, model);
    // The files that matter first, then the way out.
    std::vector<FileFinding> files = f.files;
    std::stable_sort(files.begin(), files.end(), [](const FileFinding& a, const FileFinding& b) {
        return static_cast<int>(a.state) < static_cast<int>(b.state);
    });
    if (!files.empty()) {
        text += "\n\nThe model's files as the change left them:";
        for (const FileFinding& x : files)
            text += "\n" + file_line(x);
    }
    text +=
        f.unsafe_way_back
            ? "\n\nWhich file holds which version cannot be told safely. To keep every file of the change "
              "under a name of its own, do this, in this order, then compare them with the model's files:"
            : "\n\nTo open the model as it was before the change, do this, in this order:";
    int n = 0;
    for (const WayOutStep& s : f.way_out)
        text += "\n" + std::to_string(++n) + ". " + step_text(s);
    text += "\n" + std::to_string(++n) + ". Remove " + shown(f.journal);
    if (std::any_of(f.files.begin(), f.files.end(),
                    [](const FileFinding& x) { return x.state == FileFinding::State::Missing; }))
        text += "\nThe files whose earlier version is in no file stay as the change left them.";
    if (!f.left.empty()) text += "\nThese files of the change are left as they are:" + file_list(f.left);
    text += "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
    return text;
}

// The notice of a record that decides nothing of the model's files.
std::string notice_text(const RecordNotice& n, const fs::path& folder) {
    const std::string model = shown(folder / n.model);
    std::string text = "The record " + shown(n.record) + " of a change to the files of the model " + model;
    switch (n.why) {
    case RecordNotice::Why::AnotherUser:
        text += n.owner ? " belongs to " + user_text(*n.owner) + ": the program of " + user_text(*n.owner) +
                              " settles it when that user opens the model."
                        : " may be written by other users: it decides nothing here.";
        break;
    case RecordNotice::Why::NotUnderKey:
        text += " was not written by this program under your key: it came with a copy or an archive, from "
                "another machine, or from an earlier version.";
        break;
    case RecordNotice::Why::NotWhole:
        text += " records no change this program makes: it decides nothing here.";
        break;
    case RecordNotice::Why::Unopened:
        text += " cannot be opened" +
                (n.owner ? " (it belongs to " + user_text(*n.owner) + ")" : std::string()) +
                ": it decides nothing here.";
        break;
    }
    if (!n.host.empty()) text += " Its change was made on host " + shown(n.host) + ".";
    text += " That change may not have ended, so the model's files may be a mix of their versions before "
            "and after it.";
    if (!n.files.empty())
        text +=
            " These hidden files of the folder were left by it; they may hold the only copy of a version, "
            "so they are kept:" +
            file_list(n.files);
    text += std::string(n.files.empty() ? " " : "\n") +
            "The model opens as its files stand, and saving it meanwhile is safe: no opening of the model "
            "writes an earlier version over a file saved since.";
    return text;
}

// The question about a record of the user's own without our code, and its buttons: Yes puts back
// (where it can), No keeps the files as they stand, Cancel (or No where nothing can be put back)
// changes nothing.
std::string unkeyed_question(const UnkeyedRecord& r, const fs::path& folder) {
    std::string text = "A change of the files of " + shown(folder / r.model) + " was not finished (on host " +
                       shown(r.host) + ", " + local_time_text(r.written) + "); its record " +
                       shown(r.record) +
                       " was not written by this program under your key: it came with a copy or an archive, "
                       "from another machine, or from an earlier version.";
    if (!r.hidden.empty())
        text += " The versions it kept are the hidden files beside it (in a received folder, they came with "
                "it):" +
                file_list(r.hidden);
    if (r.model_file_would_go)
        text += "\nIts earlier versions are not put back here: that would leave no file at " +
                shown(folder / r.model) + ".";
    if (r.can_put_back) {
        text += "\nYes puts back the earlier versions it kept";
        text += r.replaced.empty()
                    ? "."
                    : "; each of these files in place now is kept as <name>.kept:" + file_list(r.replaced);
        text +=
            "\nNo keeps the files as they stand: the record goes, and its hidden files get names of their "
            "own (<name>.earlier, <name>.newer, <name>.moved).\nCancel changes nothing and asks again at "
            "the next opening.";
    } else {
        text +=
            "\nKeep the files as they stand? Yes removes the record and gives its hidden files names of "
            "their own (<name>.earlier, <name>.newer, <name>.moved). No changes nothing and asks again at "
            "the next opening.";
    }
    return text;
}

// The answer of a question about a record whose buttons are Yes (put back), No (keep the files as
// they stand) and Cancel (change nothing).
RecordAnswer record_answer(MsgAnswer a) {
    switch (a) {
    case MsgAnswer::Yes:
        return RecordAnswer::PutBack;
    case MsgAnswer::No:
        return RecordAnswer::KeepAsTheyStand;
    default:
        return RecordAnswer::ChangeNothing;
    }
}

RecordAnswer answer_unkeyed(const UnkeyedRecord& r, const fs::path& folder, const std::string& title) {
    const std::string text = unkeyed_question(r, folder);
    if (r.can_put_back) return record_answer(ask(text, title, MsgButtons::YesNoCancel));
    return ask_yes(text, title) ? RecordAnswer::KeepAsTheyStand : RecordAnswer::ChangeNothing;
}

// The hidden files nothing proves redundant, grouped: "12 hidden earlier versions of demo.hea left
// by host X; oldest …".
std::string hidden_text(const std::vector<HiddenGroup>& groups) {
    std::string text;
    for (const HiddenGroup& g : groups) {
        const std::size_t n = g.files.size();
        const std::string what = g.kind == WorkKind::Aside ? (n == 1 ? "earlier version" : "earlier versions")
                                 : g.kind == WorkKind::Moved ? (n == 1 ? "file that waited for another name"
                                                                       : "files that waited for another name")
                                                             : (n == 1 ? "newer version" : "newer versions");
        text += "\n" + std::to_string(n) + " hidden " + what + " of " + shown(g.file) + " left by host " +
                shown(g.host) + (n == 1 ? "; written " : "; oldest ") + local_time_text(g.oldest) +
                (g.own ? "" : " (not yours)") + (n == 1 ? ": " + shown(g.files.front().filename()) : "");
    }
    return text;
}

// Who else owns a record, where that is someone else: " (the owner of the record file is U)".
std::string other_owner(const std::optional<unsigned>& owner) {
    if (!owner || *owner == static_cast<unsigned>(::geteuid())) return {};
    return " (the owner of the record file is " + user_text(*owner) + ")";
}

// What a record of another machine's change says of itself: where it was made, and when its change
// began where the record tells it.
std::string change_elsewhere(const OtherHostChange& c, const fs::path& folder) {
    std::string text = c.began > 0 ? "The record " + shown(c.record) + other_owner(c.owner) +
                                         " says that a change of the files of " + shown(folder / c.model) +
                                         " was made on host " + shown_text(c.host) + ", beginning " +
                                         local_time_text(c.began) + "."
                                   : "The record " + shown(c.record) + other_owner(c.owner) +
                                         " is of a change recorded on host " + shown_text(c.host) +
                                         " of the files of " + shown(folder / c.model) + ".";
    return text + " It was not finished there.";
}

constexpr const char* kThereOrHere =
    " A folder copied or received from there has nothing running here; a folder shared with that machine "
    "may still be in use there, and only the program there may go on with what it does.";

constexpr const char* kChoices =
    "\nYes: that program has ended; the earlier versions the change kept are put back (a file in place that is "
    "not the change's is kept as <name>.kept).\nNo: that program has ended; the files are kept as they stand, "
    "and the change's hidden files get names of their own (<name>.earlier, <name>.newer, <name>.moved).\n"
    "Cancel changes nothing, and the model is not opened.";

// The one question about a change of another machine whose lock cannot be seen here.
std::string other_host_question(const OtherHostChange& c, const fs::path& folder) {
    return change_elsewhere(c, folder) + kThereOrHere + kChoices;
}

// The hidden files nothing proves redundant, named once per opening, with the offer to give the
// user's own of them names of their own (the default keeps them as they are).
void offer_hidden(const std::vector<HiddenGroup>& groups, const std::string& command) {
    if (groups.empty()) return;
    std::vector<fs::path> own;
    for (const HiddenGroup& g : groups)
        if (g.own) own.insert(own.end(), g.files.begin(), g.files.end());
    std::string text =
        "Changes of the files of this model left hidden files that may hold the only copy of a "
        "version; they are kept:" +
        hidden_text(groups);
    if (own.empty()) {
        show(text, MsgIcon::Exclamation, command);
        return;
    }
    text +=
        "\nGive them names of their own (<name>.earlier, <name>.newer, <name>.moved) beside their files? No "
        "keeps them hidden, and they are named again at the next opening.";
    if (!ask_yes(text, command)) return;
    MadeVisible v;
    try {
        v = make_visible(own);
    } catch (const Refusal&) {
        throw;
    } catch (const RuntimeError& e) {
        v.failure = e.text();
    }
    std::string done;
    for (const auto& [hidden, visible] : v.named)
        done += "\n" + shown(hidden.filename()) + " as " + shown(visible);
    if (!v.failure.empty())
        show("Not every hidden file could be given a name of its own: " + shown(v.failure) + "." +
                 (done.empty() ? "" : "\nThese were:" + done),
             MsgIcon::Exclamation, command);
}

// Answers given about another machine's records in the question of an opening's lock, for the
// recovery that follows it.
std::map<fs::path, RecordAnswer> answered_records;

} // namespace

bool Ask_About_Other_Machine(const LockHeldElsewhere& holder, const std::string& title) {
    answered_records.clear();
    const fs::path folder = holder.model.parent_path();
    std::vector<OtherHostChange> changes;
    for (OtherHostChange& c : other_host_changes(holder.model))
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
    const RecordAnswer a = record_answer(ask(text + kThereOrHere + kChoices, title, MsgButtons::YesNoCancel));
    if (a == RecordAnswer::ChangeNothing) return false;
    for (const OtherHostChange& c : changes)
        answered_records[c.record] = a;
    return true;
}

Recovery_Messages_Once::Recovery_Messages_Once() {
    ++once_scopes;
}

Recovery_Messages_Once::~Recovery_Messages_Once() {
    if (--once_scopes == 0) {
        shown_messages.clear();
        answers.clear();
    }
}

bool Recover_Model_Files(const std::string& FileName, const std::string& command) {
    const fs::path folder = fs::path(FileName).parent_path();
    // While another program changes the model's files, nothing of them is touched here.
    if (const auto running = changes_under_way(FileName); !running.empty()) {
        show(change_under_way_text(running.front()), MsgIcon::Exclamation, command);
        return false;
    }
    RecoveryQuestions questions;
    questions.unkeyed = [&](const UnkeyedRecord& q) { return answer_unkeyed(q, folder, command); };
    questions.other_host_ended = [&](const OtherHostChange& q) {
        if (const auto it = answered_records.find(q.record); it != answered_records.end()) return it->second;
        return record_answer(ask(other_host_question(q, folder), command, MsgButtons::YesNoCancel));
    };
    struct Forget {
        ~Forget() { answered_records.clear(); }
    } forget;
    const RecoveryReport r = recover_model_files(FileName, questions);
    // A change of another host not taken as ended: nothing was done, and nothing opens.
    if (r.declined) return false;
    const std::string model_name = fs::path(FileName).filename().string();
    for (const SettledChange& s : r.settled) {
        std::string text;
        const bool this_model = s.model == model_name;
        const std::string change = this_model
                                       ? "A change to the files of this model"
                                       : "A change to the files of the model " + shown(folder / s.model);
        switch (s.how) {
        case SettledChange::How::Finished:
            text =
                change + " was interrupted at its end and is finished: the model's files are its new ones.";
            break;
        case SettledChange::How::AsSaved: {
            std::vector<fs::path> saved;
            for (const auto& [file, kept] : s.saved_since)
                saved.push_back(file);
            text = change +
                   " was interrupted, and these files of it were saved since; the model stays as they "
                   "were saved:" +
                   file_list(saved);
            break;
        }
        case SettledChange::How::KeptStanding:
            text = "The files of " + shown(folder / s.model) +
                   " are kept as they stand, and the record of the change that was not finished is removed.";
            break;
        case SettledChange::How::PutBack:
            if (s.staged)
                text =
                    "A save of the model " + shown(folder / s.model) +
                    " (Save As, New Model or Import) was interrupted; its files were taken back to what they "
                    "were before it.";
            else
                text = change + " was interrupted.";
            if (!s.restored.empty()) text += " Their earlier versions were put back:" + file_list(s.restored);
            if (!s.removed.empty() && s.kept.empty())
                text += std::string(s.restored.empty() ? " " : "\n") +
                        "These files were made by the change, there were none before; they were removed:" +
                        file_list(s.removed);
            if (!s.kept.empty()) {
                text += "\nThe files that stood in their place are kept under names of their own:";
                for (const auto& [file, kept] : s.kept)
                    text += "\n" + shown(file) + " as " + shown(kept);
            }
            for (const auto& [file, kept] : s.saved_since)
                text += "\n" + shown(file) +
                        " was saved by another change since and is kept as it was saved; " +
                        "its earlier version is in " + shown(kept) + ".";
            break;
        }
        if (!s.named.empty()) {
            text += "\nThe hidden files of the change were given names of their own:";
            for (const auto& [hidden, visible] : s.named)
                text += "\n" + shown(hidden.filename()) + " as " + shown(visible);
        }
        if (!s.failure.empty())
            text += "\nNot everything could be done: " + shown(s.failure) +
                    ". Its record stays, and the next opening asks again.";
        if (!s.missing.empty())
            text +=
                "\nThe earlier versions of these files are in no file; they stay as the change left them:" +
                file_list(s.missing);
        // The change ended an editing of the model: its backups go back with it as the model opens.
        if (s.editing_undone && this_model && command == "Open Model") {
            Editing_Put_Back_With_Change(FileName);
            text += "\nThe change ended an editing, which is put back with it from its backups, as Leave "
                    "Editor > No does.";
        }
        const bool warn = !s.missing.empty() || !s.failure.empty();
        show(text, warn ? MsgIcon::Exclamation : MsgIcon::Information, command);
    }
    // Every journal left is named in one message, however many there are.
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back(change_under_way_text(journal));
    for (const JournalFinding& f : r.left)
        left.push_back(finding_text(f, command, folder));
    for (const RecordNotice& n : r.notices)
        left.push_back(notice_text(n, folder));
    if (!left.empty()) {
        std::string text;
        for (const std::string& l : left)
            text += (text.empty() ? "" : "\n\n") + l;
        show(text, MsgIcon::Exclamation, command);
    }
    offer_hidden(r.hidden, command);
    return r.running.empty() && !r.unsettled();
}

} // namespace qx::core
