#pragma once
// The text zone file ".zon" of Value > Zones: the zones of one layer under the tag
// "KDWIN4000_ASCII_ZONEFILE", the zone count and four reserved numbers, then per zone its node
// count, parameter number, 16 values and node pairs.

#include <string>

namespace qx::core {

// The ".zon" text of zones 1 to Zone_Count.
std::string Zone_File_Text();
// Reads a ".zon" text whole into the zone table (each zone normalised). False, with the table as
// it was, when the tag is wrong, the file declares more than 20 zones or a zone of more than 40
// nodes (or negative counts), ends early or holds an item that is not a number.
bool Read_Zone_File_Text(const std::string& bytes);

} // namespace qx::core
