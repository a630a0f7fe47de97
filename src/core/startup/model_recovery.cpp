#include "core/startup/model_recovery.h"

#include "platform/change/recovery.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

namespace qx::core {

namespace fs = std::filesystem;

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
int once_scopes = 0;

void show(const std::string& text, MsgIcon icon, const std::string& title) {
    if (once_scopes > 0 && !shown_messages.insert(text).second) return;
    ui().message_box(text, MsgButtons::OK, icon, title);
}

// A name as a message shows it: control characters (a line break in a name someone chose) as
// "\xNN", so that every line of the message is the program's own.
std::string shown(const fs::path& p) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : p.string()) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Who owns a journal that is not the user's, where it says so.
std::string owner_name(unsigned owner) {
    std::string name = "user " + std::to_string(owner);
    struct passwd pw {
    }, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(static_cast<uid_t>(owner), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        name = std::string("user ") + shown(found->pw_name) + " (" + std::to_string(owner) + ")";
    return name;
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
        return another_users(f) ? "belongs to " + owner_name(*f.owner) : "may be written by other users";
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
        text += f.removed ? " Nothing of its change is among the model's files; the record was removed."
                : f.files.empty() && f.way_out.empty()
                    ? " Nothing of its change is among the model's files; the record is left as it is."
                    : " None of the model's files is one its change made there; nothing of it was acted on.";
        if (another_users(f) && f.why != JournalFinding::Why::NotOwn)
            text += " The record belongs to " + owner_name(*f.owner) + ".";
        // What it left beside the model, and how it goes without losing anything.
        if (!f.removed && (!f.way_out.empty() || !f.left.empty()) && !another_users(f)) {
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
    if (another_users(f))
        text +=
            " The record belongs to " + owner_name(*f.owner) + ": opening the model as that user settles it.";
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

} // namespace

Recovery_Messages_Once::Recovery_Messages_Once() {
    ++once_scopes;
}

Recovery_Messages_Once::~Recovery_Messages_Once() {
    if (--once_scopes == 0) shown_messages.clear();
}

bool Recover_Model_Files(const std::string& FileName, const std::string& command) {
    const fs::path folder = fs::path(FileName).parent_path();
    // While another program changes the model's files, nothing of them is touched here.
    if (const auto running = changes_under_way(FileName); !running.empty()) {
        show(change_under_way_text(running.front()), MsgIcon::Exclamation, command);
        return false;
    }
    const RecoveryReport r = recover_model_files(FileName);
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
        if (!s.removed.empty())
            text += std::string(s.restored.empty() ? " " : "\n") +
                    "These files were made by the change, there were none before; they were removed:" +
                    file_list(s.removed);
        if (!s.missing.empty())
            text +=
                "\nThe earlier versions of these files are in no file; they stay as the change left them:" +
                file_list(s.missing);
        show(text, s.missing.empty() ? MsgIcon::Information : MsgIcon::Exclamation, command);
    }
    // Every journal left is named in one message, however many there are.
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back(change_under_way_text(journal));
    for (const JournalFinding& f : r.left)
        left.push_back(finding_text(f, command, folder));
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
