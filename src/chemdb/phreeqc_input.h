#pragma once
// The PHREEQC input file "dhinput.in" of a Debye-Hückel model: its ".dhf" with an
// EQUILIBRIUM_PHASES block of the ".dhm" minerals before every END line.

namespace qx::chemdb {

// Writes the model folder's "dhinput.in". A mineral row's name is its columns 1 to 10 up to the
// first blank, its saturation index the 10 columns from (Max_Zones + 2) * 10 + 1 (lenient). At most
// 20 rows (a 21st raises 9). True when the file was written; errors go to the error dialog (module
// "PHREEQC").
bool WritePHREEQCInput();

} // namespace qx::chemdb
