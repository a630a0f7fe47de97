#pragma once
// The simulator's monitoring files as the temporal chart reads them: one text file per active
// monitoring point ("model.001" to "model.100" beside the result file), a header and one line per
// output time of 12 + substances + minerals values.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qx::viewers {

// The temporal chart's matrix: fMatrix(c, r) is column c of data line r.
struct Monitoring_Matrix {
    VbArray<float, 2> fMatrix;
    std::int32_t nRowCount = 0;
    std::int16_t nColCount = 0;
    // Substance names, then mineral names (entry k is column 12 + k).
    std::vector<std::string> sSpeciesNames;
};

// The monitoring file of `suffix` ("001" to "100") beside the viewed file: its path less the last
// three characters, then the suffix.
std::string Monitoring_File_Path(const std::string& viewed_file, const std::string& suffix);

// Reads the monitoring file `suffix` of Viewed_File into m when Reload_File is set (it does not clear
// it). The header is line 1 and the run of lines after it whose leading number is 0; blank lines at
// the end are no rows. Velocities (columns 4 to 6) are divided by 365; with reactions simulated,
// column 13 becomes the pH -log10(v / 1000); a value of 0 or below has no pH and is stored as
// NaN, which the chart leaves out. Missing
// values read 0. A file without data lines gets " Error in file structure - " and the path, and
// m.nRowCount is then below 1. Sets Viewed_Monitoring_File.
void LoadMatrix(Monitoring_Matrix& m, const std::string& suffix);

// The column of a parameter name or key ("Head" and "PHI" are 3, ...; a substance or mineral name
// 12 + its position, the last match winning); 0 when it is none.
std::int16_t Select2DParamNumb(const Monitoring_Matrix& m, const std::string& sParamName);

// The unit suffix of a display name (" [m]", " [°C]", " " for "PH", ...; "" when it has none).
std::string GetDimension(const Monitoring_Matrix& m, const std::string& sSearch);

} // namespace qx::viewers
