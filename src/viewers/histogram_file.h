#pragma once
// The histogram's class file ".his" beside the result file it counts (the result file's path less
// its last four characters, plus ".his"), lines ending in CR LF:
//
//   1  mean ", " standard deviation ", " variance    the first two as number text, the variance
//                                                     printed (a sign or blank, the text, a blank)
//   2  the parameter index, printed (-1: none chosen)
//   3  the number of class rows, printed
//   4… per row its cells "No.", "Class", "Frequency", each as cell text followed by ", "
//
// Number text has no blanks and a zero before a leading point ("0.5"): the statistics in seven
// significant digits, the cells in up to fifteen (whole counts in all their digits).
// The reader takes list items that end at a comma or a line end; a numeric item becomes a number,
// other text stays text, an empty item leaves the cell empty. Qt-free.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qx::viewers {

// A cell of the class table: empty, a number or a text.
using Histogram_Cell = std::variant<std::monostate, double, std::string>;
using Histogram_Row = std::array<Histogram_Cell, 3>;

struct Histogram_Data {
    float Mean_Value = 0, Std_Deviation = 0, Variance_Value = 0;
    std::int16_t Parameter_Index = -1;
    std::int32_t UserDataRows = 0; // as written, or as read from line 3
    std::vector<Histogram_Row> rows;
};

// The class file of a result file.
std::filesystem::path Histogram_File(const std::string& Result_File);

// True when `text`, blanks trimmed at both ends, is a number and nothing else: an optional sign,
// digits with at most one point, an optional exponent after "E" or "e".
bool Whole_Number_Text(std::string_view text);

// A cell as the file and the table show it: a number in up to fifteen digits (exponent form only
// below 1E-04 and from 1E+15), a text as it is, empty as nothing.
std::string Histogram_Cell_Text(const Histogram_Cell& c);

// Writes the file anew (through a temporary file): the statistics, the index, `rows.size()` as the
// row count and the rows.
void Save_Histogram_Data(const std::filesystem::path& file, const Histogram_Data& d);

// Reads the file into `d` step by step, so what was read before a failure stays: a missing file
// raises 53, a first line whose three items are not numbers 13, a file that ends before its rows 62
// (a row count the rest of the file cannot hold is refused before any row is made). `rows` gets
// UserDataRows rows (none for a count of 0 or below).
void Load_Histogram_Data(const std::filesystem::path& file, Histogram_Data& d);

} // namespace qx::viewers
