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
    for (const auto& journal : r.running)
        show("Another program is changing the files of this model: " + journal.string() + ".",
             MsgIcon::Exclamation);
    for (const auto& journal : r.foreign)
        show(journal.string() + " names files that are not this model's; nothing was changed.",
             MsgIcon::Exclamation);
    for (const UnreadableJournal& u : r.unreadable) {
        std::string where;
        for (const auto& aside : u.asides)
            where += (where.empty() ? "" : ", ") + aside.string();
        show("A change to the files of this model was interrupted and its record " + u.journal.string() +
                 " cannot be read; nothing was put back. The earlier files wait in " + where + ".",
             MsgIcon::Exclamation);
    }
    if (!r.restored.empty())
        show("A change to the files of this model was interrupted. Their earlier versions were put back:" +
                 file_list(r.restored),
             MsgIcon::Information);
    if (!r.not_restored.empty()) {
        std::string list;
        for (const NotRestored& n : r.not_restored)
            list +=
                "\n" + n.file.string() +
                (n.missing ? ": its earlier version is missing from " : ": its earlier version waits in ") +
                n.waits_in.string();
        show("A change to the files of this model was interrupted, and the earlier versions of these files "
             "could not be put back:" +
                 list,
             MsgIcon::Exclamation);
    }
}

} // namespace qx::core
