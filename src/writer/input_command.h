#pragma once
// Models > Create TERVAN Inputfile: the completeness check, the keyword file ".nml" with the
// progress window, the control file "tervan.ctl" and the edited mark (the command asks whether to
// run the simulator).

namespace qx::writer {

// The whole command. A model that fails the completeness check gets its message and nothing else.
// Otherwise the ".nml" and "tervan.ctl" are written, Data_Status (1, 2) becomes 0 (success) or 1
// (failure) and the model file is saved. True on a success, after which the command asks whether to
// run the simulator.
bool CreateTervanInput();

// Writes "tervan.ctl" in the model folder, naming the ".nml" file as it was written.
void CreateTervanCtl();

// Adds 1 to the progress window's value.
void prbar_plus();

} // namespace qx::writer
