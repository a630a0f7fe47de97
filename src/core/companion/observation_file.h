#pragma once
// The observation point file ".pol" (binary, little-endian, no padding):
//
//   0      18 bytes   tag "KDWIN5000_OBS_FILE"
//   18     2          Observation_Option
//   20     1000 x 26  bore records: name 8, active 2, x 4, y 4, layer 2, spare 2, colour 4
//   26020  Max_Observations x 42  observation records: name 8, bore number 2, then eight reals
//
// The older layout "KDWIN4000_OBS_FILE" has bore records without name (18 bytes) from offset 20 and
// 6000 observation records without name (34 bytes) from offset 18020; it is read and converted.

#include <cstdint>
#include <optional>
#include <string>

#include "core/state/companion_tables.h"

namespace qx::core {

// Loads the observation tables from ".pol", cleared to their defaults first. An older-layout file
// is converted to the current layout at once. A missing or empty file, or one of another kind
// (which is first renamed to stem + ".pol.bak"), gives the default tables, written as a new file.
// Read errors are passed over.
void Read_Observation_File();
// Loads the observation tables as Read_Observation_File does, but never writes or renames a file.
void Load_Observation_Tables();
// The bytes of ".pol" when it is a file of another kind (kept aside as ".pol.bak" before the
// current layout replaces it); nothing for a missing, empty or observation file.
std::optional<std::string> Foreign_Observation_File_Bytes();
// The bytes Write_Observation_File would write, nothing written.
std::string Observation_File_Bytes();

// Writes ".pol" in the current layout from the observation tables, replacing the old file whole.
// A failed write raises its run-time error and leaves the old file.
void Write_Observation_File();

// Trims the names of observation entries 1 to Max_Observations (blank-padded to 8 again) and
// counts the entries with a name.
void Count_Named_Records(std::int16_t& Count);

// Entry `index` (0 to 15, taken modulo 16) of the 16-colour palette of the bores, as red + 256 green
// + 65536 blue: black, dark blue, dark green, dark cyan, dark red, dark magenta, brown, light grey,
// dark grey, blue, green, cyan, red, magenta, yellow, white.
std::int32_t Bore_Palette_Color(int index);
// A reset bore record i: its number as name, inactive, at 0, 0 in layer 1, palette colour i mod 16.
Bore_Record Default_Bore_Record(int i);
// A reset observation record: no name, weight 1, every other value 0.
Observation_Record Default_Observation_Record();

} // namespace qx::core
