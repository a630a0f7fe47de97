#pragma once
// What the log chart View1D (viewers/qt/view1d.h) reads from a monitoring log's line 2.

#include <string>

namespace qx::viewers {

// The counts of a monitoring log's data lines: line 2's "n*CONC" and "m*MIN" (0 when missing).
struct Log_Counts {
    int substances = 0;
    int minerals = 0;
    bool substances_given = false; // line 2 holds "*CONC"
};
Log_Counts Read_Log_Counts(const std::string& line2);

} // namespace qx::viewers
