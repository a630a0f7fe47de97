#pragma once
// A new model built whole beside the model it replaces: its files are written into a hidden folder
// in the target's folder under their final names, and put in place together at the end.

#include <filesystem>
#include <string>
#include <vector>

namespace qx::mainwin {

class Staged_Model {
public:
    // Creates the hidden folder beside `target` (the new model file). Raises the run-time error of
    // a folder that cannot be created (76 "The folder <folder> does not exist." when the target's
    // folder is not there); nothing else is touched.
    explicit Staged_Model(const std::filesystem::path& target);
    // Removes the staging folder and whatever is left in it, unless a failed commit left its
    // journal for the next opening of the model.
    ~Staged_Model();
    Staged_Model(const Staged_Model&) = delete;
    Staged_Model& operator=(const Staged_Model&) = delete;

    // The model file inside the hidden folder: the model is built under these paths.
    std::filesystem::path staged_model() const { return folder_ / target_.filename(); }

    // Puts the built model in place as one change of the target's folder (commit_staged_model,
    // platform/change/staged.h): the files in `retired` (the older files of the target's model) go,
    // each staged file of the model's stem and each named in `shared` replaces the file of its name,
    // the model file last. A failure raises its run-time error; where the change's journal stays
    // for the next opening, the staging folder stays with it.
    void commit(const std::vector<std::filesystem::path>& retired,
                const std::vector<std::string>& shared = {});

private:
    std::filesystem::path target_;
    std::string id_; // the call's id, which its staging folder, aside folder and journal carry
    std::filesystem::path folder_;
    bool keep_ = false; // the staging folder stays with a journal that stays
};

} // namespace qx::mainwin
