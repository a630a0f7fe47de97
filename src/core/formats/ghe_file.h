#pragma once
// The exchanger design file stem + ".ghe": exactly 27 lines, CR LF after each. Lines 1, 11 and 20
// are the section headers "General Parameters", "Material Properties" and "Operation Parameters",
// line 9 the injection tube "INNER" or "OUTER", every other line one number in the print form (sign
// or blank, up to 15 significant digits, one blank after). Line 21 is the cycle length, 22 the
// operation length within a cycle, 24 the temperature change per day and 26 per year. Qt-free.

#include <array>
#include <filesystem>
#include <string>

namespace qx::core {

constexpr int Ghe_Line_Count = 27;

// The design values, in line order.
struct Ghe_Design {
    double Length = 0;                                     // 2, m
    double Depth = 0;                                      // 3, m
    double Extent = 0;                                     // 4, m beyond the outer tube wall
    double Inner = 0;                                      // 5, radius of the inner tube, m
    double Inner_and_Outer = 0;                            // 6, outer radius of the annular channel, m
    double Inner_thickness = 0;                            // 7, m
    double Outer_thickness = 0;                            // 8, m
    bool Inner_Injection = true;                           // 9: "INNER", else "OUTER"
    double Model_Temp = 0;                                 // 10, °C
    double Inner_Cond = 0, Outer_Cond = 0, Model_Cond = 0; // 12 to 14, W/(m K)
    double Inner_Cap = 0, Outer_Cap = 0, Model_Cap = 0;    // 15 to 17, MJ/(m³ K)
    double Model_Por = 0;                                  // 18
    double Model_Perm = 0;                                 // 19, m²
    double Cycle = 0;                                      // 21, h
    double Operation = 0;                                  // 22, h
    double Rate = 0;                                       // 23, m³/h
    double Day_Drift = 0;                                  // 24, °C/day
    double Fluid_Temp = 0;                                 // 25, °C
    double Year_Drift = 0;                                 // 26, °C/year
    double Total_Time = 0;                                 // 27, days
};

// Lines 1 to 27 (index 0 is line 1), as UTF-8 text without line ends.
using Ghe_Lines = std::array<std::string, Ghe_Line_Count>;

// A number line: a blank before a value that is not negative ("-" before a negative one), up to 15
// significant digits, one blank after.
std::string Ghe_Number(double v);

// The leading number of a line (blanks ignored, "E" or "D" exponent, 0 without a number) in single
// precision; a magnitude beyond the single range raises 6.
float Ghe_Single(const std::string& line);

// The 27 lines of a design.
Ghe_Lines Ghe_File_Lines(const Ghe_Design& d);

// The bytes Write_Ghe_File writes, nothing written.
std::string Ghe_File_Bytes(const Ghe_Design& d);
// Writes the 27 lines, replacing the file atomically (an existing file found without regard to case).
void Write_Ghe_File(const std::filesystem::path& path, const Ghe_Design& d);

// Reads the first 27 lines; later lines are ignored. Raises 53 for a missing file and 62 for a file
// that ends before its 27th line.
Ghe_Lines Read_Ghe_File(const std::filesystem::path& path);

// True when line 1 starts with "General Parameters", line 11 with "Material Properties" and line 20
// with "Operation Parameters" (case counts; what follows does not matter).
bool Ghe_Headers_Valid(const Ghe_Lines& lines);

// Reads the first 27 lines and writes the file again with lines 1 to 26 as read and line 27 the
// total time in days as a number line. Raises as Read_Ghe_File; the file is untouched then.
void Rewrite_Ghe_Total_Time(const std::filesystem::path& path, double days);
// The bytes Rewrite_Ghe_Total_Time writes, nothing written.
std::string Ghe_Total_Time_Bytes(const std::filesystem::path& path, double days);

} // namespace qx::core
