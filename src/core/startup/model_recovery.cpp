#include "core/startup/model_recovery.h"

#include "platform/replace_recovery.h"
#include "platform/ui.h"

namespace qx::core {

namespace {

std::string file_list(const std::vector<std::filesystem::path>& files) {
    std::string list;
    for (const auto& f : files)
        list += "\n" + f.string();
    return list;
}

} // namespace

void Recover_Model_Files(const std::string& FileName) {
    const RecoveryReport r = recover_model_files(FileName);
    if (!r.restored.empty())
        ui().message_box(
            "A change to the files of this model was interrupted. Their earlier versions were put back:" +
                file_list(r.restored),
            MsgButtons::OK, MsgIcon::Information, "Open Model");
    if (!r.not_restored.empty())
        ui().message_box(
            "A change to the files of this model was interrupted, and the earlier versions of these "
            "files could not be put back; they wait beside them:" +
                file_list(r.not_restored),
            MsgButtons::OK, MsgIcon::Exclamation, "Open Model");
}

} // namespace qx::core
