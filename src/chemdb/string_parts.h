#pragma once
// Splitting the tab- and comma-separated lines of the Debye-Hückel files (module "PHREEQC").

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::chemdb {

// s without its leading and trailing blanks (tabs kept).
std::string trim_blanks(std::string_view s);

// Occurrences of sSearch in sLine, overlapping ones counted ("aaa" holds "aa" twice). An empty
// sSearch is found nowhere.
std::int16_t Search_In_String(const std::string& sLine, const std::string& sSearch);

// The nPart-th part of sLine counted from position nStart (from 1), parts separated by the whole
// string sDelimiter, blanks trimmed from both ends (tabs kept). Part 1 runs from nStart to the
// character before the first delimiter (or to the end); part n >= 2 lies between the (n-1)-th and
// the n-th delimiter from nStart (or runs to the end); nPart below 1 gives the whole line.
std::string Get_Part_of_String(const std::string& sLine, std::int16_t nPart, std::int16_t nStart,
                               const std::string& sDelimiter);

} // namespace qx::chemdb
