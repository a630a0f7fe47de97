#pragma once
// The Pitzer database "PHRQPITZ.DAT" of the program folder (element and mineral blocks), the
// concentration unit codes, the pH conversions of the fluid file and the installation of the two
// Pitzer database files into the model folder. Errors go to the error dialog (module "PHRQPITZ").

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::chemdb {

// Reads the program folder's "PHRQPITZ.DAT" whole into Element_Name, Element_Value, Species_Name,
// Element_Order, Element_Flag and Mineral_Table. Result: Flag 1 the number of element lines, Flag 2
// the number of minerals, any other flag 0. A blank or non-numeric element number raises 13, one
// outside 1 to 30, a 31st element line or a 101st mineral 9 (through the error dialog; leaving gives 0).
std::int32_t ReadPHRQPITZ_Datfile(std::int16_t Flag);

// The same reading of database text already held (the bytes of the file); raises its errors.
struct Pitzer_Counts {
    std::int32_t elements = 0;
    std::int16_t minerals = 0;
};
Pitzer_Counts Parse_PHRQPITZ(std::string_view bytes);

// The unit code of a unit name (blanks trimmed, case-sensitive): "mol/kg Water" 0, "mmol/L" 1,
// "mg/L" 2, "ppm" 3, "mmol/kg Sol." 4; anything else 0.
std::int16_t Units_Integer(const std::string& UnitString);

// pH of a hydrogen-ion concentration in mmol/L: -log10(x / 1000) in the 15-digit general form, ".0"
// appended when it has no point (0.1 gives "4.0"). A value of 0 or less raises 5 through the error
// dialog; leaving gives an empty text.
std::string Calculate_mmol_pH(const std::string& mmol);

// The hydrogen-ion concentration in mmol/L of a pH: 10^-pH * 1000 in the 15-digit general form
// (4 gives "0.1", an empty text "1000").
std::string Calculate_pH_mmol(const std::string& pH);

// Copies "phrqpitz.dat" and "pitzer.dat" from the program folder into the model folder when the
// model folder has none (a model's copy is never replaced). A missing source is named with
// "<file> is not beside the program; see the README." when `report_missing`, and the rest goes on.
// True when the model folder holds both at the end.
bool Datfiles_available(bool report_missing = false);

// The message of a file missing from the program folder.
std::string Missing_Program_File_Text(const std::string& file);

// Copies `name` from the program folder into the model folder when the model folder has none; a
// missing source is reported as above when `report_missing`. True when the model folder holds it.
bool Install_From_Program_Folder(const std::string& name, bool report_missing);

} // namespace qx::chemdb
