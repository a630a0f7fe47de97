#pragma once
// Digitized points of the model made by hand, for tests.

#include "core/state/state.h"

#include <cstdint>

namespace qx::test {

// One more digitized point: its layer, place and value.
inline void add_digitized_point(int layer, float x, float y, float z = 0) {
    auto& s = core::state();
    const int i = ++s.Digitize_Count;
    s.Digitize_Layer(i) = static_cast<std::int16_t>(layer);
    s.Digitize_X(i) = x;
    s.Digitize_Y(i) = y;
    s.Digitize_Z(i) = z;
}

} // namespace qx::test
