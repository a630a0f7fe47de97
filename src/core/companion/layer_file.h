#pragma once
// The layer table file ".l": the count n, n types, n thicknesses, then one line per layer with the
// interbed flag, the transmissivity, leakance and storage options, the density flag and two
// reserved values (written as 0).

#include <cstdint>
#include <string>

namespace qx::core {

// Fills the layer table from ".l", or layers 1 to NLAY with the defaults when there is no file.
// Values that cannot be read are passed over; `Ok` is set true and never false.
void Read_L_File(std::int16_t& Ok);

// Writes ".l" for layers 1 to NLAY. More layers than the table holds raise error 9 before the file
// is touched.
void Write_L_File();
// The bytes Write_L_File would write, nothing written.
std::string L_File_Bytes();

} // namespace qx::core
