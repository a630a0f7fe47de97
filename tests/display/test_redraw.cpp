// The worksheet redraw: layer order, the grid's progress display, markers and line angles.

#include "display_fixture.h"

#include "display/worksheet/redraw.h"

#include <algorithm>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Checks the order in which a worksheet redraw clears the canvas and calls its layers, and whether
// each part goes into the persistent picture or on the screen only. The fixture supplies a 30 by
// 10 grid, a model path and the shown layer 1, while the tests choose the editor state. steps()
// reduces the recorded calls to marks and clears, where p=1 stands for the persistent picture and
// p=0 for the screen. Other tests call the grid, marker, bore, angle and resize routines directly.
struct Redraw : DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        grid({10, 10, 10}, {5, 5});
        auto& s = state();
        s.Model_Path_Name = "/m/demo.qx1";
        s.Show_Mesh = -1;
        s.Current_Layer = 1;
    }
    // The marks and clears of the recorded calls, in order.
    std::vector<std::string> steps() const {
        std::vector<std::string> out;
        for (const auto& c : canvas.calls)
            if (c.rfind("mark ", 0) == 0 || c.rfind("clear", 0) == 0) out.push_back(c);
        return out;
    }
};

// The order is part of what is tested, since later layers paint over earlier ones. It does not
// follow the package numbers: 21 comes before 11, and 85 before 54.
const std::vector<std::string> kGridLayers = {
    "mark Draw_Mesh_Lines",
    "mark Draw_Inactive_Cells",
    "mark Draw_Fixed_Head_Cells",
    "mark Draw_Fixed_Temperature_Cells",
    "mark Draw_Fixed_Concentration_Cells",
    "mark Draw_Package_Layer 12",
    "mark Draw_Package_Layer 21",
    "mark Draw_Package_Layer 11",
    "mark Draw_Package_Layer 14",
    "mark Draw_Package_Layer 25",
    "mark Draw_Barrier_Layer",
    "mark Draw_Package_Layer 85",
    "mark Draw_Package_Layer 54",
    "mark Draw_Package_Layer 76",
};

TEST_F(Redraw, CellEditingDrawsTheLayersInTheirOrder) {
    state().Editor_State = 1;
    Redraw_Worksheet(-1);
    // The base map and the contours are called before the persistent picture is cleared for the
    // grid; the DXF map, the cursor and the zones follow the grid.
    std::vector<std::string> expected = {"clear p=0", "mark Show_Base_Map", "mark Draw_Contours",
                                         "clear p=1"};
    expected.insert(expected.end(), kGridLayers.begin(), kGridLayers.end());
    expected.insert(expected.end(), {"mark Draw_DXF_Map", "mark Move_Cell_Cursor", "mark Draw_Zones"});
    EXPECT_EQ(steps(), expected);
    // The grid went into the persistent picture.
    for (const auto& l : canvas.only("line"))
        EXPECT_NE(l.find("p=1"), std::string::npos) << l;
    EXPECT_EQ(busy_pointers().back(), 0);
}

TEST_F(Redraw, WithContoursShownTheGridKeepsThem) {
    state().Editor_State = 1;
    state().Contour_Display = -1;
    Redraw_Worksheet(0);
    const auto s = steps();
    // The contours clear the picture before they draw; nothing after them clears it again.
    EXPECT_EQ(std::count(s.begin(), s.end(), "clear p=1"), 1);
    const auto at = std::find(s.begin(), s.end(), "mark Draw_Contours");
    ASSERT_NE(at, s.end());
    // Both iterators are checked before the entry after the mark is read.
    ASSERT_NE(at + 1, s.end());
    EXPECT_EQ(*(at + 1), "clear p=1");
}

TEST_F(Redraw, MeshEditingDrawsOverlaysFirstAndTheGridOnTheScreenOnly) {
    state().Editor_State = 0;
    state().Show_Bores = -1;
    Redraw_Worksheet(-1);
    // The maps come before the mesh lines here, the reverse of cell editing for the DXF map. Only
    // the screen is cleared after them, so the persistent picture keeps the maps.
    const std::vector<std::string> expected = {
        "clear p=0",      "clear p=1", "mark Show_Base_Map",   "mark Draw_DXF_Map",
        "clear p=0",      "clear p=0", "mark Draw_Mesh_Lines", "mark Move_Cell_Cursor",
        "mark Draw_Zones"};
    EXPECT_EQ(steps(), expected);
    for (const auto& l : canvas.only("line"))
        EXPECT_NE(l.find("p=0"), std::string::npos) << l;
    // The grid switches the canvas to screen only while it draws; without the switch back, later
    // drawing would miss the persistent picture.
    EXPECT_TRUE(canvas.settings.persistent); // restored
}

TEST_F(Redraw, ResetViewTakesTheFullExtentOfTheViewShown) {
    auto& s = state();
    s.Editor_State = 1;
    Redraw_Worksheet(-1);
    // In the local view the extent is the sum of the cell sizes: three columns of 10 and two rows
    // of 5.
    EXPECT_EQ(s.View_X2, 30);
    EXPECT_EQ(s.View_Y2, 10);
    s.Model_Header.Sheet_X1 = 100;
    s.Model_Header.Sheet_Y1 = 50;
    s.Model_Header.Sheet_X2 = 400;
    s.Model_Header.Sheet_Y2 = 250;
    // The request flag is set by hand to show that the redraw clears it.
    s.Redraw_Mode = -1;
    view_button = 15;
    Redraw_Worksheet(-1);
    EXPECT_EQ(s.View_X1, 100);
    EXPECT_EQ(s.View_Y1, 250); // the upper edge
    EXPECT_EQ(s.View_X2, 400);
    EXPECT_EQ(s.View_Y2, 50);
    // Y1 is the larger value in the world view, so the height is 250 - 50 and stays positive.
    EXPECT_EQ(s.View_Width, 300);
    EXPECT_EQ(s.View_Height, 200);
    EXPECT_EQ(s.Redraw_Mode, 0);
}

TEST_F(Redraw, TheGridShowsItsProgressAndRestoresTheStatusLine) {
    state().Editor_State = 1;
    Draw_Model_Grid(1, -1, -1);
    std::vector<int> values, maxima;
    for (const auto& c : ui.calls)
        if (c.kind == "progress") {
            values.push_back(c.value);
            maxima.push_back(c.maximum);
        }
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    // The peak is looked for rather than the last value, because the display ends with -1 to hide
    // itself.
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), 15);
    EXPECT_EQ(values.back(), -1); // hidden at the end, range back to 100
    EXPECT_EQ(maxima.front(), 15);
    EXPECT_EQ(maxima.back(), 100);
    const auto first = std::find(status.begin(), status.end(), "text 0 4 Drawing model grid; Please Wait");
    ASSERT_NE(first, status.end());
    EXPECT_EQ(status.back(), "visible 0 4 0");
    EXPECT_EQ(busy_pointers().front(), 11);
    EXPECT_EQ(busy_pointers().back(), 0);

    // Progress of the first drawing would otherwise raise the peak found for mesh editing, which
    // has only 3 steps.
    ui.calls.clear();
    state().Editor_State = 0;
    Draw_Model_Grid(1, -1, -1);
    int top = 0;
    for (const auto& c : ui.calls)
        if (c.kind == "progress") top = std::max(top, c.value);
    EXPECT_EQ(top, 3);
}

TEST_F(Redraw, NoGridWithoutAModelOrWhileMinimized) {
    state().Editor_State = 1;
    window_state = 1;
    Draw_Model_Grid(1, -1, -1);
    EXPECT_TRUE(canvas.calls.empty());
    // The early return has to come before the busy pointer is set, or nothing would reset it.
    EXPECT_TRUE(busy_pointers().empty());
    EXPECT_TRUE(pointers.empty());
    // With the window back to normal, the empty model path alone must stop the drawing.
    window_state = 0;
    state().Model_Path_Name.clear();
    Draw_Model_Grid(1, -1, -1);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(Redraw, PointMarkersLieInsideTheClipRectangleOnTheirLayer) {
    auto& s = state();
    local_view(30, 10);
    s.Editor_State = 1;
    // On the left or top edge: no marker; on the right or bottom edge: a marker.
    Draw_Point_Marker(0, -5, 1, 1, 255, 0, 0);
    Draw_Point_Marker(10, 0, 1, 1, 255, 0, 0);
    EXPECT_TRUE(canvas.calls.empty());
    // Model y runs upwards and canvas y downwards, so -10 becomes 10. The point is the lower right
    // corner of the clip rectangle, and the cross reaches from 7 beyond the centre to 8 before it:
    // 37 to 22 around x 30.
    Draw_Point_Marker(30, -10, 1, 1, 255, 0, 0);
    EXPECT_EQ(canvas.only("circle"), std::vector<std::string>{"circle 30 10 4 f=1 c=255 m=13 p=1"});
    EXPECT_EQ(canvas.only("line"), (std::vector<std::string>{"line 30 17 30 2 c=255 m=13 p=1",
                                                             "line 37 10 22 10 c=255 m=13 p=1"}));
    // Another layer: nothing.
    canvas.calls.clear();
    // The point itself is inside the view; the third and fourth arguments, 1 and 2, no longer
    // agree.
    Draw_Point_Marker(5, -5, 1, 2, 255, 0, 0);
    EXPECT_TRUE(canvas.calls.empty());
    // Transient: on the screen only, the mode restored.
    Draw_Point_Marker(5, -5, 1, 1, 255, 0, -1);
    EXPECT_EQ(canvas.only("circle"), std::vector<std::string>{"circle 5 5 4 f=1 c=255 m=13 p=0"});
    EXPECT_TRUE(canvas.settings.persistent);
}

TEST_F(Redraw, BoresOfTheShownLayerAreMarked) {
    auto& s = state();
    local_view(30, 10);
    s.Show_Bores = -1;
    s.Color_Bores = 0xFF;
    // Only the first bore qualifies: the second lies on layer 2, and the third is on layer 1 but
    // has its flag at 0.
    s.Observation_Bores(1) = core::Bore_Record{FixedText<8>("B1"), -1, 5, -5, 1, 0, 0};
    s.Observation_Bores(2) = core::Bore_Record{FixedText<8>("B2"), -1, 15, -5, 2, 0, 0};
    s.Observation_Bores(3) = core::Bore_Record{FixedText<8>("B3"), 0, 25, -5, 1, 0, 0};
    Draw_Bores(0);
    EXPECT_EQ(canvas.only("circle"), std::vector<std::string>{"circle 5 5 4 f=1 c=255 m=13 p=0"});
    s.Show_Bores = 0;
    canvas.calls.clear();
    Draw_Bores(-1);
    EXPECT_TRUE(canvas.calls.empty());
}

TEST_F(Redraw, LineAnglesAreHeldBetweenMinusAndPlusNinety) {
    struct Case {
        float dx, dy, deg;
    };
    // Directions pointing left are held at the nearer vertical: (-1, 1) would be 135 degrees and
    // gives 90, (-1, -1) gives -90. A line without length also gives -90.
    const Case cases[] = {{1, 1, 45}, {-1, 1, 90},  {-1, -1, -90}, {1, -1.7320508f, -60},
                          {0, 1, 90}, {0, -1, -90}, {0, 0, -90},   {1, 0, 0}};
    for (const Case& c : cases) {
        float deg = 0, rad = 0;
        Get_Line_Angle(10, 20, 10 + c.dx, 20 + c.dy, deg, rad);
        // Truncation alone can take off almost 0.01 degrees, so the tolerance lies just above
        // that.
        EXPECT_NEAR(deg, c.deg, 0.011) << c.dx << "," << c.dy;
        // The radians are computed from the truncated degrees, so the two results agree with each
        // other.
        EXPECT_NEAR(rad, deg / 180 * 3.14159265f, 1e-6);
    }
    // Truncated to hundredths of a degree.
    float deg = 0, rad = 0;
    Get_Line_Angle(0, 0, 1, 0.5f, deg, rad);
    // The exact angle is about 26.565 degrees; rounding would give 26.57.
    EXPECT_FLOAT_EQ(deg, 26.56f);
}

TEST_F(Redraw, AfterAResizeTheCursorIsRedrawnWhenSetValueIsDown) {
    auto& s = state();
    s.Editor_State = 1;
    set_value_button = 1;
    CSForm1_Event10();
    EXPECT_EQ(s.Resize_Pending, -1);
    // Only the screen is cleared and redrawn at this point. The persistent picture is left alone,
    // and Resize_Pending stays set after the event.
    EXPECT_EQ(steps(), (std::vector<std::string>{"clear p=0", "mark Draw_Zones", "mark Draw_Cell_Cursor"}));
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
}

} // namespace
} // namespace qx::test
