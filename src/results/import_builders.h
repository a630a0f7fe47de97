#pragma once
// The builders of the model import (module ReadNLO): they turn what the key handler collected into
// the new model's run settings file ".typ", process switches, grid geometry, transport file
// ".tma", tracer list ".ttc" and observation bores ".pol".

#include "results/import_state.h"

namespace qx::results {

// The 20 lines of ".typ" from the run settings read, with defaults where a key was absent.
void Create_Typ(Import_State& st);
// The process and defined-item cells of Data_Status from the process key and the solver options.
void Set_ppMenu(Import_State& st);
// Grid geometry, grid position and worksheet extent from the cell widths; ".xy".
void Set_Grid(Import_State& st);
// ".tma" from the transport keys; Data_Status (10,10) = 2.
void Create_Tma(Import_State& st);
// Marks tracers 1 to SCON_Count - Species_Count (at most 5; further ones are left out with one
// warning) active with their BetaC and writes ".ttc"; Data_Status (10,9) = 2.
void Create_Tracer(Import_State& st);
// Observation bores from the monitoring points (those outside the grid skipped with one warning);
// ".pol".
void Create_Monitors(Import_State& st);

} // namespace qx::results
