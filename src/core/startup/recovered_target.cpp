/*
 * Guards a save over a model file that the recovery brought back, asking the command's own
 * question before the command may go on.
 */
#include "core/startup/recovered_target.h"

#include "core/services/file_dialogs.h"
#include "core/startup/recovery_words.h"
#include "platform/ui.h"

namespace qx::core {

bool Confirm_Replace(const std::filesystem::path& found, const std::string& title) {
    return ui().message_box(found.string() + " already exists. Do you want to replace it?", MsgButtons::YesNo,
                            MsgIcon::Exclamation, title, 2) == MsgAnswer::Yes;
}

bool Replace_Recovered_Model(const std::string& FileName, bool confirmed,
                             const std::function<bool(const std::filesystem::path& found)>& replace,
                             const std::string& title) {
    // Confirmed in the dialog already, so the file is not even looked up.
    if (confirmed) return true;
    const auto found = Existing_Target(FileName);
    // replace runs only where a file was found; its Yes skips the message below.
    if (!found || replace(*found)) return true;
    ui().message_box(recovery_words::shown(*found) + " stands again; open it with File > Open Model.",
                     MsgButtons::OK, MsgIcon::Information, title);
    return false;
}

} // namespace qx::core
