#pragma once
// Finishing, when a model is opened, what a program stopped in the middle of a change left beside
// it: journals, aside copies, temporary files and staging folders (replace_journal.h,
// work_names.h).

#include <filesystem>
#include <vector>

namespace qx {

struct RecoveryReport {
    std::vector<std::filesystem::path> restored;     // files put back as they were before a change
    std::vector<std::filesystem::path> not_restored; // files whose old version could not be put back
};

// For the model file `model`:
// - every change to its files whose journal lies beside it is undone: the old files are put back,
//   the files it made new are removed, and its journal, aside copies, temporary files and staging
//   folder go. A change of a process of this machine that still runs is left alone (one of this
//   process is not, as no change of ours is under way when this is called). A journal whose files
//   cannot all be put back stays, with the aside copies, for the next try.
// - the aside copies of a change whose journal is gone (the change was done) are removed.
// - the model's own temporary files and staging folders that a process of this machine left and
//   that no longer runs are removed: only regular files and folders, never what a link names, and
//   never names of another form.
// The model's own names are those of its model file and of its stem, a dot and an extension
// without a further dot. Nothing is raised; what could not be done is left as it is.
RecoveryReport recover_model_files(const std::filesystem::path& model);

} // namespace qx
