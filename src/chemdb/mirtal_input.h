#pragma once
// The MIRTAL input files: one per fluid of the Pitzer fluid file ".flu", the model folder's
// "Fluid1.in" to "Fluid6.in", each with its solution card, element cards and, when the model has
// active minerals, a MINERALS block of database cards. Errors go to the error dialog (module
// "PHRQPITZ").

#include <string>

namespace qx {
class TextOut;
}

namespace qx::chemdb {

// Writes the six files. The active-mineral count (Chem_Count) is read afresh from the mineral file
// on each call. More than 15 element rows ("MIRTAL takes at most 15 elements.") or an active
// mineral missing from the database ("Mineral <name> is not in PHRQPITZ.DAT.") is reported and
// nothing is written. True when all six files were written.
bool WriteMIRTALInput();

// Writes the MINERALS block of the ".mco" file's active minerals into `out`. `database` holds the
// bytes of "PHRQPITZ.DAT" (read from the program folder when null). False, after the message, when
// an active mineral is not in the database.
bool Read_Write_active_Minerals(TextOut& out, const std::string* database = nullptr);

// Writes the card of one mineral: the first database line holding the 8-character name (trailing
// blanks included), trimmed, 14 blanks and the saturation index; the next line; and the line after
// it when the last of its first 12 characters is a blank. False when no line holds the name.
bool ReadMINERAL_Data(const std::string& Mineral, double SI, TextOut& out,
                      const std::string* database = nullptr);

} // namespace qx::chemdb
