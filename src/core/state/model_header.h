#pragma once
// The model header record with its status table, the model options and markers, and the
// settings of the model-file sections that only the model-file reader and writer use.

#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/vb_array.h"

namespace qx::core {

// The header of the open model; copied as one record to and from `Model_Header_Backup`.
struct Model_Header_Record {
    // Status table, both indices 1 To 15: defined items (2), the edited mark (1, 2), mode codes.
    VbArray<std::int16_t, 2> Data_Status{{1, 15}, {1, 15}};
    std::int16_t Recharge_Flag = 0;
    std::int16_t Evapotranspiration_Flag = 0;
    std::int16_t BCF_Version = 0;
    std::int16_t NCOL = 0; // grid columns (the simulator files' IDIM)
    std::int16_t NROW = 0; // grid rows (JDIM)
    std::int16_t NLAY = 0; // grid layers (KDIM)
    std::int16_t NPER = 0; // stress periods
    FixedText<132> Model_Description;
    float Sheet_X1 = 0, Sheet_Y1 = 0, Sheet_X2 = 0, Sheet_Y2 = 0; // worksheet extent, world units

    friend bool operator==(const Model_Header_Record&, const Model_Header_Record&) = default;
};

// Model options and no-data markers of the model file.
struct ModelOptions {
    std::int16_t Simulation_Mode = 0;   // steady or transient switch
    std::int16_t No_Modpath_Anyway = 0; // flag
    float HNOFLO = 0;                   // marker of no-flow cells
    float HDRY = 0;                     // marker of dry cells
    float CINACT = 0;                   // marker of inactive concentrations
};

// Values of the model-file sections that only the model-file reader and writer use (output
// control, package flags, solver, rewetting, density, animation, water budget, curves); members
// come with the model-file reader and writer.
struct ModelFileSettings {};

} // namespace qx::core
