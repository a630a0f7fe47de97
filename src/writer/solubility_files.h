#pragma once
// Copy_Solubility_Datfiles: the simulator's solubility data file of the anhydrite model
// ("caso4.dat", chemistry model 2) or the quartz model ("quarz.dat", model 4), copied from the
// program folder into the model folder before a run.

namespace qx::writer {

// Copies the file when the model folder has none (an existing copy is kept). A file missing from
// the program folder raises 53 naming the path looked for; a failing copy raises 75.
void Copy_Solubility_Datfiles();

} // namespace qx::writer
