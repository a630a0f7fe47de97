#pragma once
// What the solver dialogs compute: the grid's relaxation limit and which processes the key has on;
// the dialogs are in settings/qt/solver_dialogs.h.

#include <string>

namespace qx::settings {

// The relaxation limit of the grid: ((NCOL-1)² + (NROW-1)² + (NLAY-1)²) / 3 as text, cut one digit
// after its point (59.333… gives "59.3", 108 stays "108").
std::string Relaxation_Limit(int ncol, int nrow, int nlay);

// True when process p (1 flow, 2 heat, 3 transport) is on in the process key: off only when the key's
// character p is "-".
bool Process_On(const std::string& key, int p);

} // namespace qx::settings
