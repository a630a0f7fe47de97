// Map overlays: the line-map items, the map-point transform, the line-map and DXF drawing passes.

#include "display/maps/overlays.h"
#include "display/worksheet/layers.h"
#include "display_fixture.h"
#include "platform/numbers.h"

#include <cmath>

namespace qx::test {
namespace {

using core::state;

struct MapOverlays : DisplayFixture {
    TempDir dir;
    void SetUp() override {
        DisplayFixture::SetUp();
        auto& s = state();
        s.Model_Path_Name = (dir / "m.qx1").string();
        s.DXF_Map_List.redim({0, 8});
        core::Init_Color_Palette();
        s.Two_Pi = 2 * 3.14159265f;
        s.Deg_To_Rad = 3.14159265f / 180;
        grid({10, 10}, {10, 10});
        local_view(20, 20);
        s.Grid_Cos = 1;
        s.Grid_Sin = 0;
    }
    // Entry n shows the file holding `text`.
    void map(int n, const std::string& text, float factor = 1, std::int32_t color = 77) {
        const auto p = dir / ("map" + std::to_string(n));
        write_bytes(p, text);
        auto& m = state().DXF_Map_List(n);
        m.File = p.string();
        m.Factor = factor;
        m.Display = -1;
        m.Color = color;
    }
    std::vector<std::string> lines() const { return canvas.only("line"); }
    std::vector<std::string> status_texts() const {
        std::vector<std::string> v;
        for (const auto& s : status)
            if (s.rfind("text 0 4 ", 0) == 0) v.push_back(s.substr(9));
        return v;
    }
};

TEST(LineMapItems, ReadsNumbersSeparatedByCommasBlanksAndLineEnds) {
    struct Case {
        std::string text;
        std::vector<std::string> items; // "-" for an item without a number
    };
    const Case cases[] = {
        {"3\r\n0,0\r\n10,0\r\n", {"3", "0", "0", "10", "0"}},
        {"2\n1.5 , -2\n3e1,4", {"2", "1.5", "-2", "30", "4"}},
        {"12abc, abc,,7\n\n", {"12", "-", "-", "7"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        display::LineMapItems items(c.text);
        std::vector<std::string> got;
        std::optional<double> v;
        while (items.next(v))
            got.push_back(v ? short_text(*v) : "-");
        EXPECT_EQ(got, c.items) << c.text;
    }
}

TEST_F(MapOverlays, MapPointsAreScaledShiftedAndTurnedIntoTheLocalView) {
    auto& s = state();
    core::Map_Overlay m;
    m.Factor = 2;
    m.Shift_X = 100;
    float X = 0, Y = 0;
    view_button = 15;
    display::Map_Point(m, 1, 0, 10, 5, X, Y);
    EXPECT_EQ(X, 120);
    EXPECT_EQ(Y, 10);
    view_button = 14;
    s.Grid_Left = 1000;
    s.Grid_Top = 2000;
    m = core::Map_Overlay{};
    m.Factor = 1;
    display::Map_Point(m, 1, 0, 1010, 1990, X, Y);
    EXPECT_EQ(X, 10);
    EXPECT_EQ(Y, 10); // local y grows down from the grid's top edge
}

TEST_F(MapOverlays, LineMapBlocksByTheirCounts) {
    view_button = 15;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        int points;
    };
    const Case cases[] = {
        {"3\r\n0,0\r\n10,0\r\n10,10\r\n", {"line 0 0 10 0", "line 10 0 10 10"}, 0},
        {"4\n0,0\n10,0\n10,10\n0,0\n", {"line 0 0 10 0", "line 10 0 10 10", "line 10 10 0 0"}, 0},
        {"1\n5,6\n0\n-2\n2\n1,1\n2,2\n", {"line 1 1 2 2"}, 0},
        {"1\n5,6\n", {}, 1},
        // A count with a flag: the flag becomes the first x and the rest shifts by one place.
        {"2,0\n1,1\n2,2\n", {"line 0 1 1 2"}, 0},
        // A count without a number keeps the previous count.
        {"2\n0,0\n1,1\nabc\n2,2\n3,3\n", {"line 0 0 1 1", "line 2 2 3 3"}, 0},
        // A file that ends inside a block ends that block.
        {"3\n0,0\n1,1\n", {"line 0 0 1 1"}, 0},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        map(6, c.text);
        display::Draw_Line_Map();
        std::vector<std::string> got;
        for (const auto& l : lines())
            got.push_back(l.substr(0, l.find(" c=")));
        EXPECT_EQ(got, c.lines) << c.text;
        if (c.lines.empty()) {
            EXPECT_EQ(int(canvas.only("point").size()), c.points) << c.text;
        }
    }
}

TEST_F(MapOverlays, LineMapsShowTheirNumberAndSkipHiddenOnes) {
    map(6, "2\n0,0\n1,1\n");
    map(7, "2\n0,0\n1,1\n", 0); // factor 0: its text shows, nothing is drawn
    map(8, "2\n0,0\n1,1\n");
    state().DXF_Map_List(8).Display = 0;
    display::Draw_Line_Map();
    EXPECT_EQ(status_texts(), (std::vector<std::string>{"Drawing Line-Map # 1;  Press ESC to break",
                                                        "Drawing Line-Map # 2;  Press ESC to break"}));
    EXPECT_EQ(lines().size(), 1u);
    // The status fields come back and the pass leaves the worksheet's mode as it was.
    EXPECT_EQ(status.back(), "visible 0 4 0");
    EXPECT_TRUE(canvas.settings.persistent);
}

TEST_F(MapOverlays, EscapeEndsOnlyTheMapBeingRead) {
    // Map 2 is long enough to reach the Escape check; maps 3 to 5 and the line maps are drawn.
    std::string long_map;
    for (int i = 0; i < 400; ++i)
        long_map += "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
    map(1, "  0\nLINE\n 10\n1\n 20\n1\n 11\n2\n 21\n2\n  0\nEOF\n");
    map(2, long_map);
    for (int n = 3; n <= 5; ++n)
        map(n, "  0\nLINE\n 10\n" + std::to_string(n) + "\n 20\n0\n 11\n9\n 21\n9\n  0\nEOF\n");
    map(6, "2\n5,5\n6,6\n");
    view_button = 15;
    int polls = 0;
    hooks().Poll_Keyboard = [&] { return ++polls == 2 ? 27 : 0; }; // Escape at map 2's first check
    display::Draw_DXF_Map();
    const auto drawn = lines();
    ASSERT_GE(drawn.size(), 6u);
    EXPECT_LT(drawn.size(), 1u + 400u);
    EXPECT_EQ(drawn[drawn.size() - 4].substr(0, 11), "line 3 0 9 ");
    EXPECT_EQ(drawn.back().substr(0, 14), "line 5 5 6 6 c");
}

// A DXF map holding the cases of the reader.
const char* const kDxf =
    "  0\nSECTION\n  2\nENTITIES\n"
    // A point in colour 1 (red), then one without a colour keeps it.
    "  0\nPOINT\n  8\nWALLS\n 10\n1\n 20\n2\n 62\n1\n"
    "  0\nPOINT\n 10\n3\n 20\n4\n"
    // White is the entry's colour.
    "  0\nPOINT\n 10\n5\n 20\n6\n 62\n7\n"
    // A line without group 21 draws nothing; groups 30, 31 and a large elevation are passed over.
    "  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n"
    "  0\nLINE\n 10\n0\n 20\n0\n 30\n99999999\n 11\n4\n 21\n5\n 31\n0\n"
    // A polyline on a named layer: its vertices on that layer join into one chain.
    "  0\nPOLYLINE\n  8\nRIVER\n 66\n1\n  0\nVERTEX\n  8\nRIVER\n 10\n0\n 20\n0\n"
    "  0\nVERTEX\n  8\nRIVER\n 10\n10\n 20\n0\n  0\nVERTEX\n  8\nRIVER\n 10\n10\n 20\n10\n  0\nSEQEND\n"
    // A solid's corners 3 and 4 change places.
    "  0\nSOLID\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n 12\n0\n 22\n10\n 13\n10\n 23\n10\n"
    // Lower case entity names are passed over.
    "  0\nline\n 10\n0\n 20\n0\n 11\n7\n 21\n7\n"
    "  0\nARC\n 10\n5\n 20\n5\n 40\n2\n 50\n-90\n 51\n90\n"
    "  0\nENDSEC\n  0\neof\n"
    "  0\nLINE\n 10\n0\n 20\n0\n 11\n8\n 21\n8\n";

TEST_F(MapOverlays, DxfEntitiesColoursChainsAndSolids) {
    view_button = 15;
    map(1, kDxf, 1, 77);
    display::Draw_DXF_Map();
    const auto points = canvas.only("point");
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[0], "point 1 2 c=255 m=13 p=1");
    EXPECT_EQ(points[1], "point 3 4 c=255 m=13 p=1");
    EXPECT_EQ(points[2], "point 5 6 c=77 m=13 p=1");
    std::vector<std::string> got;
    for (const auto& l : lines())
        got.push_back(l.substr(0, l.find(" c=")));
    EXPECT_EQ(got, (std::vector<std::string>{"line 0 0 4 5", "line 0 0 10 0", "line 10 0 10 10"}));
    const auto polygons = canvas.only("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    const auto arcs = canvas.only("arc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].substr(0, 25), "arc 5 5 2 -1.570796 1.570");
}

TEST_F(MapOverlays, SolidOutlineRunsCornersOneTwoFourThree) {
    view_button = 15;
    auto& s = state();
    s.View_X1 = 0;
    s.View_Y1 = 10;
    s.View_Scale = 1;
    map(1, "  0\nSOLID\n 10\n0\n 20\n0\n 11\n10\n 21\n0\n 12\n0\n 22\n10\n 13\n10\n 23\n10\n  0\nEOF\n");
    display::Draw_DXF_Map();
    const auto polygons = canvas.only("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    // Corners (0,0) (10,0) (10,10) (0,10): a square, not a bow tie.
    EXPECT_EQ(polygons[0].substr(0, polygons[0].find(" c=")), "polygon 0,10 10,10 10,0 0,0");
}

TEST_F(MapOverlays, ASolidWhoseTurnedCornersAreNotNumbersIsNotDrawn) {
    // Corners scaled beyond the single range and turned with the grid are not numbers: that solid
    // is passed over, the solid of the next map is drawn.
    auto& s = state();
    s.Grid_Cos = std::cos(3.14159265f / 6);
    s.Grid_Sin = std::sin(3.14159265f / 6);
    const std::string solid =
        "  0\nSOLID\n 10\n1600\n 20\n1100\n 11\n1700\n 21\n1100\n 12\n1600\n 22\n1200\n 13\n1700\n 23\n"
        "1200\n  0\nEOF\n";
    map(1, solid, 3.4e38f);
    map(2, solid, 0.01f);
    display::Draw_DXF_Map();
    const auto polygons = canvas.only("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].find("-2147483648"), std::string::npos) << polygons[0];
}

TEST_F(MapOverlays, ArcsInTheLocalViewTurnWithTheGridAndWrap) {
    auto& s = state();
    map(1, "  0\nARC\n 10\n5\n 20\n-5\n 40\n2\n 50\n-90\n 51\n90\n  0\nEOF\n");
    display::Draw_DXF_Map();
    auto arcs = canvas.only("arc");
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(arcs[0].substr(0, 23), "arc 5 5 2 4.712389 1.57");
    // A grid turned 30 degrees: the angles less the grid's, brought into 0 to 2 pi.
    canvas.calls.clear();
    s.Grid_Rad = 3.14159265f / 6;
    s.Grid_Cos = std::cos(s.Grid_Rad);
    s.Grid_Sin = std::sin(s.Grid_Rad);
    display::Draw_DXF_Map();
    arcs = canvas.only("arc");
    ASSERT_EQ(arcs.size(), 1u);
    const float start = float(-3.14159265 / 2 - 3.14159265 / 6 + 2 * 3.14159265);
    const float end = float(3.14159265 / 2 - 3.14159265 / 6);
    EXPECT_NE(arcs[0].find(" " + short_text(start) + " "), std::string::npos) << arcs[0];
    EXPECT_NE(arcs[0].find(" " + short_text(end) + " "), std::string::npos) << arcs[0];
}

TEST_F(MapOverlays, TruncatedFileDrawsAnEntityWhoseGroupsWereSeen) {
    view_button = 15;
    map(1, "  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n");
    map(2, "  0\nLINE\n 10\n1\n 20\n2\n 11\n3\n");
    display::Draw_DXF_Map();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].substr(0, 12), "line 1 2 3 4");
}

TEST_F(MapOverlays, ColourNumberOutsideTheTableBeforeAnyValidOneDrawsBlack) {
    view_button = 15;
    map(1, "  0\nPOINT\n 10\n1\n 20\n1\n 62\n256\n  0\nEOF\n", 1, 77);
    display::Draw_DXF_Map();
    ASSERT_EQ(canvas.only("point").size(), 1u);
    EXPECT_EQ(canvas.only("point")[0], "point 1 1 c=0 m=13 p=1");
}

TEST_F(MapOverlays, DxfTextUsesTheEntryColourAndScalesItsHeight) {
    view_button = 15;
    state().Clip_X1 = -1000;
    state().Clip_Y1 = -1000;
    state().Clip_X2 = 1000;
    state().Clip_Y2 = 1000;
    map(1,
        "  0\nTEXT\n  1\nA\n 10\n0\n 20\n0\n 40\n2.5\n 41\n0.8\n 62\n1\n  0\nLINE\n 10\n0\n 20\n0\n 11\n1\n "
        "21\n1\n  0\nEOF\n",
        2, 77);
    display::Draw_DXF_Map();
    const auto drawn = lines();
    ASSERT_FALSE(drawn.empty());
    // The text's strokes in the entry's colour (the font is not loaded: no strokes), the line after it
    // in the colour of the text's group 62.
    EXPECT_NE(drawn.back().find("c=255"), std::string::npos) << drawn.back();
}

} // namespace
} // namespace qx::test
