#pragma once
// Saving the flow rock properties builds the initial porosity and permeability arrays from the
// property zones (core/arrays/perm_por.h).

#include <functional>

namespace qx::core {
struct Mco_File;
class Model_Change;
} // namespace qx::core

namespace qx::properties {

// A build of the arrays that failed and was reported: it ends the change it was part of.
struct Perm_Por_Reported {};

// Builds one array (".por" or ".per") as a file of `change` (core::Build_Perm_Por, values from
// `mco`, nothing: the file on disk). A failure is reported ("PermPor", "Write_Perm_Por") and throws
// Perm_Por_Reported.
void Build_Perm_Por_Reported(const char* arg, core::Model_Change& change, const core::Mco_File* mco);

// Saves the flow rock properties: first asks what the status cells call for (before it overwrites
// an array set cell by cell), then builds the arrays chosen, with the files `add` adds to the
// change (and sets), as one change with the model file (core::Commit_Model_Change), its status
// cells in it; values from `mco` as for Build_Perm_Por_Reported. The "saved" message comes once the
// change is in place. False when it failed (reported): every file and the settings as before.
bool Save_Per_Por(const std::function<void(core::Model_Change&)>& add = {},
                  const core::Mco_File* mco = nullptr);

} // namespace qx::properties
