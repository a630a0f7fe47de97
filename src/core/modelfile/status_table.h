#pragma once
// The model status table `Data_Status` (both indices from 1): the cells of defined items, the
// edited mark, the mode codes, and the packing of the solver options into cells (9, 5) to (9, 7).

#include <cstdint>

namespace qx::core {

// Cell (i, j) of the open model's status table; an index outside 1 to 15 raises 9.
std::int16_t& Data_Status(int i, int j);

// The new-model defaults: (1, 3) = 2, (1, 4) = 1, (1, 6) = 1, (1, 8) = 1, (2, 3) = 1, (2, 4) = 1,
// (5, 5) = 2, (7, 10) = 2, (15, 15) = 2; no other cell is touched.
void Set_Default_Data_Status();

// The solver code stored in the low bits of a packed solver cell.
enum Solver_Code : std::int16_t { Solver_BiCGStab = 0, Solver_Explicit_Implicit = 1, Solver_PLU = 3 };

// preconditioner * 256 + termination * 16 + solver, in 16-bit arithmetic: a result outside the
// 16-bit range raises 6.
std::int16_t Pack_Solver_Options(int preconditioner, int termination, Solver_Code solver);
// The preconditioner index of a packed cell: the integer part of cell / 256.
int Solver_Preconditioner(std::int16_t cell);
// The termination index of a packed cell: the integer part of (cell modulo 256) / 16.
int Solver_Termination(std::int16_t cell);

} // namespace qx::core
