/*
 * Exercises three pieces of code that work from the shared state: the status line captions, the
 * value range of a layer and the clip rectangle of the zoom window. The status tests collect what
 * arrives at the set_value_display hook in a map keyed by label index. The other two steer the
 * code through a menu or toolbar hook and read the outcome from variables or from state.
 */
#include "core/display/status_line.h"
#include "core/display/value_range.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"

#include <gtest/gtest.h>
#include <map>

using namespace qx;
using namespace qx::core;

namespace {

struct Label {
    std::string caption;
    int alignment = 0;
    bool operator==(const Label&) const = default;
};

struct StatusLineTest : ::testing::Test {
    std::map<int, Label> labels;
    void SetUp() override {
        reset_state();
        reset_hooks();
        // A later call for the same index overwrites its entry, and an index that is not reported
        // keeps the old one, which the "kept" check below relies on.
        hooks().set_value_display = [this](int i, const std::string& c, int a) { labels[i] = {c, a}; };
        auto& s = state();
        // A value encodes its own position, z * 10 + k, so a caption tells which entry was read:
        // zone 4, value 2 gives 42.
        for (int z = 1; z <= 20; ++z)
            for (int k = 1; k <= 16; ++k)
                s.Zone_Table(z).Values(k) = z * 10.0f + static_cast<float>(k);
        s.DELR.redim({0, 5});
        s.DELC.redim({0, 8});
        s.Refine_Col.redim({0, 5});
        s.Refine_Row.redim({0, 8});
        s.Current_Column = 3;
        s.Current_Row = 7;
        s.DELR(3) = 12.5f;
        s.DELC(7) = 0.5f;
        s.Refine_Col(3) = 3;
        s.Refine_Row(7) = 1;
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
};

TEST_F(StatusLineTest, MeshEditor) {
    auto& s = state();
    s.Editor_State = 0;
    s.Cell_Cursor_Shown = -1;
    Status_Cell_Value_Text();
    // Comparing the whole map also proves that labels 2 and 3 were not touched. Positive numbers
    // get a leading blank and no zero before the point, so 0.5 reads " .5".
    EXPECT_EQ(labels, (std::map<int, Label>{{0, {" 12.5", 1}}, {1, {" .5", 1}}}));
    // With this status set, labels 2 and 3 are filled too, from Refine_Col(3) = 3 and
    // Refine_Row(7) = 1.
    Data_Status(2, 4) = 2;
    Status_Cell_Value_Text();
    EXPECT_EQ(labels[2], (Label{" 3", 1}));
    EXPECT_EQ(labels[3], (Label{" 1", 1}));
    s.Cell_Cursor_Shown = 1; // only exactly -1 counts as shown
    Status_Cell_Value_Text();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(labels[i], (Label{"---", 2})) << i;
}

TEST_F(StatusLineTest, CellAndZoneEditors) {
    auto& s = state();
    s.Layer_Data.redim({0, 5}, {0, 8}, {1, 3});
    s.Layer_Data(3, 7, 1) = -2.25f;
    s.Layer_Data(3, 7, 2) = 1e-5f;
    s.Data_Layer_Count = 3;
    s.Editor_State = 1;
    // With three data layers, label 3 has no layer to show and must stay as it is, even while
    // labels 0 to 2 turn to dashes.
    labels[3] = {"kept", 1};
    Status_Cell_Value_Text();
    EXPECT_EQ(labels[0], (Label{"---", 2}));
    EXPECT_EQ(labels[2], (Label{"---", 2}));
    EXPECT_EQ(labels[3], (Label{"kept", 1}));
    s.Cell_Cursor_Shown = -1;
    Status_Cell_Value_Text();
    EXPECT_EQ(labels[0], (Label{"-2.25", 1}));
    EXPECT_EQ(labels[1], (Label{" 1E-05", 1}));
    EXPECT_EQ(labels[2], (Label{" 0", 1}));

    s.Editor_State = 2;
    s.Data_Layer_Count = 2;
    s.Current_Zone = 4;
    Status_Cell_Value_Text();
    EXPECT_EQ(labels[1], (Label{" 42", 1}));

    labels.clear();
    s.Editor_State = -1;
    Status_Cell_Value_Text();
    EXPECT_TRUE(labels.empty());
}

TEST(ValueRange, ValidValuesAndMask) {
    reset_state();
    reset_hooks();
    auto& s = state();
    s.Model_Header.NCOL = 3;
    s.Model_Header.NROW = 1;
    s.HNOFLO = -999.99f;
    s.HDRY = -1e30f;
    s.CINACT = 1e30f;
    s.Layer_Data.redim({0, 3}, {0, 1}, {1, 1});
    s.Display_Array_1.redim({0, 3}, {0, 1});
    bool ibound = false;
    hooks().menu_checked = [&](const std::string&) { return ibound; };
    std::int16_t slice = 1, ignore = 1;
    float max = 0, min = 0;

    // Loads the three cells of the single row and refreshes max and min.
    auto range = [&](float a, float b, float c) {
        s.Layer_Data(1, 1, 1) = a;
        s.Layer_Data(2, 1, 1) = b;
        s.Layer_Data(3, 1, 1) = c;
        Get_Layer_Value_Range(slice, ignore, max, min);
    };
    s.Layer_Data(0, 0, 1) = 99; // row and column 0 are never looked at
    // The three values equal CINACT, HNOFLO and HDRY, so no cell counts and the start values come
    // back, with max below min.
    range(1e30f, -999.99f, -1e30f);
    EXPECT_EQ(max, -1e31f);
    EXPECT_EQ(min, 1e31f);
    // -5e30 lies beyond HDRY but does not equal it, so it still counts; the third cell is skipped.
    range(-5e30f, 7, 1e30f);
    EXPECT_EQ(max, 7.0f);
    EXPECT_EQ(min, -5e30f);

    s.Display_Array_1(1, 1) = 0;
    s.Display_Array_1(2, 1) = -1;
    range(-8, 3, 1e30f);
    EXPECT_EQ(min, -8.0f); // the mask needs the flow boundaries defined
    ibound = true;
    range(-8, 3, 1e30f);
    EXPECT_EQ(min, 3.0f); // code 0 left out, a negative code counts
    EXPECT_EQ(max, 3.0f);
    reset_hooks();
    reset_state();
}

TEST(ZoomWindow, ClipFollowsTheDisplayMode) {
    reset_state();
    reset_hooks();
    auto& s = state();
    int pressed = 0;
    // pressed is captured by reference, so assigning it switches the mode for the next call.
    hooks().toolbar_button_value = [&](int b) { return b == pressed ? 1 : 0; };
    s.View_X1 = 0;
    s.View_X2 = 50;
    s.View_Y1 = 500;
    s.View_Y2 = 100;
    pressed = 14;
    Update_Zoom_Window();
    EXPECT_EQ(s.Clip_Y1, 500.0f);
    EXPECT_EQ(s.Clip_Y2, 100.0f);
    pressed = 15;
    Update_Zoom_Window();
    EXPECT_EQ(s.Clip_Y1, 100.0f);
    EXPECT_EQ(s.Clip_Y2, 500.0f);
    // With neither button down the clip is left alone: View_Y1 is now 1, yet Clip_Y1 keeps the 100
    // from the previous call.
    pressed = 0;
    s.View_Y1 = 1;
    Update_Zoom_Window();
    EXPECT_EQ(s.Clip_Y1, 100.0f);
    reset_hooks();
    reset_state();
}

} // namespace
