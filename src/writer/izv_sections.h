#pragma once
// The sections of the keyword file whose values come from the model option file ".izv": the
// constant pore-water properties ("koppx"), the Picard outer iteration ("PICARD") and the
// multiple-continua model of fractured zones ("BOX").

#include "platform/text_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::writer {

// Raises 13 naming the file, the key and the text when one of the five values of section "koppx" is
// neither empty nor a number (the values go to the simulator's input as they stand), whether its
// property is kept constant or not.
void Check_koppx();

// "# KOPPX_FLAG" with the five cells Data_Status (11, 1 to 5), then "# KOPPX_FIELD" with the five
// values "Density", "Conduct", "Compress", "Capacity", "Viscosity" (their defaults when empty), after
// Check_koppx.
void Write_koppx(TextOut& out);

// "# PICARD", "# CHI", "# MAXPICARDIT", "# ABSPICARDF", "# ABSPICARDT", "# ABSPICARDS" with their
// values; the default block (Picard iteration on) when "Active" is empty.
void Write_PICARD(TextOut& out);

// The zone numbers of "P_Zones": the digits of each comma-separated item (other characters are
// skipped); an item without digits names no zone.
std::vector<long long> Multiple_Continua_Zones(std::string_view text);

// "# BOX" and its block when "active" reads as 1: the zone count, the zones, then the densities,
// apertures and tortuosities of the systems A to D. No zones ("-") or more zones than Max_Zones
// show a message and set Input_Error, leaving the key line without values.
void Write_Multiple_Continua(TextOut& out);

} // namespace qx::writer
