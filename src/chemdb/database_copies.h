#pragma once
// The database files a model folder needs for its chemistry model: the Debye-Hückel database
// "mirtaldh.dat", the kinetic model's "components.dat", "kinetik.dat" and "pitz_coeff.dat" (copied
// from the program folder when the model folder has none), and the fresh Debye-Hückel mineral file
// ".dhm" made from the property-zone file's header. Failures go to the error dialog; a file the
// model folder already holds is never replaced.

#include <string>

namespace qx::chemdb {

// Writes sOutFile anew: the first 15 lines of sInFile, then 20 lines of ten blanks (CR LF each).
// A missing input raises 53, one of fewer than 15 lines 62, both through the error dialog; false
// then (and when the write failed), with nothing written.
bool Create_DHM_from_MCO(const std::string& sInFile, const std::string& sOutFile);

// Makes sure "mirtaldh.dat" is in the model folder: asks whether to pick a database file (Yes) or
// take the program folder's (No) and copies it there. True when the file is there at the end.
bool MirtalDH_File_available();

// Each copies its file from the program folder into the model folder when the model folder has none;
// a file missing from the program folder is named ("<file> is not beside the program; see the
// README."). True when the model folder holds it at the end.
bool Components_Available();
bool Kinetik_Available();
bool Pitz_Coeff_Available();

} // namespace qx::chemdb
