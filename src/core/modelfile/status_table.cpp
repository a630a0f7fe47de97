/*
 * Gives access to the open model's status cells and packs three solver options into one cell.
 */
#include "core/modelfile/status_table.h"

#include "core/state/state.h"
#include "platform/numbers.h"

#include <cmath>

namespace qx::core {

std::int16_t& Data_Status(int i, int j) {
    return state().Model_Header.Data_Status(i, j);
}

void Set_Default_Data_Status() {
    static constexpr struct {
        int i, j;
        std::int16_t value;
    } defaults[] = {{1, 3, 2}, {1, 4, 1}, {1, 6, 1},  {1, 8, 1},  {2, 3, 1},
                    {2, 4, 1}, {5, 5, 2}, {7, 10, 2}, {15, 15, 2}};
    for (const auto& d : defaults)
        Data_Status(d.i, d.j) = d.value;
}

std::int16_t Pack_Solver_Options(int preconditioner, int termination, Solver_Code solver) {
    // Summed as double, so nothing overflows before to_int16 checks the range. Preconditioner 2,
    // termination 3 and Solver_PLU give 512 + 48 + 3 = 563; unpacking yields 2 and 51 / 16, cut to
    // 3.
    const double packed =
        static_cast<double>(preconditioner) * 256.0 + termination * 16.0 + static_cast<int>(solver);
    return to_int16(packed);
}

int Solver_Preconditioner(std::int16_t cell) {
    return static_cast<int>(std::floor(cell / 256.0));
}

int Solver_Termination(std::int16_t cell) {
    return static_cast<int>(std::floor((cell % 256) / 16.0));
}

} // namespace qx::core
