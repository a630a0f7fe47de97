#include "core/startup/model_recovery.h"

#include "platform/replace_recovery.h"
#include "platform/ui.h"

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

void Recover_Model_Files(const std::string& FileName) {
    const RecoveryReport r = recover_model_files(FileName);
    // Every journal left is named in one message, however many there are.
    std::vector<std::string> left;
    for (const auto& journal : r.running)
        left.push_back("Another program is changing the files of this model: " + journal.string() + ".");
    for (const auto& journal : r.foreign)
        left.push_back(journal.string() + " names files that are not this model's; nothing was changed.");
    const auto waits = [](const KeptJournal& k) {
        std::string where;
        for (const auto& aside : k.asides)
            where += (where.empty() ? "" : ", ") + aside.string();
        return where.empty() ? std::string() : " The earlier files wait in " + where + ".";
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
                       " cannot be changed here; the earlier files could not be put back." + waits(u));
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
        for (const auto& journal : kept)
            list += "\nIts record stays: " + journal.string();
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
}

} // namespace qx::core
