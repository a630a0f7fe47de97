// The polygon zone table's geometry: normalising, the inside test on edges and nodes, areas, the
// zone under a point, node snapping and the test of the next node of a zone being drawn.

#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace qx;
using namespace qx::core;

struct ZoneGeometry : ::testing::Test {
    // Declared before install_, which takes a reference to it: members are built in this order and
    // destroyed in reverse, so the Ui outlives its installation.
    ScriptedUi ui_;
    ScriptedUi::Install install_{ui_};
    void SetUp() override {
        reset_state();
        state().View_Scale = 1;
    }
    void TearDown() override { reset_state(); }
    // Appends a zone with the given nodes, normalised unless `open`.
    std::int16_t add(const std::vector<std::pair<float, float>>& nodes, bool open = false) {
        auto& s = state();
        const auto z = ++s.Zone_Count;
        auto& rec = s.Zone_Table(z);
        rec.Node_Count = static_cast<std::int16_t>(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            rec.Node_X(static_cast<int>(i) + 1) = nodes[i].first;
            rec.Node_Y(static_cast<int>(i) + 1) = nodes[i].second;
        }
        // The flag carries no zone number, so an open zone has to be the last one added. Its nodes
        // stay as given, without the box and the repeated end nodes that normalising adds.
        if (open)
            s.Zone_Digitizing = -1;
        else
            Normalize_Zone(z);
        return z;
    }
};

const std::vector<std::pair<float, float>> kSquare = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};

TEST_F(ZoneGeometry, NormalisingMakesTheLowestLeftNodeFirstAndKeepsTheDirection) {
    // Counter-clockwise from the top-right corner.
    const auto z = add({{200, 200}, {100, 200}, {100, 100}, {200, 100}});
    const auto& r = state().Zone_Table(z);
    const std::vector<std::pair<float, float>> want = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(r.Node_X(i), want[i - 1].first) << i;
        EXPECT_EQ(r.Node_Y(i), want[i - 1].second) << i;
    }
    // Node 0 repeats the last node and node 5 the first, so a loop over the sides can read a
    // neighbour at either end without wrapping its index. The node arrays therefore need one place
    // more than the node count at both ends.
    EXPECT_EQ(r.Node_X(0), 100.0f);
    EXPECT_EQ(r.Node_Y(0), 200.0f);
    EXPECT_EQ(r.Node_X(5), 100.0f);
    EXPECT_EQ(r.Node_Y(5), 100.0f);
    // Normalising writes the zone's box into the last four values: the lowest coordinates into 13
    // and 14, the highest into 15 and 16. Parameter values must keep to the first twelve.
    EXPECT_EQ(r.Values(13), 100.0f);
    EXPECT_EQ(r.Values(14), 100.0f);
    EXPECT_EQ(r.Values(15), 200.0f);
    EXPECT_EQ(r.Values(16), 200.0f);
}

TEST_F(ZoneGeometry, InsideTestOnEdgesAndNodes) {
    const auto z = add(kSquare);
    // The sides at x = 200 and y = 100 count as inside, those at x = 100 and y = 200 as outside.
    // For two equal squares side by side, a point in the middle of their common side thus belongs
    // to one of them and not to both.
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {150, 150, true},  {250, 150, false}, {100, 150, false}, {200, 150, true}, {150, 100, true},
        {150, 200, false}, {100, 100, false}, {200, 200, false}, {50, 100, false}, {150, 99, false},
    };
    for (const auto& c : cases) {
        auto& r = state().Zone_Table(z);
        EXPECT_EQ(Point_In_Zone({c.x, c.y}, r.Node_X, r.Node_Y, r.Node_Count), c.inside)
            << c.x << ", " << c.y;
        EXPECT_EQ(Zone_Of_Cell(c.x, c.y, z), c.inside) << c.x << ", " << c.y;
    }
    // A point at y = 0 on a node's level still terminates and classifies.
    const auto low = add({{-10, 0}, {10, -10}, {10, 10}});
    EXPECT_TRUE(Zone_Of_Cell(5, 0, low));
    EXPECT_FALSE(Zone_Of_Cell(-20, 0, low));
}

TEST_F(ZoneGeometry, AreaDoesNotDependOnTheDirection) {
    const auto a = add(kSquare);
    // The same square with its nodes in the other direction. A plain sum of cross products would
    // change its sign here, so the area has to be its absolute value.
    const auto b = add({{100, 200}, {200, 200}, {200, 100}, {100, 100}});
    EXPECT_EQ(Zone_Area(a), 10000.0f);
    EXPECT_EQ(Zone_Area(b), 10000.0f);
}

TEST_F(ZoneGeometry, CollinearOrientation) {
    // For a point on the line through both ends, -1 means before p0, 1 beyond p1 and 0 on the
    // segment, with the end p1 included. Off the line the sign gives the side.
    const ZonePoint p0{0, 0}, p1{10, 0};
    EXPECT_EQ(Ccw(p0, p1, {-5, 0}), -1);
    EXPECT_EQ(Ccw(p0, p1, {15, 0}), 1);
    EXPECT_EQ(Ccw(p0, p1, {5, 0}), 0);
    EXPECT_EQ(Ccw(p0, p1, {10, 0}), 0);
    EXPECT_EQ(Ccw(p0, p1, {5, 5}), 1);
    // Segments that share an end count as crossing. In the next case both ends of the second
    // segment lie beyond (10, 0) and give 1, so the gap from 10 to 11 keeps them apart.
    EXPECT_TRUE(Segments_Intersect({{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}));
    EXPECT_FALSE(Segments_Intersect({{0, 0}, {10, 0}}, {{11, 0}, {20, 0}}));
}

TEST_F(ZoneGeometry, TheLowestZoneIsFoundAndAnOpenZoneNever) {
    add(kSquare);
    add({{120, 120}, {180, 120}, {180, 180}});
    // The point (170, 130) lies in both zones and the lower number wins. A miss leaves the number
    // as it was, so callers must go by the return value.
    std::int16_t z = 7;
    EXPECT_TRUE(Zone_At_Point(170, 130, z));
    EXPECT_EQ(z, 1);
    EXPECT_FALSE(Zone_At_Point(500, 500, z));
    EXPECT_EQ(z, 1);
    // An open polygon around a far point is skipped.
    add({{400, 400}, {600, 400}, {600, 600}}, true);
    state().Zone_Table(3).Values(13) = 400; // even with a box that holds the point
    EXPECT_FALSE(Zone_At_Point(550, 450, z));
}

TEST_F(ZoneGeometry, NodeSearchTakesTheLowestZoneAndNodeNotTheNearest) {
    add({{0, 0}, {10, 0}, {10, 10}});
    add({{3, 0}, {13, 0}, {13, 10}});
    // Node 1 of zone 2 is about 0.7 away and node 1 of zone 1 about 2.5, yet zone 1 is taken
    // because the search stops at the first node within reach. On a hit the point is moved onto
    // that node; on a miss it keeps its place.
    float x = 2.5f, y = 0.5f;
    std::int16_t z = 0, n = 0;
    ASSERT_TRUE(Find_Zone_Node(x, y, z, n));
    EXPECT_EQ(z, 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    x = 50, y = 50;
    EXPECT_FALSE(Find_Zone_Node(x, y, z, n));
    EXPECT_EQ(x, 50.0f);
}

TEST_F(ZoneGeometry, FirstNodeOfAnOpenZoneClosesOnlyFromThreeNodes) {
    add({{0, 0}, {100, 0}}, true);
    float x = 1, y = 1;
    // Two nodes enclose no area, so closing here is refused with one beep.
    EXPECT_FALSE(Check_Node_Position(x, y)); // snapped onto node 1 of a two-node zone
    EXPECT_EQ(ui_.of_kind("beep").size(), 1u);
    auto& r = state().Zone_Table(1);
    r.Node_Count = 3;
    r.Node_X(3) = 100;
    r.Node_Y(3) = 100;
    // The call may move the point onto a node, so both coordinates are set again before the second
    // try.
    x = 1, y = 1;
    EXPECT_TRUE(Check_Node_Position(x, y));
    EXPECT_EQ(x, 0.0f);
}

TEST_F(ZoneGeometry, ClearingDropsAnOpenZone) {
    add(kSquare);
    add({{0, 0}, {5, 0}}, true);
    state().Zone_Table(1).Values(1) = 3;
    Clear_Zones();
    // Clearing covers finished and open zones alike, and the digitizing flag has to go too, or the
    // next zone would be taken for one still being drawn.
    EXPECT_EQ(state().Zone_Count, 0);
    EXPECT_FALSE(state().Zone_Digitizing);
    EXPECT_EQ(state().Zone_Table(1).Values(1), 0.0f);
    EXPECT_EQ(state().Zone_Table(1).Node_Count, 0);
}

} // namespace
