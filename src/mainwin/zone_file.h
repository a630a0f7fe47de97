#pragma once
// The binary polygon-zone file of a dataset: tag "KDWIN5000_ZONEFILE", a table of 1000 16-bit
// period slots (the block group of each period, 0 for none) and, per group, NLAY layer blocks of
// Zone_Block_Size bytes (a single zone count, 16 zero bytes, 20 zone slots).

#include <cstdint>
#include <string>

namespace qx::mainwin {

// Creates the zone file of `dataset` (a data number means its zone twin, number + 100) beside the
// model: the tag, period 1 in group 1, and NLAY empty layer blocks. Empties the zone table.
void Create_Zone_File(std::int16_t dataset);

} // namespace qx::mainwin
