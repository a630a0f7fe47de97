#pragma once
// Quick looks at a row of cell values, four lanes at a time in four independent chains, so that the
// compiler keeps them in wide registers: a painter passes over rows that hold nothing to mark.

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace qx::display {

typedef std::uint32_t Lanes __attribute__((vector_size(16)));

// The bits of every value combined by `op` (lanes to lanes) and or-ed together.
template <class Op> std::uint32_t fold_bits(std::span<const float> values, Op op) {
    const float* p = values.data();
    const std::size_t n = values.size();
    Lanes a0 = {}, a1 = {}, a2 = {}, a3 = {};
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        Lanes v0, v1, v2, v3;
        std::memcpy(&v0, p + i, sizeof v0);
        std::memcpy(&v1, p + i + 4, sizeof v1);
        std::memcpy(&v2, p + i + 8, sizeof v2);
        std::memcpy(&v3, p + i + 12, sizeof v3);
        a0 |= op(v0);
        a1 |= op(v1);
        a2 |= op(v2);
        a3 |= op(v3);
    }
    const Lanes all = a0 | a1 | a2 | a3;
    std::uint32_t r = all[0] | all[1] | all[2] | all[3];
    for (; i < n; ++i) {
        const Lanes v = {std::bit_cast<std::uint32_t>(p[i]), 0, 0, 0};
        r |= op(v)[0];
    }
    return r;
}

inline constexpr Lanes kMagnitude = {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu};

// True when every value is 0 (either sign).
inline bool all_zero(std::span<const float> values) {
    return fold_bits(values, [](Lanes v) { return v & kMagnitude; }) == 0;
}
// False when no value is 0 (either sign).
inline bool may_hold_zero(std::span<const float> values) {
    return fold_bits(values, [](Lanes v) { return Lanes((v & kMagnitude) == Lanes{}); }) != 0;
}
// False when no value is below 0.
inline bool may_hold_negative(std::span<const float> values) {
    return (fold_bits(values, [](Lanes v) { return v; }) >> 31) != 0;
}

} // namespace qx::display
