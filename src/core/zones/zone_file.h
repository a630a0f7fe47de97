#pragma once
// The binary polygon-zone file of a dataset: tag "KDWIN5000_ZONEFILE", a table of 1000 16-bit
// period slots (the block group of each period, 0 for none) and, per group, NLAY layer blocks of
// Zone_Block_Size bytes (a single zone count, 16 zero bytes, 20 zone slots of 390 bytes: the 16-bit
// node count, the parameter number, 16 values and the node pairs).

#include <cstdint>
#include <functional>
#include <string>

namespace qx::core {

// Creates the zone file of `dataset` (a data number means its zone twin, number + 100) beside the
// model: the tag, period 1 in group 1, and NLAY empty layer blocks. Empties the zone table.
void Create_Zone_File(std::int16_t dataset);

// Fills the zone table from (Period, Layer) of file FileNo (0 = the working file ".{Z}", else the
// file of that dataset number as given). Nothing while zones are not allowed (Found untouched). A
// missing file gives Found false and leaves the table; a period never saved gives Found false (after
// ClearFirst emptied the table). A count of zones outside 0 to 20 or of nodes outside 0 to 40
// raises 9 before the table changes.
void Load_Zones(std::int16_t Period, std::int16_t Layer, std::int16_t FileNo, bool& Found, bool ClearFirst);
// Writes zones 1 to Zone_Count into (Period, Layer) of file FileNo (a data number means its zone
// twin), allocating the period's block group on its first save. Only the bytes of the count and of
// the used slots are written; the rest of the file keeps its bytes.
void Save_Zones(std::int16_t Period, std::int16_t Layer, std::int16_t FileNo);
// Brings an old untagged zone file found in WorkName to the current layout (period 1, the old
// layers' zones packed into slots 1 to n, the old value as value 1) and copies it over SourceName.
// A tagged file is left as it is. An old zone of more than 40 nodes raises 9 before anything is
// written.
void Convert_Zone_File(const std::string& SourceName, const std::string& WorkName);

// The zone still being drawn is dropped (as the right-click abort drops it) and the worksheet frees
// the pointer it confined (the hook release_zone_pointer).
void Drop_Zone_Being_Drawn();

} // namespace qx::core
