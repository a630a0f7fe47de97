#pragma once
// Deleting every file of a model stem before a new model of that name is created or imported.

#include <filesystem>
#include <vector>

namespace qx::display {

// Deletes, when present, the model file `Model_File`, the stem's files with the extensions of the
// older model formats and companion lists (".mdl", ".kd5", ".ini", ... ".TRN", ... ".spe"), and the
// array file of every dataset number 1 to 1500 (stem + `Array_Extension`). Of each name only the
// file this model's readers open goes (platform/case_lookup.h): the exact spelling, else the one
// whose stem is spelled as the model's, else the only match ("m.qx1" takes "m.grd" and leaves
// "M.GRD", which belongs to the model "M"). Only regular files are deleted, and never a file named
// exactly like the stem.
// The ".typ", ".mco", ".izv" and ".xy" files and the zone files of datasets above 1500 stay. A file
// that cannot be deleted raises its run-time error to the caller; the files before it are gone.
void Delete_Model_Files();

// The files Delete_Model_Files deletes, in its order; nothing is changed.
std::vector<std::filesystem::path> Model_Files();

} // namespace qx::display
