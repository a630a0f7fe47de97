#include "core/startup/model_recovery.h"

#include "platform/replace_recovery.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <algorithm>
#include <set>

namespace qx::core {

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
int once_scopes = 0;

void show(const std::string& text, MsgIcon icon) {
    if (once_scopes > 0 && !shown_messages.insert(text).second) return;
    ui().message_box(text, MsgButtons::OK, icon, "Open Model");
}

// What the user may do with a journal left: its earlier files wait in `asides` (the call's aside
// folder, or aside copies beside the files).
std::string what_to_do(const std::filesystem::path& journal,
                       const std::vector<std::filesystem::path>& asides) {
    std::string where;
    bool folder = false;
    for (const auto& a : asides) {
        where += (where.empty() ? "" : ", ") + a.string();
        std::error_code ec;
        folder = folder || std::filesystem::is_directory(std::filesystem::symlink_status(a, ec));
    }
    return "Move each earlier version back over its file, or keep the files as they are, then remove " +
           journal.string() + "; the next opening then removes " + where +
           (asides.size() == 1 && folder ? ", a hidden folder." : ", hidden files and folders.");
}

// The aside folder a file not put back waits in, or its aside copy beside it.
std::filesystem::path aside_of(const NotRestored& n) {
    const auto w = parse_work_name(n.waits_in.parent_path().filename().string());
    return w && w->kind == WorkKind::Aside ? n.waits_in.parent_path() : n.waits_in;
}

std::string file_list(const std::vector<std::filesystem::path>& files) {
    std::string list;
    for (const auto& f : files)
        list += "\n" + f.string();
    return list;
}

} // namespace

Recovery_Messages_Once::Recovery_Messages_Once() {
    ++once_scopes;
}

Recovery_Messages_Once::~Recovery_Messages_Once() {
    if (--once_scopes == 0) shown_messages.clear();
}

bool Recover_Model_Files(const std::string& FileName) {
    // While another program changes the model's files, nothing of them is touched here.
    if (const auto running = changes_under_way(FileName); !running.empty()) {
        show(change_under_way_text(running.front()), MsgIcon::Exclamation);
        return false;
    }
    const RecoveryReport r = recover_model_files(FileName);
    // Every journal left is named in one message, however many there are.
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back(change_under_way_text(journal));
    for (const auto& journal : r.foreign)
        left.push_back(journal.string() + " names files that are not this model's; nothing was changed.");
    // Each file not in place with where its earlier version waits, and what the user may do.
    const auto waits = [](const KeptJournal& k) {
        std::string where;
        for (const auto& aside : k.asides)
            where += (where.empty() ? "" : ", ") + aside.string();
        if (where.empty()) return std::string();
        std::string text = " The earlier files wait in " + where + ".";
        for (const NotRestored& w : k.waiting)
            text += "\n" + w.file.string() + ": its earlier version waits in " + w.waits_in.string();
        return text + "\n" + what_to_do(k.journal, k.asides);
    };
    for (const KeptJournal& u : r.unreadable)
        left.push_back("A change to the files of this model was interrupted and its record " +
                       u.journal.string() + " cannot be read; nothing was put back." + waits(u));
    for (const KeptJournal& u : r.unbound)
        left.push_back("A change to the files of this model was interrupted and its record " +
                       u.journal.string() +
                       " names files that are not the ones it changed; nothing was put back." + waits(u));
    for (const KeptJournal& u : r.read_only)
        left.push_back("A change to the files of this model was interrupted and its record " +
                       u.journal.string() +
                       " is not this user's own or cannot be changed here; nothing was put back." + waits(u));
    if (!r.not_restored.empty()) {
        std::string list;
        std::set<std::filesystem::path> kept;
        for (const NotRestored& n : r.not_restored) {
            list +=
                "\n" + n.file.string() +
                (n.missing ? ": its earlier version is missing from " : ": its earlier version waits in ") +
                n.waits_in.string();
            if (!n.journal.empty()) kept.insert(n.journal);
        }
        for (const auto& journal : kept) {
            list += "\nIts record stays: " + journal.string();
            std::vector<std::filesystem::path> asides;
            for (const NotRestored& n : r.not_restored)
                if (n.journal == journal) asides.push_back(aside_of(n));
            std::sort(asides.begin(), asides.end());
            asides.erase(std::unique(asides.begin(), asides.end()), asides.end());
            list += "\n" + what_to_do(journal, asides);
        }
        left.push_back(
            "A change to the files of this model was interrupted, and the earlier versions of these "
            "files could not be put back:" +
            list);
    }
    if (!r.restored.empty())
        show("A change to the files of this model was interrupted. Their earlier versions were put back:" +
                 file_list(r.restored),
             MsgIcon::Information);
    if (!left.empty()) {
        std::string text;
        for (const std::string& l : left)
            text += (text.empty() ? "" : "\n\n") + l;
        show(text, MsgIcon::Exclamation);
    }
    return r.running.empty();
}

} // namespace qx::core
