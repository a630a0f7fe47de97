#include "core/display/grid_coordinates.h"

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/runtime_error.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace qx::core;

class GridCoordinates : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        qx::reset_hooks();
    }
    void TearDown() override {
        reset_state();
        qx::reset_hooks();
    }

    // A grid with the given widths and every geometry array dimensioned as the model reader does.
    static void grid(const std::vector<float>& delr, const std::vector<float>& delc) {
        auto& s = state();
        const auto ncol = static_cast<std::int16_t>(delr.size()),
                   nrow = static_cast<std::int16_t>(delc.size());
        s.Model_Header.NCOL = ncol;
        s.Model_Header.NROW = nrow;
        s.Dimension_Geometry(ncol, nrow);
        for (int i = 1; i <= ncol; ++i)
            s.DELR(i) = delr[static_cast<std::size_t>(i - 1)];
        for (int j = 1; j <= nrow; ++j)
            s.DELC(j) = delc[static_cast<std::size_t>(j - 1)];
    }

    // Presses toolbar button 14 ("model grid") or 15 ("full extent").
    static void press(int button) {
        qx::hooks().toolbar_button_value = [button](int index) { return index == button ? 1 : 0; };
    }

    static std::pair<int, int> locate(float x, float y) {
        std::int16_t col = -1, row = -1;
        Locate_Cell(x, y, col, row);
        return {col, row};
    }
};

TEST_F(GridCoordinates, EdgesCentresAndWorldPositions) {
    auto& s = state();
    grid({10, 20, 30}, {4, 6});
    s.Grid_Left = 100;
    s.Grid_Top = 500;
    Calc_Cell_Coordinates();
    const float edges[] = {0, 10, 30, 60}, centres[] = {0, 5, 20, 45, 60};
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(s.Column_Edge_X(i), edges[i]);
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(s.Column_Center_X(i), centres[i]);
    EXPECT_EQ(s.Row_Center_Y(3), 10.0f);
    EXPECT_EQ(s.Cell_World_X(1, 1), 105.0f);
    EXPECT_EQ(s.Cell_World_Y(1, 1), 498.0f);
    EXPECT_EQ(s.Cell_World_Y(3, 2), 493.0f);
    EXPECT_EQ(s.Grid_Cos, 1.0f);

    // Turned by a quarter: columns point north, rows east.
    s.Grid_Rad = static_cast<float>(std::numbers::pi / 2);
    Calc_Cell_Coordinates();
    EXPECT_NEAR(s.Cell_World_X(1, 1), 102.0f, 1e-4);
    EXPECT_NEAR(s.Cell_World_Y(1, 1), 505.0f, 1e-4);

    // One column: centres 0, half the width, the width.
    grid({7}, {1});
    Calc_Cell_Coordinates();
    EXPECT_EQ(s.Column_Center_X(1), 3.5f);
    EXPECT_EQ(s.Column_Center_X(2), 7.0f);

    // An array without its bounds is a subscript error to the caller.
    s.Cell_World_Y.redim({0, 0}, {0, 0});
    try {
        Calc_Cell_Coordinates();
        FAIL();
    } catch (const qx::RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST_F(GridCoordinates, LocateCellInLocalCoordinates) {
    grid({10, 20}, {5, 5});
    Calc_Cell_Coordinates();
    // No toolbar yet: the "model grid" button counts as down.
    EXPECT_EQ(locate(10, 5), std::pair(1, 1)); // on an inner edge: the lower-numbered cell
    press(14);
    EXPECT_EQ(locate(10.0001f, 7), std::pair(2, 2));
    EXPECT_EQ(locate(0, 0), std::pair(1, 1));
    EXPECT_EQ(locate(30, 10), std::pair(2, 2));
    EXPECT_EQ(locate(-0.5f, 3), std::pair(0, 1));
    EXPECT_EQ(locate(31, 11), std::pair(0, 0));
}

TEST_F(GridCoordinates, LocateCellInWorldCoordinatesOfATurnedGrid) {
    auto& s = state();
    grid({10}, {4});
    s.Grid_Rad = static_cast<float>(std::numbers::pi / 2);
    Calc_Cell_Coordinates();
    press(15);
    EXPECT_EQ(locate(2, 5), std::pair(1, 1));
    EXPECT_EQ(locate(5, -2), std::pair(0, 0));

    // Shifted and turned by 30 degrees: the centre of every cell is found in it.
    grid({10, 20, 5}, {4, 8});
    s.Grid_Left = 1000;
    s.Grid_Top = 2000;
    s.Grid_Rad = static_cast<float>(std::numbers::pi / 6);
    Calc_Cell_Coordinates();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_EQ(locate(s.Cell_World_X(i, j), s.Cell_World_Y(i, j)), std::pair(i, j)) << i << "," << j;
    EXPECT_EQ(locate(1000 - 1, 2000 + 1), std::pair(0, 0));

    // The same point read as local coordinates while "model grid" is down.
    press(14);
    EXPECT_EQ(locate(12, 5), std::pair(2, 2));
}

} // namespace
