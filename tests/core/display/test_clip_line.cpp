/*
 * Tests the clipping of a line segment to a rectangular window. Clip_Line takes the four
 * coordinates by reference, cuts them in place and reports through a flag, -1 for visible and 0
 * for not. A table of segments covers ordinary and boundary cases, and a second test uses
 * coordinates near the limit of single precision.
 */
#include "core/display/clip_line.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using qx::core::Clip_Line;

struct Segment {
    float x1, y1, x2, y2;
};

// Ends are compared by position, and their order can change. {110, 60, -10, -10} has both ends
// outside and comes back from left to right, while {150, 45, 50, 25} keeps its order because one
// end is inside.
struct Case {
    Segment in;
    bool visible;
    Segment out; // ends expected when visible
};

// Window (0, 0)-(100, 50).
const Case kCases[] = {
    {{10, 10, 90, 40}, true, {10, 10, 90, 40}},
    {{0, 0, 100, 50}, true, {0, 0, 100, 50}},
    {{-10, 10, -5, 40}, false, {}},
    {{20, -10, 20, 60}, true, {20, 0, 20, 50}},
    {{20, 60, 20, -10}, true, {20, 0, 20, 50}},
    {{20, 10, 20, 70}, true, {20, 10, 20, 50}},
    {{20, -30, 20, 10}, true, {20, 0, 20, 10}},
    {{120, 10, 120, 40}, false, {}},
    {{110, 20, -10, 20}, true, {0, 20, 100, 20}},
    {{-10, 20, 50, 20.005f}, true, {0, 20, 50, 20.005f}},
    {{-10, -10, 110, 60}, true, {7.142857f, 0, 92.85714f, 50}},
    {{110, 60, -10, -10}, true, {7.142857f, 0, 92.85714f, 50}},
    {{50, 25, 150, 45}, true, {50, 25, 100, 35}},
    {{150, 45, 50, 25}, true, {100, 35, 50, 25}},
    {{-30, 10, -10, 20}, false, {}},
    {{20, 20, 20, 20}, true, {20, 20, 20, 20}},
    {{120, 60, 120, 60}, false, {}},
    {{0.02f, 25, 150, 45}, true, {0, 24.99733f, 100, 38.33244f}},
    {{20, 60, 20, 70}, false, {}},
    {{-50, 10, 150, 10.001f}, true, {0, 10, 100, 10.001f}},
};

TEST(ClipLine, CasesOfTheWindow) {
    for (const Case& c : kCases) {
        Segment s = c.in;
        // 7 is neither of the two results, so a flag that was never set would show up.
        std::int16_t visible = 7;
        Clip_Line(visible, s.x1, s.y1, s.x2, s.y2, 0, 0, 100, 50);
        const std::string at = std::to_string(c.in.x1) + "," + std::to_string(c.in.y1) + " - " +
                               std::to_string(c.in.x2) + "," + std::to_string(c.in.y2);
        EXPECT_EQ(visible, c.visible ? -1 : 0) << at;
        // A line that misses the window must come back with its coordinates unchanged.
        const Segment want = c.visible ? c.out : c.in;
        // The tolerance is relative, but never below 2e-5, so that an expected 0 still has some
        // room.
        EXPECT_NEAR(s.x1, want.x1, 2e-5f * std::max(1.0f, std::fabs(want.x1))) << at;
        EXPECT_NEAR(s.y1, want.y1, 2e-5f * std::max(1.0f, std::fabs(want.y1))) << at;
        EXPECT_NEAR(s.x2, want.x2, 2e-5f * std::max(1.0f, std::fabs(want.x2))) << at;
        EXPECT_NEAR(s.y2, want.y2, 2e-5f * std::max(1.0f, std::fabs(want.y2))) << at;
    }
}

TEST(ClipLine, OverflowingCandidatesCountAsZeroNeverInfinity) {
    // Even x2 - x1 overflows with these ends, being twice the largest single.
    const float big = std::numeric_limits<float>::max();
    // The crossings with the window's edge lines overflow single precision and count as 0.
    // This line passes far above the window: not visible, its ends left as they were.
    float x1 = -big, y1 = -big / 2, x2 = big, y2 = big;
    std::int16_t visible = 7;
    Clip_Line(visible, x1, y1, x2, y2, 0, 0, 100, 50);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(x1, -big);
    EXPECT_EQ(y1, -big / 2);
    EXPECT_EQ(x2, big);
    EXPECT_EQ(y2, big);

    // This one crosses the window at mid-height: cut to the window's left and right edges.
    float a = -big, b = 10, c = big, d = 20;
    // x = 0 lies halfway between the ends, so y is (10 + 20) / 2 = 15; over a width of 100 the
    // slope is too small to change it.
    Clip_Line(visible, a, b, c, d, 0, 0, 100, 50);
    EXPECT_EQ(visible, -1);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 15.0f);
    EXPECT_EQ(c, 100.0f);
    EXPECT_EQ(d, 15.0f);
}

} // namespace
