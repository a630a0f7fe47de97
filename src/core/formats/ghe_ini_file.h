#pragma once
// The exchanger control file "ghe.ini" in the model folder, read by the simulator. Fifteen header
// lines, then one line per period, CR LF after each:
//
//    1 "# ghe_type"    2 "periodical" or "individual"
//    3 "# btime"       4 cycle length [h]
//    5 "# atime"       6 operation length per cycle [h]
//    7 "# Tday"        8 temperature change per day [°C]
//    9 "# Tyear"      10 temperature change per year [°C]
//   11 "# kappa"      12 "1.0"
//   13 "# npump"      14 the period count n
//   15 "# pzeit prate T_in"
//   16 to 15 + n      period length [h], injection rate [m³/h], injection temperature [°C],
//                     joined by single TABs
//
// Number lines are in the print form (sign or blank, the number, one blank). Qt-free.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx::core {

inline constexpr const char* Ghe_Ini_Name = "ghe.ini";
inline constexpr const char* Ghe_Ini_Period_Header = "# pzeit prate T_in";
constexpr int Ghe_Ini_Head_Lines = 15;

// "ghe.ini" of the open model: Model_Directory followed by the name.
std::filesystem::path Ghe_Ini_Path();

struct Ghe_Ini_Head {
    std::string Type_Key = "# ghe_type";                            // line 1
    bool Periodical = true;                                         // line 2
    double Cycle = 0, Operation = 0, Day_Drift = 0, Year_Drift = 0; // lines 4, 6, 8, 10
};

// The text of the file (UTF-8): the head, the count on line 14, then `tail` (line 15 and the
// period lines) as given, CR LF after each line.
std::string Ghe_Ini_Text(const Ghe_Ini_Head& head, std::int32_t count, const std::vector<std::string>& tail);

// Ghe_Ini_Text in the file's encoding: the bytes Write_Ghe_Ini writes.
std::string Ghe_Ini_Bytes(const Ghe_Ini_Head& head, std::int32_t count, const std::vector<std::string>& tail);
// Writes Ghe_Ini_Text anew, replacing the file atomically (an existing one found without regard to
// case).
void Write_Ghe_Ini(const std::filesystem::path& path, const Ghe_Ini_Head& head, std::int32_t count,
                   const std::vector<std::string>& tail);

// The period count: the number on the line after the first line that reads "# npump" once blanks
// at both ends are removed (case counts). `found` is false, and the count 0, for a file without
// such a line or with it as its last line. A count below 0, or one that needs more lines than the
// file has, raises 62 before anything is sized by it. Raises 53 for a missing file.
std::int32_t Count_Ghe_Ini_Periods(const std::filesystem::path& path, bool& found);

// Lines 1 to count + 15 of the file (index 0 is line 1); raises 62 when the file ends before.
std::vector<std::string> Read_Ghe_Ini_Lines(const std::filesystem::path& path, std::int32_t count);

// The three values of a period line. The first separator is the first TAB, else the first blank
// from the second character on, else a comma, else a semicolon (both from the second character
// on); the second is the next TAB after it, else the next blank (a run of blanks counts as one),
// else a comma, else a semicolon. Each part is read as a typed number (blanks ignored, 0 without a
// number); a missing separator leaves the later values 0.
std::array<double, 3> Split_Ghe_Period_Line(std::string_view line);

// What the design's OK carries over from an existing file.
struct Ghe_Ini_Periods {
    enum class Kind { Missing, Carried, Unreadable } kind = Kind::Missing;
    std::int32_t count = 0;        // the period count carried
    std::vector<std::string> tail; // line 15 and the period lines, as read
};

// Reads the period table of an existing file completely: the 13th line must read "# npump", the
// 14th a count of 0 or more, and count + 1 lines must follow. A missing file gives Missing with
// the single header line; any other file without such a table gives Unreadable with the header
// line and no periods.
Ghe_Ini_Periods Read_Ghe_Ini_Periods(const std::filesystem::path& path);

} // namespace qx::core
