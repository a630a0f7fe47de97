/*
 * Checks what Set_Default_Settings writes into the shared state and what it passes to the
 * worksheet and layer box hooks. The fixture replaces both hooks with recorders, so a test seeds
 * state(), makes the call and compares fields and recorded calls. State and hooks are global,
 * hence the resets before and after a test.
 */
#include "core/display/default_settings.h"
#include "core/services/hooks.h"
#include "core/state/state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace qx::core;

class DefaultSettings : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        qx::reset_hooks();
        // The recorder captures this, so it must not be called once the fixture is gone; TearDown
        // resets the hooks.
        qx::hooks().set_worksheet_drawing = [this](int fs, int fc, int dm, int bc) {
            drawing.push_back({fs, fc, dm, bc});
        };
        qx::hooks().set_layer_box_text = [this](const std::string& t) { layer_box = t; };
    }
    void TearDown() override {
        reset_state();
        qx::reset_hooks();
    }
    std::vector<std::vector<int>> drawing;
    std::string layer_box;
};

TEST_F(DefaultSettings, GiveTheDefaultsAndTouchTheWorksheetAndLayerBox) {
    auto& s = state();
    // The seeds differ from the expected defaults, so a field that passes below must have been
    // written by the call.
    s.Editor_State = 2;
    s.Current_Layer = 4;
    s.Show_Contours = -1;
    s.Zone_Count = 7;
    s.Color_Bores = 12345; // not reset
    s.Show_Displayfullextent = -1;
    Set_Default_Settings();

    ASSERT_EQ(drawing.size(), 1u);
    EXPECT_EQ(drawing[0], (std::vector<int>{0, 16711680, 13, 16777215}));
    EXPECT_EQ(layer_box, "1");
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(s.Current_Layer, 1);
    EXPECT_EQ(s.Current_Period, 1);
    EXPECT_EQ(s.Show_Contours, 0);
    EXPECT_EQ(s.Show_Mesh, -1);
    EXPECT_EQ(s.Show_Zones, 0);
    EXPECT_EQ(s.Zone_Count, 0);
    EXPECT_EQ(s.Color_Mesh, 12632256);
    EXPECT_EQ(s.Color_FixedHead_Cell, 8388608);
    EXPECT_EQ(s.Color_Ghb_Cell, 16448);
    EXPECT_EQ(s.Color_Drain, 8454143);
    EXPECT_EQ(s.Color_Min_Trace, 16711680);
    EXPECT_EQ(s.Color_Bores, 12345);
    EXPECT_EQ(s.Show_Displayfullextent, -1);
    EXPECT_EQ(s.No_Modpath_Anyway, -1);
    EXPECT_EQ(s.Simulation_Mode, 1);
    EXPECT_EQ(s.Zone_Block_Size, 7820);
    EXPECT_EQ(s.Max_Observations, 10000);
    EXPECT_EQ(s.Curve_Plot_Observed, 0);
    EXPECT_EQ(s.Curve_AutoAdjustMinMax, -1);
    // The product is rounded, so the check allows a few units in the last place instead of exact
    // equality.
    EXPECT_FLOAT_EQ(s.Deg_To_Rad * 180, s.Pi_Value);

    ASSERT_EQ(s.DXF_Map_List.ubound(1), 8);
    EXPECT_EQ(s.DXF_Map_List(1).Color, 128 * 65536);
    // The sum is 12632256, the number also expected for Color_Mesh.
    EXPECT_EQ(s.DXF_Map_List(7).Color, 192 + 256 * 192 + 65536 * 192);
    EXPECT_EQ(s.DXF_Map_List(3).Factor, 1.0f);
    EXPECT_EQ(s.DXF_Map_List(0), Map_Overlay{});
}

TEST_F(DefaultSettings, PlotFileKeepsTheModelPathsCaseAndNeedsAModel) {
    auto& s = state();
    s.Plot_File_Name = "/old/plot.dxf";
    Set_Default_Settings();
    // With no model set, the earlier name survives.
    EXPECT_EQ(s.Plot_File_Name, "/old/plot.dxf");

    Set_Model_Paths("/Work/Basin.QX1");
    Set_Default_Settings();
    EXPECT_EQ(s.Plot_File_Name, "/Work/Basin.dxf");
    EXPECT_EQ(s.Plot_Format_Name, "DXF");
}

TEST_F(DefaultSettings, TwiceLeavesTheSameStateAsOnce) {
    Set_Model_Paths("/m/a.qx1");
    Set_Default_Settings();
    // This is a copy; a reference would follow the second call and make the comparison
    // meaningless.
    State once = state();
    Set_Default_Settings();
    EXPECT_EQ(state().DXF_Map_List.ubound(1), once.DXF_Map_List.ubound(1));
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(state().DXF_Map_List(i), once.DXF_Map_List(i));
    EXPECT_EQ(state().Plot_File_Name, once.Plot_File_Name);
    EXPECT_EQ(state().Color_Contours, once.Color_Contours);
}

} // namespace
