#pragma once
// What the transport dialogs compute: the multiple continua's porosities, permeabilities and exchange
// parameters, and the check of a property zone list; the dialogs are in properties/qt/transport_forms.h.

#include <array>
#include <string>

namespace qx::properties {

// The names of the four systems of the multiple continua, "A" to "D".
inline constexpr const char* Box_Systems = "ABCD";

// The text of Check for densities N, apertures b and tortuosities t of systems A to D; empty with
// `refusal` set when a tortuosity or the permeability of system A is 0.
std::string Boxmodel_Check_Text(const std::array<double, 4>& N, const std::array<double, 4>& b,
                                const std::array<double, 4>& t, std::string& refusal);

// True when the zone list is "-" or at most 15 whole numbers from 1 to 15 separated by commas.
bool Valid_Zone_List(const std::string& text);
// The refusal of OK for a zone list that is not valid (empty when it is).
std::string Zone_List_Refusal(const std::string& text);

} // namespace qx::properties
