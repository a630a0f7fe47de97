#pragma once
// Legacy VTK files (version 2.0, ASCII) of one result field of the open model: the header, the
// structured-points or rectilinear-grid geometry and the values of NLO_Array, or the cell-centred
// velocity vectors. One writer serves the export dialog and the formula converter; the converter's
// differences are options.
//
// Numbers: counts as digits; spacings and coordinates in the plain form of the number module (7
// significant digits single, 15 double); every value as a print field: a blank or "-", the plain
// form, a blank. Lines end in CR LF. No non-finite text is written: a value that cannot be formed
// (the pH of 0 or below, an overflowing product) is written as 0 and counted.
//
// Geometry of the open model: the counts (NCOL, NROW, NLAY), for a non-horizontal grid
// (Data_Status (2,5) not 0) (NCOL, NLAY, NROW) as its result files hold them. The coordinates are
// the cell centres in the order of the values: X over DELR(1..NCOL); horizontal Y over
// DELC(NROW..1), Z over the layers NLAY..1; non-horizontal Y over the cross-sections 1..NLAY, Z over
// DELC(NROW..1). Layer k's thickness is Layer_Real_Array(k - 1).

#include "platform/vb_array.h"

#include <array>
#include <cstdint>
#include <string>

namespace qx::results {

enum class Vtk_Dataset { Structured_Points, Rectilinear_Grid };

struct Vtk_Options {
    Vtk_Dataset Dataset = Vtk_Dataset::Structured_Points;
    // The axis scale factors (X, Y, Z) of the geometry.
    std::array<double, 3> Axis_Factor{1, 1, 1};
    // The formula converter's form: spacing in single precision without factors, coordinates
    // without factors, every value as a plain print field (no conversion by name, no " 0.0 ").
    bool Formula = false;
};

// The three face-velocity arrays of a vector file ("FlowVectors").
struct Vtk_Vectors {
    const VbArray<float, 3>* VX = nullptr;
    const VbArray<float, 3>* VY = nullptr;
    const VbArray<float, 3>* VZ = nullptr;
};

struct Vtk_Written {
    std::string File;           // the file written
    std::int64_t Not_Formed = 0; // values written as 0 because they could not be formed
};

// The field name as it stands in the file name and on the SCALARS line: "/", "\" and blanks
// become "_".
std::string Vtk_Field_Name(const std::string& sKey);

// The output file of a field: the result file's path less its last four characters, "-", the
// field name, ".vtk".
std::string Vtk_File_Name(const std::string& result_file, const std::string& sKey);

// Writes the file of field `sKey` from NLO_Array (or, for "FlowVectors", from `vectors`). The file
// replaces an older one only when complete. Raises the run-time error of a failure (naming the file
// where the error is the file's), or 9 when the array to write is empty or not of the grid's
// counts.
Vtk_Written Write_VTK(const std::string& result_file, const std::string& sKey, const Vtk_Options& options,
                      const Vtk_Vectors& vectors = {});

} // namespace qx::results
