#pragma once
// The chemistry control list of the keyword file: the 100 IZV integers with the SIEQ and VMOL
// texts of the active minerals, and the kinetic parameters AO, EACT and RATE.

#include "platform/text_file.h"

#include <array>
#include <string>

namespace qx::writer {

// Fills IZV_Table row 0 and writes the IZV line, then (except for the kinetic model) "# SIEQ" and
// "# VMOL" with their 20 texts. Reads Species_Count and Active_Mineral_Count. A failure is reported
// (module "Tervan", procedure "MIRTAL_IZV"), sets Input_Error and ends the operation.
void MIRTAL_IZV(TextOut& out);

// "# AO", "# EACT" and "# RATE", 20 values each by the mineral rows of the family's mineral file
// (".mco", ".dhm" or ".nkm"); a row that does not react kinetically gives "0.".
void Kinetik(TextOut& out);

// The charge option of a fluid's charge field (".flu" line 7, first 14 columns): IZV(3) and the
// balancing cation and anion names ("SO4" read as "S", "CO3" as "C"). An unreadable pair raises 5
// naming it.
struct Charge_Option {
    int izv3 = 0;
    std::string cation, anion;
};
Charge_Option Read_Charge_Option(const std::string& field);

} // namespace qx::writer
