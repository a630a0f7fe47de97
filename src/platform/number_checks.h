#pragma once
// Quick checks of number texts, for a pass that checks many values which are read later.

#include <string_view>

namespace qx {

// True when read_number_ed(text) surely returns, without raising, a value whose magnitude is below
// 1e38 (so within the single range), told from the digits and the exponent without converting;
// false when only the reading itself can tell.
bool read_number_ed_below_1e38(std::string_view text);

} // namespace qx
