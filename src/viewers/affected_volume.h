#pragma once
// The affected volume (window CalcArea): the volume of the cells whose temperature or tracer value
// lies above the midpoint of its range, and that of all other cells.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::viewers {

// The two volumes in cubic metres, each sum kept in single precision.
struct Affected_Volume {
    float above = 0;
    float below = 0;
};

// The thicknesses of layers 1 to `nlay` (index 0 unused) from the layer file: after the count and
// the `nlay` layer-type lines, the next `nlay` numbers. Raises 53 for a missing file and 62 for a
// file that ends before its last thickness.
std::vector<float> Read_Layer_Thicknesses(const std::string& layer_file, int nlay);

// The block key of the first tracer of a result file: "# CONC" with the index ANZCHEM + 1, both
// counts read from the file. Empty when the file holds no tracer (ANZSUBS not above ANZCHEM).
// Raises 53 for a missing file.
std::string First_Tracer_Key(const std::string& result_file);

// Measures `values` as ReadArray filled it with the open model's counts: entry (i, j, k) belongs to
// column i, the file's second axis counted from its end (row NROW - j + 1 on horizontal grids,
// section NLAY - j + 1 on the others) and its third axis (layer k, or row k on the others).
// `thickness` holds the layer thicknesses from index 1. The threshold is the midpoint of the
// smallest and the largest value; a value equal to it counts below.
Affected_Volume Measure_Affected_Volume(const VbArray<float, 3>& values, const std::vector<float>& thickness);

// The result label: both sums in their short single-precision form, "." as decimal separator.
std::string Affected_Volume_Text(const Affected_Volume& v);

} // namespace qx::viewers
