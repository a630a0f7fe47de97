#include "core/startup/model_recovery.h"

#include "core/arrays/found_backups.h"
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

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
std::set<fs::path> named_hidden; // the hidden files named while a Recovery_Messages_Once lives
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
    case JournalFinding::Why::Missing:
        return "cannot give every file of the change back: the earlier versions of some are in no file";
    case JournalFinding::Why::OtherModel:
        return f.no_model_file ? "finds the files it recorded, but its model file is not there"
                               : "put files of that model in place";
    }
    return {};
}

// The missing files, each with the hidden names that hold its versions.
std::string missing_list(const FilesState& st) {
    std::string list;
    for (const fs::path& f : st.missing) {
        list += "\n" + shown(f);
        const auto w = std::find_if(st.waiting.begin(), st.waiting.end(),
                                    [&](const FilesState::Waiting& x) { return x.file == f; });
        if (w == st.waiting.end()) continue;
        std::string where;
        if (!w->newer.empty() && w->newer == w->earlier) {
            list += " (its one version, before and after the change, waits in " + shown(w->newer.filename()) +
                    ")";
            continue;
        }
        if (!w->newer.empty()) where = "the change's version waits in " + shown(w->newer.filename());
        if (!w->earlier.empty())
            where += (where.empty() ? "" : "; ") +
                     std::string("its version from before the change waits in ") +
                     shown(w->earlier.filename());
        if (!where.empty()) list += " (" + where + ")";
    }
    return list;
}

// What the files a record names hold as they stand, in a user's words: the state of the model, then
// which files hold which version.
std::string state_lists(const FilesState& st) {
    std::string text;
    if (!st.changed.empty()) text += "\nThese files hold the change's version:" + file_list(st.changed);
    if (!st.earlier.empty())
        text += "\nThese hold their version from before the change:" + file_list(st.earlier);
    if (!st.saved.empty())
        text += "\nThese hold a save made since (none of the versions the record names); each stays as it "
                "was saved:" +
                file_list(st.saved);
    if (!st.missing.empty()) text += "\nThese are missing (no file stands at their name):" + missing_list(st);
    if (!st.unreadable.empty()) text += "\nThese cannot be read:" + file_list(st.unreadable);
    return text;
}

std::string state_summary(const FilesState& st) {
    if (st.as_before) return "The model's files are whole as they were before the change.";
    if (st.one_state)
        return st.saved.empty() ? "The model's files are whole as the change left them."
                                : "The model's files are as the change left them, but for the files saved since.";
    // Missing files make the model whole in neither state.
    const bool changed = !st.changed.empty() || !st.saved.empty();
    if (!st.earlier.empty() && changed)
        return std::string(
                   "The model's files are of two states: some as the change left them, some as they were "
                   "before it") +
               (st.missing.empty() ? "" : ", and some missing") + ".";
    if (!st.missing.empty())
        return changed
                   ? "The model is not whole: its files are as the change left them, but some are missing."
               : !st.earlier.empty() ? "The model is not whole: its files are as they were before the "
                                       "change, but some are missing."
                                     : "The model is not whole: its files are missing.";
    return "The state of the model's files cannot be told: some of them cannot be read.";
}

std::string state_text(const FilesState& st) {
    return state_summary(st) + state_lists(st);
}

// The files `st` once each of `restored` took the change's version from where it waited.
FilesState filled(FilesState st, const std::vector<fs::path>& restored) {
    if (restored.empty()) return st;
    for (const fs::path& f : restored) {
        const auto missing = std::find(st.missing.begin(), st.missing.end(), f);
        if (missing == st.missing.end()) continue;
        st.missing.erase(missing);
        std::erase_if(st.waiting, [&](const FilesState::Waiting& w) { return w.file == f; });
        st.changed.push_back(f);
    }
    st.one_state = st.missing.empty() && st.unreadable.empty() &&
                   (st.earlier.empty() || (st.changed.empty() && st.saved.empty()));
    return st;
}

// What the names of their own that a record's hidden files got hold, and what renaming them gives.
std::string visible_names_hold(const FilesState& st) {
    std::string text =
        "\nEach <file>.earlier holds that file's version from before the change, each <file>.newer the "
        "change's own, each <file>.moved a file that waited for another name (named after the file it "
        "waited for).";
    // Renaming gives the model before the change only where every earlier version is in some file.
    if (!st.no_earlier.empty()) {
        text += " Renaming the .earlier files over their files cannot give the model as it was before the "
                "change: the earlier versions of these files are in no file:" +
                file_list(st.no_earlier);
        return text;
    }
    text += " Renaming each .earlier over its file gives the model as it was before the change";
    if (!st.saved.empty()) text += " (first keep the files saved since under names of their own:" + file_list(st.saved) + "\n)";
    text += ".";
    if (!st.absent_after.empty())
        text += "\nThese files were made by the change; the model before it had none of them:" +
                file_list(st.absent_after);
    return text;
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

std::string no_put_back(const FilesState& st, bool model_file_would_go, const fs::path& model);

// The message of a journal left.
std::string finding_text(const JournalFinding& f, const std::string& command, const fs::path& folder) {
    const std::string model = shown(folder / f.model);
    const std::string whose = f.staged ? "A save of the model " + model + " (Save As, New Model or Import)"
                                       : "A change to the files of the model " + model;
    std::string text = whose + " was interrupted, and its record " + shown(f.journal) + " " + cause(f) + ".";
    if (!f.closes) {
        if (f.other_model) {
            // Another model's change: its own opening settles it, or, where its model file is not
            // there, a save to that name.
            if (f.no_model_file)
                return text + " There is no " + model + " to open: a save to that name (File > Save Model As) "
                       "settles it; nothing of it was acted on here.";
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
    // Where the way back cannot give the model whole, no steps lead back to it: which file holds which
    // version, and what keeping the files as they stand does.
    if (!f.whole) {
        text += "\n\n" + state_text(f.state) + "\n" + no_put_back(f.state, false, folder / f.model);
        if (!f.left.empty()) text += "\nThese files of the change are left as they are:" + file_list(f.left);
        text += "\n\nNames that start with a point are hidden files; a file manager shows them with Ctrl+H.";
        return text;
    }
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
// A save of a new model left by a record not acted on here, whose model file is not there.
std::string cut_save_text(const RecordNotice& n, const fs::path& folder) {
    const std::string model = shown(folder / n.model);
    std::string text = "The record " + shown(n.record) + " of a save of the model " + model +
                       " (Save As, New Model or Import) that was not finished ";
    switch (n.not_acted) {
    case RecordNotice::Why::AnotherUser:
        text += n.owner ? "belongs to " + user_text(*n.owner) : std::string("may be written by other users");
        break;
    case RecordNotice::Why::CutSave:
        text += "was made on host " + shown(n.host);
        break;
    case RecordNotice::Why::NotWhole:
        text += "records no change this program makes";
        break;
    default:
        text +=
            "was not written by this program under your key (it came with a copy or an archive, from another "
            "machine, or from an earlier version)";
        break;
    }
    text += "; it is not acted on here, and as there is no " + model +
            ", no opening of that model settles it. Its files are left as they are.";
    if (!n.partial.empty())
        text += "\nThese files of that model stand at their names; they may be only part of it:" +
                file_list(n.partial);
    if (!n.files.empty())
        text += "\nThese hidden files of the folder were left by it; they may hold the only copy of a "
                "version, so "
                "they are kept:" +
                file_list(n.files);
    return text;
}

std::string notice_text(const RecordNotice& n, const fs::path& folder) {
    if (n.why == RecordNotice::Why::CutSave) return cut_save_text(n, folder);
    const std::string model = shown(folder / n.model);
    std::string text = "The record " + shown(n.record) + " of a change to the files of the model " + model;
    switch (n.why) {
    case RecordNotice::Why::AnotherUser:
        text += n.owner ? " belongs to " + user_text(*n.owner) + ": the program of " + user_text(*n.owner) +
                              " settles it when that user opens the model."
                        : " may be written by other users: it decides nothing here.";
        break;
    case RecordNotice::Why::OwnWritable:
        text += " is your own file, but other users may write it, so it may not be what your program wrote: it "
                "is not acted on. Remove it, or make it writable by you alone, once you know what its change "
                "left.";
        break;
    case RecordNotice::Why::NotUnderKey:
        text += " was not written by this program under your key: it came with a copy or an archive, from "
                "another machine, or from an earlier version.";
        break;
    case RecordNotice::Why::NotWhole:
        text += " records no change this program makes: it decides nothing here.";
        break;
    case RecordNotice::Why::CutSave:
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

// When a record's change began, as its record says it, or when the record file was written.
std::string when_text(std::int64_t began, std::int64_t written) {
    return began > 0 ? "its record says it began " + local_time_text(began)
                     : "the record file was written " + local_time_text(written);
}

// Why a record's earlier versions are not offered to be put back, where they are not.
std::string no_put_back(const FilesState& st, bool model_file_would_go, const fs::path& model) {
    if (st.ended) return "Its change had reached its end, so nothing of it is put back.";
    if (model_file_would_go)
        return "Its earlier versions are not put back here: that would leave no file at " + shown(model) + ".";
    if (st.as_before) return "Nothing of its change is left to put back.";
    std::string text = "Its earlier versions cannot give the model back whole as it was before the change";
    if (!st.no_earlier.empty()) text += ": the earlier versions of these files are in no file:" + file_list(st.no_earlier);
    else if (!st.saved.empty()) text += ": files of it were saved since";
    else if (!st.unreadable.empty()) text += ": files of it cannot be read";
    return text + (st.no_earlier.empty() ? "." : "");
}

constexpr const char* kNamesOfTheirOwn =
    "its hidden files get names of their own (<name>.earlier: the version from before the change; "
    "<name>.newer: the change's own; <name>.moved: a file that waited for another name)";

// Another user's hidden files of a record's id: left where they are.
std::string others_text(const std::vector<std::pair<fs::path, unsigned>>& others) {
    if (others.empty()) return {};
    std::string text = "\nThese hidden files of it belong to other users; they are left where they are:";
    for (const auto& [file, owner] : others)
        text += "\n" + shown(file) + " (" + user_text(owner) + ")";
    return text;
}

// The answers a question about a record offers, from what its files hold: putting it back and
// finishing its change, each only where it gives the model whole; keeping the files as they stand
// only where neither does. Yes is the first offered, No the second where two are (else it changes
// nothing), Cancel changes nothing; changing nothing is the default.
struct Offer {
    bool put_back = false, finish = false; // neither: keep the files as they stand
    MsgButtons buttons() const { return put_back && finish ? MsgButtons::YesNoCancel : MsgButtons::YesNo; }
    RecordAnswer answer(MsgAnswer a) const {
        if (a == MsgAnswer::Yes)
            return put_back ? RecordAnswer::PutBack
                   : finish ? RecordAnswer::Finish
                            : RecordAnswer::KeepAsTheyStand;
        if (a == MsgAnswer::No && put_back && finish) return RecordAnswer::Finish;
        return RecordAnswer::ChangeNothing;
    }
    // The button that finishes the change, and the one that changes nothing.
    const char* finish_button() const { return put_back ? "No" : "Yes"; }
    const char* nothing_button() const { return put_back && finish ? "Cancel" : "No"; }
};

// Why changing nothing opens nothing, where it does not: the model is not whole.
std::string not_whole_reason(const FilesState& st) {
    if (!st.missing.empty()) return "files of it are missing";
    if (!st.unreadable.empty() && st.changed.empty() && st.saved.empty())
        return "the state of its files cannot be told";
    return "its files are of two states";
}

// What finishing the change does.
std::string finish_text(const FilesState& st) {
    return std::string(" finishes the change, giving the model whole as the change left it: ") +
           (st.waiting.empty() ? "" : "each missing file takes the change's version from where it waits, ") +
           "the record goes, and " + kNamesOfTheirOwn + ".";
}

// What keeping the files as they stand leaves: the model as they stand, said plainly where it is not
// whole.
std::string keep_leaves(const FilesState& st, bool readable) {
    if (!readable) return "the model opens as its files stand, in a state that cannot be told";
    if (st.one_state) return "the model opens as its files stand";
    if (!st.missing.empty())
        return "the model opens as its files stand, not whole: these files are missing:" +
               file_list(st.missing) + "\n";
    return "the model opens as its files stand, " +
           std::string(!st.unreadable.empty() && st.changed.empty() && st.saved.empty()
                           ? "in a state that cannot be told"
                           : "of two states");
}

// Where the put-back of the change recorded in `record` puts back an editing of `model` with it (an
// opening of the model does), what Yes does with the edited datasets.
std::string editing_goes_back(const fs::path& record, const fs::path& model, const std::string& command) {
    if (command != "Open Model") return {};
    const std::vector<fs::path> files = Editing_Put_Back_With(record, model.string());
    if (files.empty()) return {};
    return "\nThe change ended an editing, which is put back with it from its backups; each of these files "
           "as edited is first kept as <name>.kept, unless its edited values stand in another file:" +
           file_list(files);
}

// Where the change recorded in `record` ended an editing of `model` (an opening of the model), what
// finishing the change (`finish`), or else keeping its files as they stand, does with that editing.
std::string editing_stays(const fs::path& record, const fs::path& model, const std::string& command,
                          bool finish) {
    if (command != "Open Model" || Editing_Put_Back_With(record, model.string()).empty()) return {};
    return std::string("\nThe change ended an editing: ") +
           (finish ? "finishing the change" : "keeping the files as they stand") +
           " keeps it saved, and the values from before it, in its backups, get names of their own "
           "(<file>.earlier); nothing more is asked of them.";
}

// The question about a record of the user's own without our code, built from what its files hold,
// and its answers (Offer); where the model is not whole, changing nothing opens nothing.
std::string unkeyed_question(const UnkeyedRecord& r, const fs::path& folder, const std::string& command) {
    const fs::path model = folder / r.model;
    std::string text = "A change of the files of " + shown(model) + " was not finished (on host " +
                       shown(r.host) + "; " + when_text(r.began, r.written) + "); its record " + shown(r.record) +
                       " was not written by this program under your key: it came with a copy or an archive, "
                       "from another machine, or from an earlier version.\n" +
                       (r.readable ? state_text(r.state)
                                   : "Its record cannot be read whole, so which of the model's files it changed "
                                     "cannot be told.");
    if (!r.hidden.empty())
        text += "\nThe versions it kept are the hidden files beside it (in a received folder, they came with "
                "it):" +
                file_list(r.hidden);
    text += others_text(r.others);
    const Offer offer{r.can_put_back, r.can_finish};
    const std::string meanwhile =
        r.state.one_state ? "."
                          : "; the model is not opened meanwhile, as " + not_whole_reason(r.state) + ".";
    if (r.can_put_back) {
        text += "\nYes puts back the earlier versions it kept, giving the model as it was before the change";
        std::vector<fs::path> replaced;
        for (const fs::path& p : r.replaced)
            if (std::none_of(r.state.absent_after.begin(), r.state.absent_after.end(),
                             [&](const fs::path& a) { return equal_nocase(a.string(), p.string()); }))
                replaced.push_back(p);
        text += replaced.empty() ? "." : "; each of these files in place now is kept as <name>.kept:" + file_list(replaced);
        if (!r.state.absent_after.empty())
            text +=
                "\nAfter Yes these files are not there (the change made them; each is kept as <name>.kept):" +
                file_list(r.state.absent_after);
        text += editing_goes_back(r.record, model, command);
    } else {
        text += "\n" + (r.cannot_plan.empty()
                            ? no_put_back(r.state, r.model_file_would_go, model)
                            : "Its earlier versions cannot be put back now: " + shown(r.cannot_plan) + ".");
    }
    if (r.can_finish) text += "\n" + std::string(offer.finish_button()) + finish_text(r.state);
    if (!r.can_put_back && !r.can_finish)
        text += std::string("\nKeep the files as they stand? Yes removes the record, and ") +
                kNamesOfTheirOwn + "; " + keep_leaves(r.state, r.readable) + ".";
    text += editing_stays(r.record, model, command, r.can_finish);
    text += "\n" + std::string(offer.nothing_button()) +
            " changes nothing and asks again at the next opening" + meanwhile;
    return text;
}

RecordAnswer answer_unkeyed(const UnkeyedRecord& r, const fs::path& folder, const std::string& title) {
    const Offer offer{r.can_put_back, r.can_finish};
    return offer.answer(ask(unkeyed_question(r, folder, title), title, offer.buttons()));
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
                (g.own ? "" : " (not yours)") + (g.folder ? (n == 1 ? " (a folder)" : " (folders)") : "") +
                (n == 1 ? ": " + shown(g.files.front().filename()) : "");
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

// The choices of the question about a change of another machine, from what its files hold: a
// put-back and finishing the change only where each gives the model whole, keeping the files as they
// stand only where neither does (Offer). Each answer but changing nothing is the user's word that the
// program there has ended; changing nothing opens nothing.
struct Choices {
    std::string text;
    Offer offer;
};
Choices other_host_choices(const std::vector<OtherHostChange>& changes, const fs::path& folder,
                           const std::string& command) {
    Choices c;
    // Records that are not the user's own are never acted on: only whether the program there has
    // ended is asked.
    if (!changes.empty() && std::all_of(changes.begin(), changes.end(), [](const OtherHostChange& x) { return x.not_own; })) {
        c.text = " That record is not yours" +
                 (changes.front().owner ? " (it belongs to " + user_text(*changes.front().owner) + ")" : std::string()) +
                 ": nothing of it is acted on here, and its owner's program settles it.\nHas that program ended? Yes "
                 "opens the model as its files stand; No opens nothing.";
        return c;
    }
    const auto all = [&](bool OtherHostChange::*can) {
        return !changes.empty() && std::all_of(changes.begin(), changes.end(), [&](const OtherHostChange& x) {
            return !x.not_own && x.read && x.*can;
        });
    };
    c.offer = Offer{all(&OtherHostChange::can_put_back), all(&OtherHostChange::can_finish)};
    FilesState keep_state; // what keeping the files as they stand leaves, where that is offered
    keep_state.one_state = true;
    bool readable = true;
    for (const OtherHostChange& x : changes) {
        if (x.not_own) {
            c.text += "\nThe record " + shown(x.record) + " is not yours: nothing of it is acted on here.";
            continue;
        }
        if (!x.read) {
            readable = false;
            c.text += x.bytes_read
                          ? "\nIts record cannot be read whole, so which of the model's files it changed "
                            "cannot be told."
                          : "\nIts record cannot be read: nothing of it is acted on here.";
            continue;
        }
        c.text += "\n" + state_text(x.state);
        if (!x.can_put_back) c.text += "\n" + no_put_back(x.state, false, folder / x.model);
        keep_state.one_state = keep_state.one_state && x.state.one_state;
        keep_state.missing.insert(keep_state.missing.end(), x.state.missing.begin(), x.state.missing.end());
        keep_state.unreadable.insert(keep_state.unreadable.end(), x.state.unreadable.begin(),
                                     x.state.unreadable.end());
        keep_state.changed.insert(keep_state.changed.end(), x.state.changed.begin(), x.state.changed.end());
    }
    if (c.offer.put_back) {
        std::vector<fs::path> replaced;
        for (const OtherHostChange& x : changes)
            replaced.insert(replaced.end(), x.replaced.begin(), x.replaced.end());
        std::string editing;
        for (const OtherHostChange& x : changes)
            editing += editing_goes_back(x.record, folder / x.model, command);
        c.text +=
            "\nYes: that program has ended; the earlier versions the change kept are put back, giving the "
            "model as it was before the change" +
            (replaced.empty()
                 ? std::string(".")
                 : "; each of these files in place now is kept as <name>.kept:" + file_list(replaced)) +
            editing;
    }
    FilesState finish_state;
    for (const OtherHostChange& x : changes)
        finish_state.waiting.insert(finish_state.waiting.end(), x.state.waiting.begin(),
                                    x.state.waiting.end());
    if (c.offer.finish)
        c.text += "\n" + std::string(c.offer.finish_button()) + ": that program has ended; it" +
                  finish_text(finish_state);
    if (!c.offer.put_back && !c.offer.finish)
        c.text +=
            std::string("\nYes: that program has ended; the files are kept as they stand: the record goes, "
                        "and ") +
            kNamesOfTheirOwn + "; " + keep_leaves(keep_state, readable) + ".";
    c.text += "\n" + std::string(c.offer.nothing_button()) + " changes nothing, and the model is not opened.";
    return c;
}

RecordAnswer ask_other_host(const std::string& text, const Choices& c, const std::string& title) {
    return c.offer.answer(ask(text + c.text, title, c.offer.buttons()));
}

// The one question about a change of another machine whose lock cannot be seen here.
RecordAnswer other_host_question(const OtherHostChange& c, const fs::path& folder, const std::string& title) {
    return ask_other_host(change_elsewhere(c, folder) + kThereOrHere, other_host_choices({c}, folder, title),
                          title);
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
        (versions ? "\nTheir changes were not finished, and their records are gone: the model's files as they "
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
    const RecordAnswer a =
        ask_other_host(text + kThereOrHere, other_host_choices(changes, folder, title), title);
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
    RecoveryQuestions questions;
    questions.unkeyed = [&](const UnkeyedRecord& q) { return answer_unkeyed(q, folder, command); };
    questions.other_host_ended = [&](const OtherHostChange& q) {
        // Answered in the lock's question of this opening, about this very record as it stands.
        if (const auto it = answered_records.find(q.record);
            it != answered_records.end() && same_record(q.record, q.as_read, it->second.read))
            return it->second.answer;
        return other_host_question(q, folder, command);
    };
    questions.not_whole = [&](const JournalFinding& f) {
        // Finishing the change where that gives the model whole; else keeping the files as they stand.
        const Offer offer{false, f.can_finish};
        const std::string text =
            finding_text(f, command, folder) + "\n\n" +
            (f.can_finish ? "Yes" + finish_text(f.state)
                          : "Keep the files as they stand? Yes removes the record, and " +
                                std::string(kNamesOfTheirOwn) + "; " + keep_leaves(f.state, true) + ".") +
            " No changes nothing, and the model is not opened.";
        return offer.answer(ask(text, command, offer.buttons()));
    };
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
        bool warn = false;
        switch (s.how) {
        case SettledChange::How::Finished:
            text =
                change + " was interrupted at its end and is finished: the model's files are its new ones.";
            if (!s.restored.empty())
                text +=
                    "\nThese files took the change's version from where it waited:" + file_list(s.restored);
            break;
        case SettledChange::How::Forward:
            text = change +
                   " was interrupted after it had reached its end, so it goes forward: every file keeps what "
                   "it holds, and nothing of it is put back." +
                   state_lists(filled(s.state, s.restored));
            if (!s.restored.empty())
                text +=
                    "\nThese files took the change's version from where it waited:" + file_list(s.restored);
            break;
        case SettledChange::How::FinishedOnWord:
            text = "The change of the files of " + shown(folder / s.model) +
                   " that was not finished is finished, as you chose, and its record is removed. " +
                   state_text(filled(s.state, s.restored));
            if (!s.restored.empty())
                text +=
                    "\nThese files took the change's version from where it waited:" + file_list(s.restored);
            warn = !filled(s.state, s.restored).one_state;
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
                   " are kept as they stand, and the record of the change that was not finished is removed. " +
                   state_text(s.state);
            warn = !s.state.one_state;
            break;
        case SettledChange::How::Unanswered:
            // Nothing was done, as the question said (where the files are of two states, the model
            // stays closed): nothing more to tell.
            continue;
        case SettledChange::How::Changed:
            text = "The record " + shown(s.record) +
                   " changed while its question was open, or its files no longer are as the question said, so "
                   "nothing of it was done, and the model is not opened. Open it again to be asked about it as "
                   "it stands now.";
            warn = true;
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
                text +=
                    "\nThese hold the files as the change left them; renaming each back over its file gives "
                    "them back.";
                if (!s.removed.empty())
                    text += "\nThese files were made by the change, there were none before, and are not there "
                            "now:" +
                            file_list(s.removed);
            }
            for (const auto& [file, kept] : s.saved_since)
                text += "\n" + shown(file) +
                        " was saved by another change since and is kept as it was saved; " +
                        "its earlier version is in " + shown(kept) + ".";
            if (s.failure.empty() && s.missing.empty())
                text += s.saved_since.empty() ? "\nThe model is whole as it was before the change."
                                              : "\nThe model is whole as it was before the change, but for the "
                                                "files saved since.";
            break;
        }
        if (!s.named.empty()) {
            text += "\nThe hidden files of the change were given names of their own:";
            for (const auto& [hidden, visible] : s.named)
                text += "\n" + shown(hidden.filename()) + " as " + shown(visible);
            if (s.how == SettledChange::How::PutBack)
                text +=
                    "\nEach <file>.newer holds the change's own version of that file, each <file>.earlier a "
                    "version from before the change, each <file>.moved a file that waited for another name.";
            if (s.how == SettledChange::How::KeptStanding || s.how == SettledChange::How::Forward ||
                s.how == SettledChange::How::FinishedOnWord || s.how == SettledChange::How::AsSaved)
                text += visible_names_hold(filled(s.state, s.restored));
        }
        if (!s.others.empty()) text += others_text(s.others);
        if (!s.failure.empty())
            text += "\nNot everything could be done: " + shown(s.failure) +
                    ". Its record stays, and the next opening asks again.";
        if (!s.missing.empty())
            text +=
                "\nThe earlier versions of these files are in no file; they stay as the change left them:" +
                file_list(s.missing);
        // The change ended an editing of the model: its backups go back with it as the model opens.
        if (s.editing_saved && this_model && command == "Open Model") {
            Editing_Saved_With_Change(FileName);
            text +=
                "\nThe change ended an editing, which stays saved with it: its backups are given names of "
                "their own (<file>.earlier) as the model opens.";
        }
        if (s.editing_undone && this_model && command == "Open Model") {
            Editing_Put_Back_With_Change(FileName);
            text += "\nThe change ended an editing, which is put back with it from its backups; each dataset "
                    "it edited whose edited values stand in no other file is first kept as <file>.kept, "
                    "named once it is.";
        }
        // The model file a put-back placed: where the model cannot be opened, the replaced one is named.
        for (const auto& [file, kept] : s.kept)
            if (this_model && equal_nocase(file.filename().string(), model_name)) kept_model_file = kept;
        warn = warn || !s.missing.empty() || !s.failure.empty();
        show(text, warn ? MsgIcon::Exclamation : MsgIcon::Information, command);
    }
    // Every journal left is named in one message, however many there are.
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
    // The user's own record that others may write: its hidden files of the user's own may be given
    // names of their own, the record removed with it (it holds no version of a file).
    for (const RecordNotice& n : r.notices) {
        if (n.why != RecordNotice::Why::OwnWritable || n.own_files.empty()) continue;
        const std::string text =
            "Keep the files of " + shown(folder / n.model) + " as they stand? Yes removes the record " +
            shown(n.record) + " and gives your own hidden files of its change names of their own (<name>.earlier: "
            "the version from before the change; <name>.newer: the change's own; <name>.moved: a file that "
            "waited for another name):" +
            file_list(n.own_files) + "\nNo changes nothing, and the record is named again at the next opening.";
        if (!ask_yes(text, command)) continue;
        const auto [v, done] = give_names(n.own_files);
        if (!v.failure.empty()) {
            show("Not every hidden file could be given a name of its own: " + shown(v.failure) + "." +
                     (done.empty() ? "" : "\nThese were:" + done) + "\nThe record " + shown(n.record) + " stays.",
                 MsgIcon::Exclamation, command);
            continue;
        }
        const bool gone = remove_record_as_read(n.record, n.read);
        show(std::string(gone ? "The record " + shown(n.record) + " was removed."
                              : "The record " + shown(n.record) + " changed meanwhile and stays.") +
                 (done.empty() ? "" : "\nThe hidden files were given names of their own:" + done),
             gone ? MsgIcon::Information : MsgIcon::Exclamation, command);
    }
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
