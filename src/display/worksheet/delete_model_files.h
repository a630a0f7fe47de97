#pragma once
// Deleting every file of a model stem before a new model of that name is created or imported.

namespace qx::display {

// Deletes, when present, the model file `Model_File`, the stem's files with the extensions of the
// older model formats and companion lists (".mdl", ".kd5", ".ini", ... ".trn", ... ".spe"), and the
// array file of every dataset number 1 to 1500 (stem + `Array_Extension`). Names are matched
// without regard to case, so every spelling of a name goes ("m.TRN" as well as "m.trn"); only
// regular files are deleted, and never a file named exactly like the stem. The ".typ", ".mco",
// ".izv" and ".xy" files and the zone files of datasets above 1500 stay. A file that cannot be
// deleted raises its run-time error to the caller; the files before it are gone.
void Delete_Model_Files();

} // namespace qx::display
