#pragma once
// Copy_Solubility_Datfiles: the solubility data files "caso4.dat" and "quarz.dat" for the
// anhydrite and quartz chemistry models. A stand-in until the chemistry control list is built: it
// records its call (chemdb::Stand_In_Calls) and copies nothing.

namespace qx::writer {

void Copy_Solubility_Datfiles();

} // namespace qx::writer
