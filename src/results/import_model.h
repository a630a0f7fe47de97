#pragma once
// The model import (module ReadNLO): a keyword file of the simulator (input ".nml" or result
// ".nlo") becomes the new model whose paths the caller has set. Pass 1 checks the file before
// anything is written; pass 2 hands every key line to GetKey and runs the builders after "# DELZ".

#include "results/import_state.h"

#include <cstdint>
#include <string>

namespace qx::results {

// Pass 1: sets the key-presence flags of `st`, counts the key lines (lines beginning with "#") and
// checks the file: the grid counts "# I0", "# J0", "# K0" (1 to 32767, a dataset of
// 4000 + 4 x I0 x J0 x K0 bytes within 2^31 - 1), "# NPER" (at most 100), the well cells of
// "# IWL" (at most Max_Wells), the length of every list and grid block of the key table, the cell
// widths of "# DELX", "# DELY", "# DELZ" (finite, above 0) and every value of a grid block (within
// the single range). A damaged file is refused (a Refusal naming the file, the key and the line).
// With `progress`, steps the progress window once per key line.
std::int64_t Check_Import_Source(Import_State& st, const std::string& SourceFile, bool progress = true);

// The first pass on its own, before anything of a model changes: empty when SourceFile can be
// imported, else the reason it cannot (the damage found, an unreadable file, or "Model geometry is
// not properly defined in the imported file." when a grid key is missing).
std::string Import_Source_Refusal(const std::string& SourceFile);

// Imports SourceFile into the model whose paths are set (TargetFile is only reported). True when
// the model was built. False when a grid key is missing ("Model geometry is not properly defined
// in the imported file." in `failure`), when pass 1 refused the file, or when an error was
// reported in pass 2 (its text in `failure`); nothing is written before pass 2.
bool Import_Model(const std::string& SourceFile, const std::string& TargetFile,
                  std::string* failure = nullptr);

} // namespace qx::results
