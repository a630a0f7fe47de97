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

    // Puts the built model in place: every file in `retired` (the older files of the target's
    // model) goes (the journal marks it as going, with no new file in its place), and each staged file of the
    // model's stem, and each staged file named in `shared` (the folder's files that models share), replaces
    // the file of its name (found without regard to case, the exact spelling first; the staged spelling when
    // none exists), the model file last. Each file is replaced by one rename; the old ones wait in an aside
    // folder under their own names (as hard links, all made and flushed before the first rename) and a
    // journal beside the target lists them until all are in place, so that a program stopped in the middle
    // is undone when the model is next opened. All or nothing: when a step fails, every file moved so far
    // goes back, on the disk before the journal goes, and the error is raised (a step refused because
    // the folder it acts in is no longer the one the change was made in, the model's folder swapped or
    // a picked folder's path leading elsewhere, raises that folder's refusal). A file
    // that is none a change of the model writes (change_names.h), and two entries that change one
    // file (same_file) or keep their old files under one name, are refused with 75 before anything
    // moves; so is a commit while another change of the model is under way (refuse_change_under_way
    // and claim_change, replace_recovery.h).
    void commit(const std::vector<std::filesystem::path>& retired,
                const std::vector<std::string>& shared = {});

private:
    std::filesystem::path target_;
    std::string id_; // the call's id, which its staging folder, aside folder and journal carry
    std::filesystem::path folder_;
    bool keep_ = false; // the staging folder stays with a journal that stays
};

} // namespace qx::mainwin
