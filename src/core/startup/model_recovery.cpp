#include "core/startup/model_recovery.h"

#include "platform/replace_recovery.h"
#include "platform/ui.h"
#include "platform/work_names.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <vector>

namespace qx::core {

namespace {

// The messages shown while a Recovery_Messages_Once lives, and how many live.
std::set<std::string> shown_messages;
int once_scopes = 0;

void show(const std::string& text, MsgIcon icon) {
    if (once_scopes > 0 && !shown_messages.insert(text).second) return;
    ui().message_box(text, MsgButtons::OK, icon, "Open Model");
}

// The way out of a journal that stays that loses nothing: every earlier version back in place,
// then the journal removed (the next opening clears what the change wrote).
std::string way_out(const std::filesystem::path& journal, bool files_out_of_place) {
    if (!files_out_of_place)
        return "Every file of the model is in place: remove " + journal.string() +
               ", and the next opening removes what the change left beside it.";
    return "To open the model as it was before the change, move each earlier version back over its "
           "file, remove each file made by the change, then remove " +
           journal.string() + ".";
}

// Who owns a journal that is not the user's, where it says so.
std::string owner_text(const KeptJournal& k) {
    if (!k.owner || *k.owner == static_cast<unsigned>(::geteuid())) return {};
    std::string name = "user " + std::to_string(*k.owner);
    struct passwd pw {
    }, *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(static_cast<uid_t>(*k.owner), &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        name = std::string("user ") + found->pw_name + " (" + std::to_string(*k.owner) + ")";
    return " The record belongs to " + name + ": opening the model as that user settles it.";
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
    // A journal under which a file of its change waits keeps the model closed: it names each file
    // not in place with where its earlier version waits, and the way out. One under which nothing
    // waits is named (and went, when it was the user's own).
    const auto kept_text = [](const KeptJournal& k, const std::string& reason) {
        std::string text = "A change to the files of this model was interrupted and its record " +
                           k.journal.string() + " " + reason + "; nothing was put back.";
        std::string where;
        for (const auto& aside : k.asides)
            where += (where.empty() ? "" : ", ") + aside.string();
        if (!where.empty()) text += " The earlier files wait in " + where + ".";
        if (!k.waits())
            return text +
                   " No file of the change waits beside the model: each file is as it was before the "
                   "change or as the change made it" +
                   (k.removed ? ", and the record was removed." : ".");
        text += " The model is not opened, so that it is never opened as a mix of its files before and "
                "after the change." +
                owner_text(k);
        for (const NotRestored& w : k.waiting)
            text += "\n" + w.file.string() + ": its earlier version waits in " + w.waits_in.string();
        for (const auto& m : k.made)
            text += "\n" + m.string() + ": made by the change, there was none before";
        return text + "\n" + way_out(k.journal, !k.waiting.empty() || !k.made.empty());
    };
    for (const KeptJournal& u : r.foreign)
        left.push_back(kept_text(u, "names files that are not this model's"));
    for (const KeptJournal& u : r.unreadable)
        left.push_back(kept_text(u, "cannot be read"));
    for (const KeptJournal& u : r.unbound)
        left.push_back(kept_text(u, "names files that are not the ones it changed"));
    for (const KeptJournal& u : r.read_only)
        left.push_back(kept_text(u, "is not this user's own or cannot be changed here"));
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
            list += "\nIts record stays, and the model is not opened while it does: " + journal.string();
            list += "\n" + way_out(journal, true);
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
    return r.running.empty() && !r.unsettled();
}

} // namespace qx::core
