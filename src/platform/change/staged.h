#pragma once
// A new model put in place whole: built beforehand in a staging folder beside the model it
// replaces, under its final names, then made one change of the target's folder.

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

// Puts the model built in `staging` (the staging folder of the change `id` beside the model file
// `target`) in place: every file in `retired` (the older files of the target's model) goes (moved
// aside, no new file in its place), and each staged file of the model's stem, and each staged
// file named in `shared` (the folder's files that models share), replaces the file of its name
// (found without regard to case, the exact spelling first; the staged spelling when none exists),
// the model file last. All or nothing, as one change (writer.h): a failure raises its run-time
// error with every file as it was, or names what is not and leaves the journal for the next
// opening. A file that is none a change of the model writes (change_names.h), and two entries that
// change one file (same_file) or keep their old files under one name, are refused with 75 before
// anything moves; so is a commit while another change of the model is under way.
void commit_staged_model(const std::filesystem::path& target, const std::filesystem::path& staging,
                         const std::string& id, const std::vector<std::filesystem::path>& retired,
                         const std::vector<std::string>& shared);

} // namespace qx
