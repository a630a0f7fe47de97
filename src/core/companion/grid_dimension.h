#pragma once
// The grid dimension file ".xy" (counts and cell widths) and the grid export ".grd".
//
// ".xy": line 1 NCOL, NROW and NLAY as integer items in print zones; then DELR(1) to DELR(NCOL)
// and DELC(1) to DELC(NROW), one sign-blank value a line.

#include "platform/change/replace_together.h"

#include <string>
#include <vector>

namespace qx::core {

// Writes ".xy" from the grid counts and widths and the keys NX, NY and NZ of section DIMENSION of
// the model file, both or neither.
void Write_Grid_Dimension();
// The new ".xy" and (when its keys change) the model file, for a caller that replaces them
// together with files of its own.
std::vector<FileReplacement> Grid_Dimension_Files();
// The bytes of ".xy" as Write_Grid_Dimension would write them, nothing written.
std::string Grid_Dimension_Bytes();

// The bytes of ".grd" from the grid held now (counts, widths, Grid_Left, Grid_Top, Grid_Angle),
// nothing written: line 1 NROW and NCOL, line 2 the position, then DELR(1 To NCOL) and
// DELC(1 To NROW) wrapped. A change that puts a new grid in place adds them to its files.
std::string Grid_Export_Bytes();

// Reads ".xy" into the widths, recomputes the cell coordinates with the grid position held now,
// re-reads LEFT, TOP and ANGLE of section GRIDPOSITION of the model file and writes ".grd".
// Without ".xy" nothing happens. Counts that differ from the grid's, and a file that ends early,
// raise a run-time error before anything is changed.
void Read_Grid_Position();

} // namespace qx::core
