#include "mainwin/staged_model.h"

#include "platform/change/disk.h"
#include "platform/change/staged.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"
#include "platform/work_names.h"

#include <cerrno>
#include <string>

namespace qx::mainwin {

namespace fs = std::filesystem;

namespace {

// Creates the staging folder of a new call beside `target`; raises the error of the last attempt.
fs::path new_staging_folder(const fs::path& target, std::string& id) {
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        id = new_work_id();
        const fs::path folder = work_path(target, WorkKind::Staging, id);
        if (root_mkdir(folder, 0777) == 0) return folder;
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) {
            // The folder the user chose is not there: said as it is.
            const fs::path chosen = folder_of(target);
            if (!UniqueFd(root_open_folder(chosen)) && (errno == ENOENT || errno == ENOTDIR))
                throw Refusal(76, "The folder " + chosen.string() + " does not exist.");
        }
        if (err != EEXIST) {
            ec = std::error_code(err, std::generic_category());
            break;
        }
    }
    raise(error_number_for(ec ? ec : std::make_error_code(std::errc::file_exists), 75),
          "No work folder can be made beside " + target.string() + ".");
}

} // namespace

Staged_Model::Staged_Model(const fs::path& target)
    : target_(target), folder_(new_staging_folder(target, id_)) {}

Staged_Model::~Staged_Model() {
    // Removed beneath the folder it was made in, also a folder the user picked whose path leads
    // elsewhere by now.
    const PickedAsHeld as_made;
    if (!keep_) root_remove_all(folder_);
}

void Staged_Model::commit(const std::vector<fs::path>& retired, const std::vector<std::string>& shared) {
    try {
        commit_staged_model(target_, folder_, id_, retired, shared);
    } catch (...) {
        // A journal that stays keeps the staging folder with it for the next opening.
        try {
            const PickedAsHeld as_made;
            keep_ = !file_look(work_path(target_, WorkKind::Journal, id_)).none();
        } catch (...) {
            keep_ = true; // it cannot be looked at: kept
        }
        throw;
    }
}

} // namespace qx::mainwin
