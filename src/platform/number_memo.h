#pragma once
// Number texts remembered by value, for a writer that prints the same values many times (the corners
// that neighbouring cells of a grid share): each text is made once by the number module and then
// looked up by the value's bits. A slot holds the last value that fell on it.

#include "platform/numbers.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qx {

// sign_blank(v) of single-precision values.
class Sign_Blank_Memo {
public:
    std::string_view text(float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        Slot& s = slots_[(bits * 2654435761u) >> (32 - kSlotBits)];
        if (!s.used || s.bits != bits) {
            const std::string t = sign_blank(v);
            static_assert(kNumberTextMax + 1 <= sizeof(Slot::text));
            s.length = static_cast<std::uint8_t>(t.size());
            std::memcpy(s.text, t.data(), t.size());
            s.bits = bits;
            s.used = true;
        }
        return {s.text, s.length};
    }

private:
    static constexpr int kSlotBits = 12;
    struct Slot {
        std::uint32_t bits = 0;
        bool used = false;
        std::uint8_t length = 0;
        char text[kNumberTextMax + 2] = {};
    };
    std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
};

} // namespace qx
