#pragma once
// The process coupling's values: the rock coefficients of ".typ" line 2 and the water properties kept
// constant (section "koppx" of ".izv"); its dialog is in settings/qt/coupling.h.

#include <array>
#include <string>

namespace qx::settings {

// The four coefficients of a ".typ" line 2 ("COUP # 800.0 # 1.8 # -0.0025 # 2400"): each value starts
// two characters after its "#" and ends before the character in front of the next one; trimmed. A line
// without "#", or ending at its first, gives the defaults. A value whose separator is missing takes its
// default; an empty value between separators stays empty.
std::array<std::string, 4> Coupling_Coefficients(const std::string& line2);

// The defaults of the four coefficients.
extern const std::array<const char*, 4> Coefficient_Defaults;

// The water properties: key in section "koppx" and default value (1 to 5; index 0 unused).
extern const std::array<const char*, 6> Water_Keys;
extern const std::array<const char*, 6> Water_Defaults;

} // namespace qx::settings
