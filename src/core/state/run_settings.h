#pragma once
// Run settings block: set by the simulation control dialogs, read by the simulator input writer.

#include <cstdint>

#include "platform/vb_array.h"

namespace qx::core {

struct RunSettings {
    std::int16_t KEY = 0;
    std::int16_t KOPLNG = 0;
    std::int16_t IPUTDI = 0;
    std::int16_t LINFO = 0;
    std::int16_t Max_Zones = 0;      // 15 from program start on
    std::int32_t Max_Wells = 0;      // 100 from program start on
    VbArray<std::int32_t, 1> NWELAR; // 0 To Max_Wells: per-period well counts
    std::int16_t Feature_Flag = 0;   // flag: hidden features; never set true
    VbArray<float, 3> Work_Array;    // each input writer dimensions it (1 To NCOL, 1 To NROW, 1 To NLAY)
};

// Solver values; members come with the solver settings dialog.
struct SolverSettings {};

// Coupling coefficients; members come with the dialog that sets them.
struct CouplingCoefficients {};

// Chemistry tables: element, species and mineral lists (members come with the chemistry dialogs)
// and the chemistry control values.
struct ChemistryTables {
    VbArray<std::int16_t, 2> IZV_Table{{0, 5}, {1, 100}}; // (0, 96) to (0, 100): chemical module options
};

// Monitoring points; members come with the dialog that sets them.
struct MonitoringPoints {};

// Well data; members come with the well dialogs.
struct WellData {};

} // namespace qx::core
