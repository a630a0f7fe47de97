#pragma once
// The estimator's commands on its zone table without the window: the input checks and the
// estimate of a zone, and the transfer of estimates into the property-zone file ".mco".

#include "tools/perm_table.h"

#include <string>
#include <vector>

namespace qx::tools {

// The input columns option 1 to 7 reads besides the porosity (column 4), which the window shows with
// it; option 0 (no method yet) gives columns 5 to 19.
const std::vector<int>& Method_Columns(int option);

// The messages of the failed input checks of row `row` under option 1 to 7, in check order, each
// a prompt ending with the zone number and a full stop.
std::vector<std::string> Estimate_Checks(const Perm_Table& t, int option, int row);

// Checks row `row` (each failed check's message, title "Not able to estimate permeability") and,
// first, refuses a text read as another number in a column the option reads, naming the column and the
// zone ("Porosity [-] in zone 2: "1,5" is not a number; ..."): it would be read as its whole part.
// when every check passed, runs the option's formula and turns its k into m² (x 1E-18). A result
// that is no finite number is reported and not stored. True when column 3 got a new value.
bool Estimate_Zone(Perm_Table& t, int option, int row, const std::string& psd_path);

// "&Transfer": the porosity (column 4) and the shortened estimate (column 3) of the current row, or
// of every row when `all_zones`, into lines 2 and 3 of `mco_path`; the other zones' fields and every
// other line stay as the file has them now. Refusals and the all-zones question are shown through
// the Ui; a run-time error (file missing, fewer than 35 lines, a failed write) goes to the caller.
// On success columns 1 and 2 of the transferred rows take the porosity and the estimate; true then.
bool Transfer_Estimates(Perm_Table& t, int current_row, int current_col, bool all_zones,
                        const std::string& mco_path);

} // namespace qx::tools
