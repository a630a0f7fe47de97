// The status line: the worksheet's fit and scale, the fields' layout and the time field.

#include "display_fixture.h"

#include "core/modelfile/status_table.h"
#include "display/worksheet/status_bar.h"

#include <algorithm>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Checks the layout of the status line and the fit of the worksheet by calling Update_Status_Bar
// and Show_Cell_Values on a prepared state. The fixture records what they do: status gets entries
// such as "place 0 1 169 104" or "visible 2 0 0", worksheet_rects gets the worksheet's places, and
// the canvas keeps the scale set on it. The logs grow with each call, so a test looks at the
// latest entry or clears the log first. SetUp names a model because without one Update_Status_Bar
// hides the worksheet and leaves View_Scale alone.
struct StatusBar : DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        state().Model_Path_Name = "/m/demo.qx1";
    }
    // The last match counts, since a later update appends its text after the earlier one. The
    // space that closes the head keeps field 1 from matching field 10, and "?" tells a field that
    // was never written from one set to an empty text.
    std::string text_of(int row, int index) const {
        const std::string head = "text " + std::to_string(row) + " " + std::to_string(index) + " ";
        std::string last = "?";
        for (const auto& s : status)
            if (s.rfind(head, 0) == 0) last = s.substr(head.size());
        return last;
    }
};

TEST_F(StatusBar, FieldsAreLaidOutFromTheirSamples) {
    Update_Status_Bar();
    // Widths: 7 pixels a character plus 6.
    const std::vector<std::string> places = [&] {
        std::vector<std::string> p;
        for (const auto& s : status)
            if (s.rfind("place", 0) == 0) p.push_back(s);
        return p;
    }();
    // Each entry holds row, index, left and width. Field 0 takes 22 characters, 22 * 7 + 6 = 160,
    // and the next field starts 3 pixels after it, at 6 + 160 + 3 = 169. Field 3 takes what is
    // left of its line, up to 369 + 421 = 790.
    EXPECT_EQ(places,
              (std::vector<std::string>{"place 0 0 6 160", "place 0 1 169 104", "place 0 2 276 90",
                                        "place 0 3 369 421", "place 0 4 6 181", "place 2 0 191 603"}));
    EXPECT_EQ(text_of(0, 0), "");
    EXPECT_EQ(text_of(0, 4), "");
    EXPECT_EQ(std::count(status.begin(), status.end(), "visible 2 0 0"), 1);
}

TEST_F(StatusBar, TimeFieldTexts) {
    auto& s = state();
    struct Case {
        int show, mode, nper, period;
        const char* text;
    };
    // A show value of 0 wins over mode and period. In mode 1 the period is added only when there
    // is more than one; mode 2 shows the period alone.
    const Case cases[] = {{0, 1, 3, 2, "Time independent"},
                          {-1, 1, 3, 2, "Steady state;  Period 2"},
                          {-1, 1, 1, 1, "Steady state"},
                          {-1, 2, 20, 12, "Period 12"}};
    for (const Case& c : cases) {
        s.Edit_Show_Period = static_cast<std::int16_t>(c.show);
        s.Simulation_Mode = static_cast<std::int16_t>(c.mode);
        s.Model_Header.NPER = static_cast<std::int16_t>(c.nper);
        s.Current_Period = static_cast<std::int16_t>(c.period);
        Update_Status_Bar();
        EXPECT_EQ(text_of(0, 2), c.text);
    }
}

TEST_F(StatusBar, TheWorksheetFitsTheViewBetweenToolbarAndStatusLine) {
    auto& s = state();
    // Client 800 x 600 pixels, toolbar 30 and status line 40: a drawing area of 800 x 530.
    local_view(400, 530);
    Update_Status_Bar();
    // View_Scale is view units per pixel, and the larger of the two ratios wins so that both sides
    // fit: 400 / 800 = 0.5 across, 530 / 530 = 1 down.
    EXPECT_FLOAT_EQ(s.View_Scale, 1); // the vertical side decides
    ASSERT_FALSE(worksheet_rects.empty());
    const auto& r = worksheet_rects.back();
    // The rectangle is in units of 15 to a pixel, while the canvas scale below stays in view
    // units.
    EXPECT_DOUBLE_EQ(r.Top, 30 * 15 + 1);
    EXPECT_DOUBLE_EQ(r.Left, 0);
    EXPECT_DOUBLE_EQ(r.Width, 400 * 15);
    EXPECT_DOUBLE_EQ(r.Height, 530 * 15);
    EXPECT_EQ(canvas.scale_left, 0);
    EXPECT_EQ(canvas.scale_width, 400);
    EXPECT_EQ(canvas.scale_height, 530);

    // Wider than the area: the horizontal side decides.
    local_view(1600, 530);
    Update_Status_Bar();
    // 1600 / 800 = 2 now exceeds 530 / 530 = 1.
    EXPECT_FLOAT_EQ(s.View_Scale, 2);
}

TEST_F(StatusBar, TheViewIsHeldToTenToOne) {
    auto& s = state();
    local_view(1, 100);
    Update_Status_Bar();
    // The short side is raised to a tenth of the long one, 100 / 10 = 10, and View_X2 moves with
    // it so that edge and width agree.
    EXPECT_EQ(s.View_Width, 10);
    EXPECT_EQ(s.View_X2, 10);

    view_button = 15;
    s.View_X1 = 0;
    s.View_X2 = s.View_Width = 100;
    s.View_Y1 = 50;
    s.View_Y2 = 49;
    s.View_Height = 1;
    Update_Status_Bar();
    EXPECT_EQ(s.View_Height, 10);
    EXPECT_EQ(s.View_Y1, 59); // the upper edge, y growing upward
    EXPECT_EQ(s.View_Y2, 49);
    EXPECT_EQ(canvas.scale_top, 59);
    EXPECT_EQ(canvas.scale_height, -10);
}

TEST_F(StatusBar, WorldViewExchangesTheVerticalEdgesWhenNeeded) {
    auto& s = state();
    view_button = 15;
    s.View_X1 = 0;
    s.View_X2 = s.View_Width = 100;
    s.View_Y1 = 0;
    s.View_Y2 = s.View_Height = 80;
    Update_Status_Bar();
    // This view needs its upper edge in View_Y1, so edges given as 0 and 80 are swapped.
    EXPECT_EQ(s.View_Y1, 80);
    EXPECT_EQ(s.View_Y2, 0);
}

TEST_F(StatusBar, MinimizedChangesNothingAndNoModelHidesTheWorksheet) {
    auto& s = state();
    local_view(400, 530);
    s.View_Scale = 7;
    window_state = 1;
    Update_Status_Bar();
    // 7 is a marker that no fit of this view would give, so finding it again proves that the scale
    // was not computed.
    EXPECT_EQ(s.View_Scale, 7);
    EXPECT_TRUE(status.empty());

    window_state = 0;
    s.Model_Path_Name.clear();
    Update_Status_Bar();
    // Exactly one entry: the minimized call before it did not touch the worksheet's visibility
    // either. The status texts are still written without a model.
    EXPECT_EQ(worksheet_visible, std::vector<bool>{false});
    EXPECT_EQ(s.View_Scale, 7);
    EXPECT_EQ(text_of(0, 2), "Time independent");
}

TEST_F(StatusBar, AnEmptyViewKeepsTheWorksheet) {
    auto& s = state();
    local_view(0, 0);
    s.View_Scale = 3;
    Update_Status_Bar();
    // 0 / 800 and 0 / 530 both give 0, which replaces the 3 set above.
    EXPECT_EQ(s.View_Scale, 0);
    ASSERT_FALSE(worksheet_rects.empty());
    EXPECT_LT(worksheet_rects.back().Width, 0); // size kept
}

TEST_F(StatusBar, ValueFieldsOfTheTwoEditors) {
    auto& s = state();
    s.Editor_State = 1;
    s.Data_Layer_Count = 3;
    Show_Cell_Values();
    // "+0.00000E+00" takes 90 pixels.
    EXPECT_EQ(status, (std::vector<std::string>{"place 1 0 6 90", "text 1 0 ", "visible 1 0 1",
                                                "place 1 1 99 90", "text 1 1 ", "visible 1 1 1",
                                                "place 1 2 192 90", "text 1 2 ", "visible 1 2 1"}));
    // Without clearing, the searches below could find entries of the previous call.
    status.clear();
    s.Editor_State = 0;
    Show_Cell_Values();
    EXPECT_NE(std::find(status.begin(), status.end(), "place 1 3 282 90"), status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), "visible 1 2 0"), status.end());
    status.clear();
    core::Data_Status(2, 4) = 2;
    Show_Cell_Values();
    EXPECT_NE(std::find(status.begin(), status.end(), "visible 1 3 1"), status.end());
}

} // namespace
} // namespace qx::test
