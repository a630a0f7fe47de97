#pragma once
// The advective heat field u.grad(T) of a result: in every cell the mean, per direction, of the
// face velocity times the temperature gradient between the two cell centres of that face; a cell at
// either end of a direction takes its one inner face, a direction of one cell contributes 0.
//
// The arrays hold the values in the order of the result file: (NCOL, NROW, NLAY) on a horizontal
// grid, (NCOL, NLAY, NROW) on the others. The widths follow the same order: along i DELR(i);
// horizontal dy(j) = DELC(NROW - j + 1), dz(k) = thickness of layer NLAY - k + 1; non-horizontal
// dy(j) = thickness of cross-section j, dz(k) = DELC(NROW - k + 1). The model's own widths in metres;
// no unit conversion.

#include "platform/vb_array.h"

#include <cstdint>

namespace qx::results {

// Fills fUGradT (0..ni, 0..nj, 0..nk; the entries with an index 0 stay 0) from the temperature and
// the three face-velocity arrays, then makes NLO_Array (1..ni, 1..nj, 1..nk) a copy of it. A cell
// whose value cannot be formed (two neighbouring widths of 0) gets 0; returns how many. Raises 9
// when an input is empty or not of the grid's counts.
std::int64_t Calculate_ugradT(const VbArray<float, 3>& fTemp, const VbArray<float, 3>& fVX,
                              const VbArray<float, 3>& fVY, const VbArray<float, 3>& fVZ,
                              VbArray<float, 3>& fUGradT);

} // namespace qx::results
