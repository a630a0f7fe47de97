#pragma once
// Grid geometry of the open model and the grid refinement's factors.

#include <cstdint>

#include "platform/vb_array.h"

namespace qx::core {

// The arrays are dimensioned (and cleared) whenever the grid counts change; undimensioned before.
struct GridGeometry {
    VbArray<float, 1> DELR;            // 0 To NCOL: column widths in 1 To NCOL
    VbArray<float, 1> DELC;            // 0 To NROW: row widths in 1 To NROW
    VbArray<float, 1> Column_Edge_X;   // 0 To NCOL: cumulative column edges
    VbArray<float, 1> Row_Edge_Y;      // 0 To NROW: cumulative row edges
    VbArray<float, 1> Column_Center_X; // 0 To NCOL + 1
    VbArray<float, 1> Row_Center_Y;    // 0 To NROW + 1
    VbArray<float, 2> Cell_World_X;    // (0 To NCOL, 0 To NROW): world coordinates of cell centres
    VbArray<float, 2> Cell_World_Y;
    float Grid_Left = 0, Grid_Top = 0; // grid origin, world units
    float Grid_Angle = 0;              // grid rotation, degrees
    float Grid_Rad = 0;                // grid rotation, radians
    float Grid_Sin = 0, Grid_Cos = 0;  // of Grid_Rad
    std::int16_t Grid_Moved = 0;       // flag: the grid was placed away from its default position

    // Dimensions the eight arrays for a grid of ncol x nrow cells, every entry cleared; raises 9 for
    // a negative count.
    void Dimension_Geometry(std::int16_t ncol, std::int16_t nrow) {
        DELR.redim({0, ncol});
        DELC.redim({0, nrow});
        Column_Edge_X.redim({0, ncol});
        Row_Edge_Y.redim({0, nrow});
        Column_Center_X.redim({0, ncol + 1});
        Row_Center_Y.redim({0, nrow + 1});
        Cell_World_X.redim({0, ncol}, {0, nrow});
        Cell_World_Y.redim({0, ncol}, {0, nrow});
    }
};

// Grid refinement state that the dataset files and the status line read.
struct GridRefinement {
    std::int16_t Refine_IO_Flag = 0;     // flag: dataset files are read and written one layer a block
    VbArray<std::int16_t, 1> Refine_Col; // 0 To NCOL: refinement factor of each column
    VbArray<std::int16_t, 1> Refine_Row; // 0 To NROW: refinement factor of each row
    VbArray<std::int16_t, 1> Refine_Lay; // 0 To NLAY: refinement factor of each layer
};

} // namespace qx::core
