/*
 * Checks the 256-entry colour palette in the shared state and the packing of its entries into
 * integers. The fixture resets the state and fills the palette before each test; the tests then
 * compare stored components exactly, and packed colours after scaling to 0-255.
 */
#include "core/display/color_palette.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

namespace {

using namespace qx::core;

class ColorPalette : public ::testing::Test {
protected:
    // The reset comes first, since it would otherwise undo the palette.
    void SetUp() override {
        reset_state();
        Init_Color_Palette();
    }
    void TearDown() override { reset_state(); }
};

TEST_F(ColorPalette, RowsAreTheNearestSinglesOfTheRules) {
    struct Row {
        int n;
        double r, g, b;
    };
    // From 10 to 249, tens choose the hue and the last digit the shade. Row 23: hue 20 is (1,
    // 0.25, 0); the odd digit moves each component halfway to 1, giving (1, 0.625, 0.5); the shade
    // factor 0.65 then gives (0.65, 0.40625, 0.325).
    const Row rows[] = {{0, 0, 0, 0},
                        {1, 1, 0, 0},
                        {2, 1, 1, 0},
                        {7, 1, 1, 1},
                        {8, 1, 1, 1},
                        {9, 1, 1, 1},
                        {10, 1, 0, 0},
                        {11, 1, 0.5, 0.5},
                        {12, 0.65, 0, 0},
                        {13, 0.65, 0.325, 0.325},
                        {19, 0.15, 0.075, 0.075},
                        {21, 1, 0.625, 0.5},
                        {23, 0.65, 0.40625, 0.325},
                        {50, 1, 1, 0},
                        {60, 0.75, 1, 0},
                        {69, 0.13125, 0.15, 0.075},
                        {90, 0, 1, 0},
                        {130, 0, 1, 1},
                        {140, 0, 0.75, 1},
                        {170, 0, 0, 1},
                        {171, 0.5, 0.5, 1},
                        {240, 1, 0, 0.25},
                        {249, 0.15, 0.075, 0.09375},
                        {250, 0.33, 0.33, 0.33},
                        {254, 0.866, 0.866, 0.866},
                        {255, 1, 1, 1}};
    for (const Row& row : rows) {
        const PaletteEntry& e = state().Color_Palette(row.n);
        // Equality is exact: a component must be the single nearest to the decimal value, so an
        // error from rounding in between would fail.
        EXPECT_EQ(e.red, static_cast<float>(row.r)) << row.n;
        EXPECT_EQ(e.green, static_cast<float>(row.g)) << row.n;
        EXPECT_EQ(e.blue, static_cast<float>(row.b)) << row.n;
    }
    EXPECT_EQ(state().Color_Palette.lbound(1), 0);
    EXPECT_EQ(state().Color_Palette.ubound(1), 255);
}

TEST_F(ColorPalette, PackingRoundsTheStoredSinglesHalfToEven) {
    auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
    EXPECT_EQ(Palette_Packed_Color(0), 0);
    for (int n : {7, 8, 9, 255})
        EXPECT_EQ(Palette_Packed_Color(n), rgb(255, 255, 255)) << n;
    // 0.65 * 255 = 165.75 -> 166 and 0.325 * 255 = 82.875 -> 83.
    EXPECT_EQ(Palette_Packed_Color(13), rgb(166, 83, 83));
    EXPECT_EQ(Palette_Packed_Color(250), rgb(84, 84, 84));
    EXPECT_EQ(Palette_Packed_Color(253), rgb(187, 187, 187));
    EXPECT_EQ(Palette_Packed_Color(11), rgb(255, 128, 128)); // 127.5 goes to the even 128
    // 0.3 stored as a single times 255 is just above 76.5 and goes up to 77.
    EXPECT_EQ(Palette_Packed_Color(16), rgb(77, 0, 0));
    // 33.47, 38.25 and 19.125 round to 33, 38 and 19.
    EXPECT_EQ(Palette_Packed_Color(69), rgb(33, 38, 19));
    EXPECT_EQ(Palette_Packed_Color(249), rgb(38, 19, 24));
    // The last index is 255; one past it raises an error and returns no colour.
    EXPECT_THROW(Palette_Packed_Color(256), qx::RuntimeError);
}

} // namespace
