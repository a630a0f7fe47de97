/*
 * Checks the small entry dialogs for cell size, a single value, trace levels, a digitized value
 * and a range of stress periods. Most tests hand show() the actions to carry out and then call the
 * Show_ function that opens the dialog; a few dialogs are built and loaded directly. The common
 * rule is that a refused text gives a message, changes nothing stored and leaves the dialog open
 * for a correction. The core state is global, so what a dialog stores is read from there.
 */
#include "structure/structure_fixture.h"

#include "structure/qt/digitize_dialogs.h"
#include "structure/qt/small_dialogs.h"
#include "structure/qt/trace_dialogs.h"
#include "structure/qt/transient_data.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;

// Fixture with equal cells of 100 x 50 and refinement 1 everywhere, so that any change made by a
// dialog stands out.
struct SmallDialogs : StructureFixture {
    // A 3 x 2 x 2 grid in mesh-size editing with the cursor on cell (2, 1) of layer 2.
    void SetUp() override {
        StructureFixture::SetUp();
        auto& s = core::state();
        s.Model_Header.NCOL = 3;
        s.Model_Header.NROW = 2;
        s.Model_Header.NLAY = 2;
        s.Dimension_Geometry(3, 2);
        for (int i = 1; i <= 3; ++i)
            s.DELR(i) = 100;
        for (int j = 1; j <= 2; ++j)
            s.DELC(j) = 50;
        // The refinement arrays are not sized by the grid header, so they get their bounds here
        // before they are filled.
        s.Refine_Col.redim({0, 3});
        s.Refine_Row.redim({0, 2});
        s.Refine_Lay.redim({0, 2});
        for (int i = 1; i <= 3; ++i)
            s.Refine_Col(i) = 1;
        for (int i = 1; i <= 2; ++i)
            s.Refine_Row(i) = s.Refine_Lay(i) = 1;
        s.Current_Column = 2;
        s.Current_Row = 1;
        s.Current_Layer = 2;
    }
    // Only installs the handler; the dialog opens when the test calls its Show_ function
    // afterwards. act is captured by copy because the handler is used after this function has
    // returned. D must be the type that is really opened, since the cast is unchecked.
    template <class D> void show(const std::function<void(D&)>& act) {
        set_modal_handler([act](QDialog& d) {
            // The dialog is made visible because the tests look at its focus and visibility and
            // send it keys.
            d.show();
            act(static_cast<D&>(d));
            d.hide();
            return d.result();
        });
    }
};

TEST_F(SmallDialogs, CellSizeChecksItsFiveBoxesBeforeStoring) {
    // Five texts in box order (width, height, then column, row and layer refinement), with the
    // message expected and the index of the box it belongs to. In the first row both 0 and x are
    // bad and box 0 is named: the first bad box decides.
    const struct {
        std::array<std::string, 5> texts;
        const char* message;
        int box;
    } refused[] = {
        {{"0", "x", "1", "1", "1"}, "Please enter a positive value!", 0},
        {{"-2", "50", "1", "1", "1"}, "Please enter a positive value!", 0},
        {{"abc", "50", "1", "1", "1"}, "Please enter a positive value!", 0},
        {{"1e39", "50", "1", "1", "1"}, "Please enter a positive value!", 0},
        {{"10", "0", "1", "1", "1"}, "Please enter a positive value!", 1},
        {{"10", "5", "0.4", "1", "1"}, "Valid range is 1 to 10", 2},
        {{"10", "5", "1", "11", "1"}, "Valid range is 1 to 10", 3},
        {{"10", "5", "1", "1", "40000"}, "Valid range is 1 to 10", 4},
        // A decimal comma would be read as the whole number before it.
        {{"10", "5,5", "1", "1", "1"},
         "Row size: \"5,5\" is not a number; use a point as the decimal sign and no thousands separator.",
         1},
        {{"10", "5", "1", "1", "2,5"},
         "Layer refinement: \"2,5\" is not a number; use a point as the decimal sign and no thousands "
         "separator.",
         4},
    };
    for (const auto& c : refused) {
        // A returned value is a refusal; an empty one means that the texts were stored.
        const auto r = GridSize_Store(c.texts);
        ASSERT_TRUE(r) << c.message;
        EXPECT_EQ(r->text, c.message);
        EXPECT_EQ(r->box, c.box);
    }
    auto& s = core::state();
    // Several refused rows had a good width of 10 in the first box. It is still 100, so the boxes
    // are all checked before the first one is stored.
    EXPECT_EQ(s.DELR(2), 100.0f);
    EXPECT_EQ(s.Refine_Col(2), 1);

    ASSERT_FALSE(GridSize_Store({"250", "75", "10.5", "1.5", "3"}));
    EXPECT_EQ(s.DELR(2), 250.0f);
    EXPECT_EQ(s.DELC(1), 75.0f);
    // Refinements are rounded to whole numbers, halves to the even one: 10.5 gives 10 and 1.5
    // gives 2. The range is applied to the rounded number, which is why 10.5 passes and 0.4,
    // rounded to 0, was refused.
    EXPECT_EQ(s.Refine_Col(2), 10);
    EXPECT_EQ(s.Refine_Row(1), 2);
    EXPECT_EQ(s.Refine_Lay(2), 3);
    // The accepted size is also kept as the copied width and height.
    EXPECT_EQ(s.Copied_Column_Width, 250.0f);
    EXPECT_EQ(s.Copied_Row_Height, 75.0f);
    EXPECT_FLOAT_EQ(s.Column_Center_X(3), 100 + 250 + 50); // the coordinates follow
}

TEST_F(SmallDialogs, CellSizeWindowShowsTheCursorCellAndDisablesRefinementBeforeTheMesh) {
    // With these flags set the refinement group is disabled and the label reads Cross Section.
    core::Data_Status(2, 3) = 1;
    core::Data_Status(2, 4) = 1;
    core::Data_Status(2, 5) = 1;
    show<GridSize>([&](GridSize& g) {
        EXPECT_EQ(child<QLineEdit>(g, "Grid_size_0")->text(), " 100");
        EXPECT_EQ(child<QLineEdit>(g, "Grid_size_4")->text(), " 1");
        EXPECT_FALSE(child<QGroupBox>(g, "refinement")->isEnabled());
        EXPECT_EQ(child<QLabel>(g, "Label5")->text(), "Cross Section:");
        EXPECT_EQ(child<QLabel>(g, "Label")->text(),
                  "Number of Columns = 3\nNumber of Rows = 2\nCurrent Position (Column, Row) = (2, 1)");
        set_text(g, "Grid_size_0", "0");
        click(g, "OK");
        // After the refusal the dialog is still open, with the focus back on the box at fault.
        EXPECT_EQ(g.focusWidget(), child<QLineEdit>(g, "Grid_size_0"));
        set_text(g, "Grid_size_0", "20");
        click(g, "Help_button");
        click(g, "OK");
    });
    // The actions above run inside this call. The message list holds the one refusal, so the
    // corrected 20 passed without another.
    Show_GridSize(GridSize_Label());
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Please enter a positive value!"});
    EXPECT_EQ(ui.of_kind("message")[0].title, "Error");
    EXPECT_EQ(core::state().DELR(2), 20.0f);
    EXPECT_EQ(help, std::vector<int>{6});
}

TEST_F(SmallDialogs, EveryVisitOfTheCellSizeWindowTypesIntoTheWidth) {
    // The first visit ends with the focus on OK; typing on the next visit still reaches the width.
    for (const char* typed : {"30", "45"}) {
        show<GridSize>([&](GridSize& g) {
            // The typed digits must replace the shown width. If they were added to it, the stored
            // number would not equal the typed one.
            QWidget* f = g.focusWidget();
            ASSERT_EQ(f, child<QLineEdit>(g, "Grid_size_0"));
            QTest::keyClicks(f, typed);
            // Moves the focus off the width, so that the next visit has to bring it back.
            child<QPushButton>(g, "OK")->setFocus();
            click(g, "OK");
        });
        Show_GridSize(GridSize_Label());
        EXPECT_EQ(core::state().DELR(2), std::stof(typed));
    }
}

TEST_F(SmallDialogs, OneValueTakesANumberOfAtLeastZero) {
    auto& s = core::state();
    // A text without a number counts as 0 and so passes, and a unit behind the number is ignored.
    // -0 passes as well, since it is not less than 0.
    const struct {
        const char* text;
        bool ok;
        float value;
    } cases[] = {
        {"0", true, 0}, {"-0", true, 0},      {"abc", true, 0},
        {"", true, 0},  {"3.5 m", true, 3.5}, {"2.5E1", true, 25},
    };
    for (const auto& c : cases) {
        show<OneValue>([&](OneValue& d) {
            set_text(d, "Text1", c.text);
            click(d, "Command1_0");
        });
        EXPECT_TRUE(Show_OneValue("Layer Options", "Thickness [m]:", "1")) << c.text;
        EXPECT_EQ(s.OneValue_Value, c.value) << c.text;
    }
    EXPECT_TRUE(ui.messages().empty());

    // 1E400 and -1 are refused and the dialog stays; Cancel then applies nothing.
    show<OneValue>([&](OneValue& d) {
        EXPECT_EQ(d.windowTitle(), "Time Steps");
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "Time Steps:");
        EXPECT_EQ(child<QLineEdit>(d, "Text1")->text(), "1");
        // Three refusals in a row on the same open dialog; their messages are compared in this
        // order at the end.
        set_text(d, "Text1", "3,5");
        click(d, "Command1_0");
        set_text(d, "Text1", "1E400");
        click(d, "Command1_0");
        set_text(d, "Text1", "-1");
        click(d, "Command1_0");
        EXPECT_TRUE(d.isVisible());
        // Enter confirms nothing; Escape cancels.
        QTest::keyClick(child<QLineEdit>(d, "Text1"), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_FALSE(Show_OneValue("Time Steps", "Time Steps:", "1"));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Time Steps: \"3,5\" is not a number; use a point as "
                                                       "the decimal sign and no thousands separator.",
                                                       "Please enter a valid value", "Value must be >= 0"}));
    EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Critical);
    EXPECT_EQ(s.Dialog_OK, -1);
}

// The other typed boxes of the grid and dataset dialogs refuse a decimal comma naming the box, and
// keep what they held; a point (or a whole number) is taken.
TEST_F(SmallDialogs, OtherTypedBoxesRefuseADecimalComma) {
    auto& s = core::state();
    // Five periods, so the period numbers 1 and 3 typed below both exist.
    s.Model_Header.NPER = 5;
    s.Edit_Value_Label = "Z-Value:";
    // The digitized value goes to element 1, which is where the row for Z-Value reads it back.
    s.Digitize_Index = 1;
    s.Digitize_Z.redim({0, 10000});
    // Each row names a box, a text with a comma and one with a point, how to enter a text in that
    // dialog, and where the stored number is read. The loop below can then treat three different
    // dialogs alike.
    const struct {
        const char *caption, *comma, *point;
        std::function<void(const std::string&)> enter;
        std::function<float()> value;
        float taken;
    } rows[] = {
        {"Minimum", "50,5", "50.5",
         [&](const std::string& typed) {
             Trace_Level level;
             level.load();
             set_text(level, "Trace_Level_Value_0", typed.c_str());
             // The other bound is above 50.5, so the two are not swapped and the minimum is the
             // number typed.
             set_text(level, "Trace_Level_Value_1", "60");
             click(level, "OK");
         },
         [&] { return s.Trace_Level_Min; }, 50.5f},
        {"Z-Value", "50,5", "50.5",
         [&](const std::string& typed) {
             show<QDialog>([&](QDialog& d) {
                 set_text(d, "ValueEdit", typed.c_str());
                 click(d, "OK");
                 // A refused value leaves the dialog open without a result, so it is closed by
                 // Cancel.
                 if (d.result() != QDialog::Accepted) click(d, "Cancel");
             });
             Show_Digitize_Value();
         },
         [&] { return s.Digitize_Z(1); }, 50.5f},
        {"To Stress Period", "3,5", "3",
         [&](const std::string& typed) {
             CopyTransientData d;
             d.load();
             d.show();
             set_text(d, "ValueEdit_0", "1");
             set_text(d, "ValueEdit_1", typed.c_str());
             click(d, "OK");
         },
         [&] { return static_cast<float>(copy_periods().Copy_To_Period); }, 3.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        // Read before the refused entry, since the three targets start from different values.
        const float before = r.value();
        ui.calls.clear();
        r.enter(r.comma);
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{
                      std::string(r.caption) + ": \"" + r.comma +
                      "\" is not a number; use a point as the decimal sign and no thousands separator."});
        EXPECT_EQ(r.value(), before);
        ui.calls.clear();
        r.enter(r.point);
        // The streamed text is evaluated only if the check fails, and then the list has a first
        // message.
        EXPECT_TRUE(ui.messages().empty()) << ui.messages().front();
        EXPECT_EQ(r.value(), r.taken);
    }
}

} // namespace
