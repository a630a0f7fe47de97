#pragma once
// The record files ".upl" (150 entries, 20 groups, settings: 24170 bytes) and ".ppl" (150 entries,
// 150 entry groups, 20 groups, settings: 47230 bytes), binary records without padding.

namespace qx::core {

// Loads ".upl" into UPL_Entries, UPL_Groups and UPL_Settings; without a file, sets them to their
// defaults and writes the file. Records past the end of a short file keep their defaults.
void Read_UPL_File();

// The same for ".ppl" with PPL_Entries, PPL_Entry_Groups, PPL_Groups and PPL_Settings.
void Read_PPL_File();

} // namespace qx::core
