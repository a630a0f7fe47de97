#pragma once
// Several files replaced as one change: every new file is written beside its target first, and
// the targets are replaced only when all of them are complete.

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

struct FileReplacement {
    std::filesystem::path target; // used as given; callers resolve the case first
    std::string bytes;
};

// Checks that every target can be replaced, is a file that a change of `model` writes
// (change_names.h) and that no file is named twice (75 otherwise), refuses while another change of
// the model is under way (refuse_change_under_way and claim_change, replace_recovery.h), writes
// each new file to a temporary file beside its target (keeping the permission bits of the old
// file), keeps every old file aside as a hard link and flushes their folders, then replaces the
// targets one by one, each by one rename of its new file over it (replace_journal.h; its journal
// lies beside `model`, the model file the files belong to). On a failure every file is put back
// and on the disk before the journal goes. A target that is a symbolic link is replaced where
// the link leads and stays a link. A failure raises its run-time error with every target as it
// was and no work file left; a program stopped in the middle leaves a journal from which the next
// opening of the model puts the old files back (replace_recovery.h).
void replace_files_together(const std::vector<FileReplacement>& files, const std::filesystem::path& model);

} // namespace qx
