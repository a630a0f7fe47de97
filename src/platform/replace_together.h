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

// Checks that every target can be replaced, writes each new file to a temporary file in its
// target's folder, then puts them all in place (keeping the permission bits of the old files).
// A failure raises its run-time error with every target as it was and no temporary file left.
void replace_files_together(const std::vector<FileReplacement>& files);

} // namespace qx
