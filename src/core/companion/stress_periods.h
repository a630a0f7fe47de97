#pragma once
// The stress-period table file ".TRN": line 1 the record count 100 and Time_Unit, then three lines
// per period: active flag, length, time steps, monitoring frequency / temperature shift, maximum
// transport steps / multiplier.

#include <string>

namespace qx::core {

// Sets the table to its defaults, reads ".TRN" over them when it exists, and counts the active
// periods into NPER, Total_Simulation_Time and Period_Number. Values that cannot be read are passed
// over.
void Read_TRN_File();

// Writes ".TRN" with all 100 periods; reals in the sign-blank form that reads back to the same single.
void Write_TRN_File();

// The bytes Write_TRN_File writes.
std::string TRN_File_Bytes();

// Recomputes Total_Period_Number, Total_Simulation_Time and Total_Time_Steps (a running sum
// rounded half to even after each period) and numbers the active periods.
void Count_Active_Periods();

} // namespace qx::core
