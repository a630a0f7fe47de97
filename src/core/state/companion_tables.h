#pragma once
// Tables read from and written to the model's companion files, and the zone counters.

#include <cstdint>

namespace qx::core {

// The layer table of the ".l" file; members come with its reader and writer.
struct LayerTable {};

// The stress-period table of the ".TRN" file; members come with its reader and writer.
struct StressPeriodTable {};

// The observation bores and observation records of the ".pol" file; members come with its reader.
struct ObservationTables {
    std::int16_t Max_Observations = 0; // number of observation records
};

// The records of the ".upl" and ".ppl" files; members come with their reader and writer.
struct RecordFileTables {};

struct ZoneCounters {
    std::int16_t Zone_Count = 0; // zones of the current layer and dataset
    std::int16_t Current_Zone = 0;
    std::int16_t Zone_Digitizing = 0;  // flag: a zone polygon is being entered and not yet closed
    std::int32_t Zone_Record_Size = 0; // bytes of one zone record in the binary zone file
    std::int32_t Zone_Block_Size = 0;  // bytes of one layer's block in that file
};

} // namespace qx::core
