#pragma once
// The keyword input file stem + ".nml": every section in its fixed order, for horizontal models
// (CreateTervanNml) and every other grid orientation (VerticalTervanNml).

#include <string>

namespace qx::writer {

// Write the ".nml" file. It is written through a temporary file that replaces the old one when
// the writer ends, also after a failure (the sections written so far are kept); only when the file
// itself cannot be written is the old file left as it was. Failures set Input_Error.
void CreateTervanNml();
void VerticalTervanNml();

// The file name (no folder) the last writer stored the ".nml" under, as it lies on disk; empty
// when none was stored.
const std::string& Nml_File_Written();

} // namespace qx::writer
