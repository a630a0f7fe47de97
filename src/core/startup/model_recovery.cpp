#include "core/startup/model_recovery.h"

#include "core/arrays/found_backups.h"
#include "platform/change/recovery.h"
#include "platform/owner_names.h"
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
std::map<std::string, bool> answers; // the questions answered, by their text
int once_scopes = 0;

void show(const std::string& text, MsgIcon icon, const std::string& title) {
    if (once_scopes > 0 && !shown_messages.insert(text).second) return;
    ui().message_box(text, MsgButtons::OK, icon, title);
}

// A question whose default is No, asked once while a Recovery_Messages_Once lives.
bool ask_yes(const std::string& text, const std::string& title) {
    if (once_scopes > 0)
        if (const auto it = answers.find(text); it != answers.end()) return it->second;
    const bool yes = ui().message_box(text, MsgButtons::YesNo, MsgIcon::Question, title, 2) == MsgAnswer::Yes;
    if (once_scopes > 0) answers[text] = yes;
    return yes;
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
        return shown(f.file) + ": is not the file the change made; it is left as it is" +
               (f.where.empty() ? "" : " (its earlier version waits in " + shown(f.where) + ")");
    case FileFinding::State::Unreadable:
        return shown(f.file) + ": cannot be read; it is left as it is";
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
    if (!n.files.empty()) text += " These hidden files of the folder were left by it:" + file_list(n.files);
    text += std::string(n.files.empty() ? " " : "\n") +
            "The model opens as its files stand, and saving it meanwhile is safe: no opening of the model "
            "writes an earlier version over a file saved since. Removing the record ends this notice" +
            std::string(n.files.empty() ? "." : "; the hidden files it left go with it at the next opening.");
    return text;
}

// The question about a record of the user's own without our code that can be put back.
std::string unkeyed_question(const UnkeyedRecord& r, const fs::path& folder) {
    return "A change of the files of " + shown(folder / r.model) + " was not finished (on host " +
           shown(r.host) + ", " + local_time_text(r.written) +
           "); it was not written by this program under your key: it came with a copy or an archive, from "
           "another machine, or from an earlier version. Put back the earlier versions it kept? The files in "
           "place now are kept as <name>.kept.";
}

// The question about a change of another host whose lock cannot be seen here.
std::string other_host_question(const OtherHostChange& c) {
    return other_host_change_text(c) +
           " If it is not, its earlier versions can be put back now. Put them back?";
}

} // namespace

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
    questions.put_back_unkeyed = [&](const UnkeyedRecord& q) {
        return ask_yes(unkeyed_question(q, folder), command);
    };
    questions.other_host_ended = [&](const OtherHostChange& q) {
        return ask_yes(other_host_question(q), command);
    };
    const RecoveryReport r = recover_model_files(FileName, questions);
    // A change of another host not taken as ended: nothing was done, and nothing opens.
    if (r.declined) return false;
    const std::string model_name = fs::path(FileName).filename().string();
    for (const SettledChange& s : r.settled) {
        std::string text;
        const bool this_model = s.model == model_name;
        if (s.staged)
            text = "A save of the model " + shown(folder / s.model) +
                   " (Save As, New Model or Import) was interrupted; its files were taken back to what they "
                   "were "
                   "before it.";
        else
            text = this_model ? "A change to the files of this model was interrupted."
                              : "A change to the files of the model " + shown(folder / s.model) +
                                    " was interrupted.";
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
        if (!s.failure.empty())
            text += "\nNot everything could be put back: " + shown(s.failure) +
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
        show(text, s.missing.empty() ? MsgIcon::Information : MsgIcon::Exclamation, command);
    }
    // Every journal left is named in one message, however many there are.
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back(change_under_way_text(journal));
    for (const JournalFinding& f : r.left)
        left.push_back(finding_text(f, command, folder));
    for (const RecordNotice& n : r.notices)
        left.push_back(notice_text(n, folder));
    for (const HostLeftovers& h : r.elsewhere)
        left.push_back("These hidden files were left by a change on host " + shown(h.host) +
                       "; this program cannot see whether it has ended there, so they are left as they are:" +
                       file_list(h.files));
    if (!r.waited.empty()) {
        std::string text = "These files of the model waited under another name in a change of this machine "
                           "that ended, and their own name was empty; they were put back:";
        for (const auto& [from, to] : r.waited)
            text += "\n" + shown(from) + " as " + shown(to);
        left.push_back(text);
    }
    if (!r.waiting.empty())
        left.push_back(
            "These files waited for another name in a change of the model that ended, and what they "
            "hold is in no file of the model; they are kept until you move each where it belongs or "
            "remove it:" +
            file_list(r.waiting));
    if (!left.empty()) {
        std::string text;
        for (const std::string& l : left)
            text += (text.empty() ? "" : "\n\n") + l;
        show(text, MsgIcon::Exclamation, command);
    }
    return r.running.empty() && !r.unsettled();
}

} // namespace qx::core
