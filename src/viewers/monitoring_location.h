#pragma once
// The location of the monitoring points for the result viewers (module WellLogs): every point of
// Observation_Bores 1 to 100 gets its grid cell, every active point the number of its simulator
// monitoring file.

#include <string>

namespace qx::viewers {

// Fills Monitor_X, Monitor_Y, Monitor_Flag and Monitor_File_No of points 1 to 100. Callers clear the
// three index arrays first; a point with a zero coordinate or layer (section) number is skipped and
// keeps them. Indices: horizontal grids column, row (from the top) and layer; other orientations
// column, section number and row. A point outside the grid in the grid's own frame, or with a
// layer (section) number outside 1 to NLAY, gets the message "Monitoring Point n not in Grid
// area. ..." and zeros. File numbers follow the active flag alone: the m-th active point gets m in
// three digits, the others "-".
void Calculate_Monitoring();

// The point whose monitoring file is number n: the n-th active point of Observation_Bores 1 to
// 100, as Calculate_Monitoring numbers them; 0 when fewer points are active.
int Monitoring_File_Point(int n);

// The three-digit file suffix of monitoring file n ("001" to "100").
std::string Monitoring_File_Suffix(int n);

} // namespace qx::viewers
