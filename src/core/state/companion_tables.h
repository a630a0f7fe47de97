#pragma once
// Tables read from and written to the model's companion files, and the zone counters.

#include <array>
#include <cstdint>

#include "platform/fixed_text.h"
#include "platform/vb_array.h"

namespace qx::core {

// The layer table of the ".l" file; the entry of layer k at index k - 1 (at most 1000 layers).
struct LayerTable {
    VbArray<std::int16_t, 1> Layer_Type_Array{{0, 999}};            // 0 confined, 1 unconfined
    VbArray<float, 1> Layer_Real_Array{{0, 999}};                   // thickness [m]
    VbArray<std::int16_t, 1> Layer_Transmissivity_Option{{0, 999}}; // -1 user, 0 calculated
    VbArray<std::int16_t, 1> Layer_Leakance_Option{{0, 999}};       // -1 user, 0 calculated
    VbArray<std::int16_t, 1> Layer_Storage_Option{{0, 999}};        // -1 user, 0 calculated
    VbArray<std::int16_t, 1> Layer_Interbed_Flag{{0, 999}};         // flag
    VbArray<std::int16_t, 1> Layer_Density_Flag{{0, 999}};          // flag
};

// The stress-period table of the ".TRN" file, periods 1 To 100.
struct StressPeriodTable {
    VbArray<std::int16_t, 1> Period_Active{{1, 100}}; // flag
    VbArray<float, 1> Period_Length{{1, 100}};
    VbArray<float, 1> Period_Time_Steps{{1, 100}};
    VbArray<float, 1> Period_Monitor_Frequency{{1, 100}};
    VbArray<float, 1> Period_Temperature_Shift{{1, 100}};
    VbArray<std::int32_t, 1> Period_Max_Transport_Steps{{1, 100}};
    VbArray<float, 1> Period_Multiplier{{1, 100}};
    VbArray<std::int16_t, 1> Period_Number{{1, 100}}; // running number of an active period
    std::int16_t Time_Unit = 0;                       // 0 undefined, 1 s, 2 min, 3 h, 4 d, 5 years
    double Total_Simulation_Time = 0;
    std::int16_t Total_Period_Number = 0;
    std::int32_t Total_Time_Steps = 0;
};

// A monitoring or observation point of the ".pol" file.
struct Bore_Record {
    FixedText<8> name;
    std::int16_t active = 0; // flag: the bore is a monitoring point
    float x = 0, y = 0;      // world units (y a height in vertical-section models)
    std::int16_t layer = 0;
    std::int16_t spare = 0;
    std::int32_t colour = 0; // red + 256 * green + 65536 * blue
    friend bool operator==(const Bore_Record&, const Bore_Record&) = default;
};

// An observed value at a bore.
struct Observation_Record {
    FixedText<8> name; // blank for an empty entry
    std::int16_t bore_number = 0;
    float time = 0, weight = 0, head = 0, drawdown = 0, concentration = 0, compaction = 0;
    float preconsolidation_head = 0, subsidence = 0;
    friend bool operator==(const Observation_Record&, const Observation_Record&) = default;
};

// The observation bores and observation records of the ".pol" file.
struct ObservationTables {
    VbArray<Bore_Record, 1> Observation_Bores{{1, 1000}};
    VbArray<Observation_Record, 1> Observation_Data{{1, 10000}};
    std::int16_t Max_Observations = 0;        // observation entries read and written
    std::int16_t Observation_Option = 0;      // 1 observed heads, 2 observed drawdowns
    std::int16_t Observation_Named_Count = 0; // entries with a name, counted by the ".pol" procedures
};

// Records of the ".upl" and ".ppl" files.
struct UPL_Entry_Record {
    FixedText<120> name;
    std::array<float, 4> reals{};
    std::array<std::int16_t, 4> integers{};
    friend bool operator==(const UPL_Entry_Record&, const UPL_Entry_Record&) = default;
};
struct Group_Record { // of UPL_Groups and PPL_Groups
    FixedText<120> name;
    std::int16_t integer = 0;
    friend bool operator==(const Group_Record&, const Group_Record&) = default;
};
struct UPL_Settings_Record {
    std::int16_t integer_1 = 0;
    float real_1 = 0, real_2 = 0, real_3 = 0;
    std::int16_t integer_2 = 0;
    std::int32_t long_1 = 0;
    float real_4 = 0;
    FixedText<100> text;
    std::int16_t integer_3 = 0, integer_4 = 0, integer_5 = 0;
    friend bool operator==(const UPL_Settings_Record&, const UPL_Settings_Record&) = default;
};
struct PPL_Entry_Record {
    FixedText<120> name;
    std::array<float, 7> reals{};
    std::array<std::int16_t, 4> integers{};
    friend bool operator==(const PPL_Entry_Record&, const PPL_Entry_Record&) = default;
};
struct PPL_Entry_Group_Record {
    FixedText<120> name;
    std::int16_t integer_1 = 0, integer_2 = 0, integer_3 = 0;
    float real_1 = 0, real_2 = 0;
    std::int16_t integer_4 = 0;
    float real_3 = 0;
    std::int16_t integer_5 = 0;
    friend bool operator==(const PPL_Entry_Group_Record&, const PPL_Entry_Group_Record&) = default;
};
struct PPL_Settings_Record {
    std::array<std::int32_t, 4> unused_words{}; // never set; carried as read
    std::int16_t unused_integer = 0;            // never set; carried as read
    std::array<float, 18> reals{};
    friend bool operator==(const PPL_Settings_Record&, const PPL_Settings_Record&) = default;
};

struct RecordFileTables {
    VbArray<UPL_Entry_Record, 1> UPL_Entries{{1, 150}};
    VbArray<Group_Record, 1> UPL_Groups{{1, 20}};
    UPL_Settings_Record UPL_Settings;
    VbArray<PPL_Entry_Record, 1> PPL_Entries{{1, 150}};
    VbArray<PPL_Entry_Group_Record, 1> PPL_Entry_Groups{{1, 150}};
    VbArray<Group_Record, 1> PPL_Groups{{1, 20}};
    PPL_Settings_Record PPL_Settings;
};

// One polygon zone: nodes 1 to Node_Count in world coordinates; a normalised zone repeats node
// Node_Count as node 0 and node 1 as node Node_Count + 1, and keeps its bounding box in Values(13)
// to Values(16) (xmin, ymin, xmax, ymax).
struct Zone_Record {
    std::int16_t Node_Count = 0;
    float Parameter_No = 0; // estimation parameter number, 0 = none
    VbArray<float, 1> Values{{1, 16}};
    VbArray<float, 1> Node_X{{0, 42}};
    VbArray<float, 1> Node_Y{{0, 42}};
};

struct ZoneCounters {
    // Entries 1 to Zone_Count are the zones of the current layer; entry 0 is not used.
    VbArray<Zone_Record, 1> Zone_Table{{0, 21}};
    Zone_Record Zone_Swap_Record;
    std::int16_t Node_Grabbed = 0; // flag: a zone node is being dragged
    std::int16_t Grabbed_Zone = 0, Grabbed_Node = 0;
    std::int16_t Zone_Count = 0; // zones of the current layer and dataset
    std::int16_t Current_Zone = 0;
    std::int16_t Zone_Digitizing = 0;  // flag: a zone polygon is being entered and not yet closed
    std::int32_t Zone_Record_Size = 0; // bytes of one zone record in the binary zone file
    std::int32_t Zone_Block_Size = 0;  // bytes of one layer's block in that file
};

} // namespace qx::core
