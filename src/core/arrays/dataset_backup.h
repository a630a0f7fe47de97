#pragma once
// Backups of the dataset files around a run of the cell editor: stem + ".T" + the dataset number
// for a data dataset, and the working copy stem + ".{Z}" of a polygon-zone file.

#include <cstdint>

namespace qx::core {

// Before editing: a data dataset's file (created with `fill_value` when missing) is copied to its
// ".T" backup; a zone file (created empty when missing) is copied to the working copy ".{Z}" and
// brought to the current zone-file layout. Errors go to the caller.
void Copy_T_Files(std::int16_t dataset, float fill_value);

// Puts the ".T" backup of `dataset` back over its file and then deletes the backup. Without a
// backup nothing happens. A failed copy is reported (module "ARRAYIO") and the backup is kept.
void Restore_T_File(std::int16_t dataset);

} // namespace qx::core
