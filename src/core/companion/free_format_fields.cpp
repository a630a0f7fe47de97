/*
 * Checks and narrows the numbers that the cursor takes from the text. number() tells a field
 * without a number from the end of the text, and required() and the into() overloads build on it,
 * converting before they assign so that a raised error leaves the target as it was.
 */
#include "core/companion/free_format_fields.h"

#include "platform/runtime_error.h"

#include <cmath>
#include <limits>

namespace qx::core {

float to_single(double v) {
    constexpr double largest = std::numeric_limits<float>::max();
    // 3.4028235E+38 lies just above the largest single and comes back as that single, while
    // 3.5E+38 raises 6. A NaN fails this comparison and passes through.
    if (std::fabs(v) > largest) {
        // Up to half a unit in the last place above the largest single still rounds to it.
        if (std::fabs(v) < largest + std::ldexp(1.0, 103))
            return static_cast<float>(std::copysign(largest, v));
        qx::raise(6);
    }
    return static_cast<float>(v);
}

std::optional<double> FreeFormatFields::number() {
    const auto v = next();
    if (v && !cursor_.last_field_had_number()) qx::raise(13);
    return v;
}

double FreeFormatFields::required() {
    const auto v = number();
    if (!v) qx::raise(62);
    return *v;
}

bool FreeFormatFields::into(std::int16_t& target) {
    const auto v = number();
    if (!v) return false;
    target = to_int16(*v);
    return true;
}

bool FreeFormatFields::into(std::int32_t& target) {
    const auto v = number();
    if (!v) return false;
    target = to_int32(*v);
    return true;
}

bool FreeFormatFields::into(float& target) {
    const auto v = number();
    if (!v) return false;
    target = to_single(*v);
    return true;
}

} // namespace qx::core
