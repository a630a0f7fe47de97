// Finding and deleting digitized points on the worksheet.

#include "display_fixture.h"

#include "common/digitized_points.h"
#include "display/worksheet/digitized_points.h"

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Points are added with a layer and a world position, then searched or deleted by one-based index.
// Layer 1 is current and the clip bounds contain the points used, so layer and distance decide a
// search.
struct DigitizedPointMarks : DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        grid({10}, {10}, 0, 0);
        view_button = 15;
        auto& s = state();
        s.View_Scale = 0.5f; // 4 pixels are 2 units
        s.Current_Layer = 1;
        s.Clip_X1 = -100;
        s.Clip_Y1 = -100;
        s.Clip_X2 = s.Clip_Y2 = 100;
    }
};

TEST_F(DigitizedPointMarks, FindingTakesTheFirstPointCloserThanFourPixels) {
    add_digitized_point(2, 10, 10); // another layer
    add_digitized_point(1, 10, 12); // exactly 4 pixels away
    // About 1.41 units away, under the limit of 2, so index 3 wins although the later point is
    // nearer.
    add_digitized_point(1, 11, 11);
    add_digitized_point(1, 10.5f, 10);
    std::int16_t found = 7, index = 7;
    Find_Digitized_Point(10, 10, found, index);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(index, 3);
    // A miss must overwrite both outputs, which still hold -1 and 3 from the hit.
    Find_Digitized_Point(50, 50, found, index);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(index, 0);
}

TEST_F(DigitizedPointMarks, DeletingMovesTheLastPointIntoTheSlotAndPaintsTheMarkerOver) {
    auto& s = state();
    canvas.settings.back_color = 0xFFFFFF;
    add_digitized_point(1, 1, 1, 5);
    add_digitized_point(1, 2, 2, 6);
    add_digitized_point(3, 3, 3, 7);
    Delete_Digitized_Point(1);
    EXPECT_EQ(s.Digitize_Count, 2);
    // Slot 1 now holds the former third point, layer included, so an index does not keep its point
    // across a deletion.
    EXPECT_EQ(s.Digitize_X(1), 3);
    EXPECT_EQ(s.Digitize_Layer(1), 3);
    EXPECT_EQ(canvas.only("circle"), std::vector<std::string>{"circle 1 1 2 f=1 c=16777215 m=13 p=1"});
    EXPECT_EQ(canvas.calls.back(), "refresh");
    Delete_Digitized_Point(2); // the last: only the count goes down
    EXPECT_EQ(s.Digitize_Count, 1);
    EXPECT_EQ(s.Digitize_X(1), 3);
    EXPECT_EQ(error_of([] { Delete_Digitized_Point(5); }), 9);
}

} // namespace
} // namespace qx::test
