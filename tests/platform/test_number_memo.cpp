// Remembered number texts give the number module's own text for every value, however often and in
// whatever order the values come and whichever values share a slot.

#include "platform/number_memo.h"
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qx {
namespace {

TEST(SignBlankMemo, GivesTheTextOfSignBlank) {
    using L = std::numeric_limits<float>;
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.05f,
                                 -0.5f,
                                 1e6f,
                                 1e7f,
                                 -1e7f,
                                 16711680.0f,
                                 1e-4f,
                                 1e-5f,
                                 -1.5e-5f,
                                 12345.678f,
                                 9999999.0f,
                                 0.1f,
                                 L::min(),
                                 L::denorm_min(),
                                 -L::denorm_min(),
                                 L::max(),
                                 -L::max(),
                                 L::infinity(),
                                 -L::infinity(),
                                 L::quiet_NaN(),
                                 -L::quiet_NaN(),
                                 10.0f,
                                 -10000.0f};
    // Grid edges as a plot writes them, and values of every kind by their bits.
    for (int i = 0; i <= 3000; ++i)
        values.push_back(static_cast<float>(i) * 10.0f), values.push_back(-static_cast<float>(i) * 0.37f);
    std::mt19937 random(5);
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));
    Sign_Blank_Memo memo;
    for (int round = 0; round < 2; ++round) {
        for (float v : values)
            ASSERT_EQ(memo.text(v), sign_blank(v)) << std::bit_cast<std::uint32_t>(v);
        std::shuffle(values.begin(), values.end(), random);
    }
}

} // namespace
} // namespace qx
