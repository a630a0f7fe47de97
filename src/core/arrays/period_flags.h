#pragma once
// The per-period flags of the time-dependent-data dialog, read from and written to the period
// table of the dataset files.

#include <cstdint>

namespace qx::core {

// Fills Period_Data_Flags (-1 where the file holds own values of the period) and Period_Use_Flags
// (-1 the period uses its own values, -2 it has own values it does not use, 0 none) from the file of
// `dataset`. A missing file gives 0 everywhere; no file is created.
void Read_Period_Flags(std::int16_t dataset);

// Rewrites the period table of every dataset of the edited parameter from Period_Use_Flags: entry p
// becomes the latest period up to p whose use flag is -1 (1 while there is none). Datasets whose
// file is missing or too short to hold its tables are passed over.
void Write_Period_Flags();

} // namespace qx::core
