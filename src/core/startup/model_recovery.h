#pragma once
// Before a model is opened: finishing what a program stopped in the middle of a change to the
// model's files left beside them.

#include <string>

namespace qx::core {

// For the model file `FileName`: a change that a crash left unfinished is undone (its old files
// are put back) and says so in a message that names the files; the aside copies of finished
// changes and the model's temporary files and staging folders that a dead process of this machine
// left are removed (platform/replace_recovery.h). Files whose old version could not be put back
// are named as well.
void Recover_Model_Files(const std::string& FileName);

} // namespace qx::core
