#pragma once
// The colour table: red, green and blue fractions of the 256 DXF colour numbers.

#include <cstdint>

namespace qx::core {

// Creates `Color_Palette` (0 To 255) afresh and fills entries 1 to 255; entry 0 stays black.
void Init_Color_Palette();

// The screen colour of colour number n (0 to 255): each fraction times 255, nearest integer with
// halves to even, packed as red + 256 * green + 65536 * blue. Raises 9 outside the table.
std::int32_t Palette_Packed_Color(int n);

} // namespace qx::core
