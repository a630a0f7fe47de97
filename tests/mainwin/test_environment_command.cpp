// Options > Environment: the beep while a layer is typed, and the redraw by editor state and the
// dialog's outcome, recorded on a recording worksheet.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "display/contours/qt/environment_options.h"
#include "mainwin/environment_command.h"
#include "platform/recording_canvas.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace qx;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::TempDir;

// Drives the environment options command through the main window and checks its effects on a
// recording canvas instead of a real worksheet. SetUp builds a small one-layer model and hooks the
// canvas in, so redraws end up as strings in canvas.calls. A test sets the editor state, arms the
// modal handler with answer, clicks the command, and then reads the filtered recording through
// steps. The handler must be armed before the click, because the dialog is answered while the
// click is still being processed.
struct EnvironmentCommand : MainWindowTest {
    TempDir dir;
    RecordingCanvas canvas{800, 600};
    int dialogs = 0;

    void SetUp() override {
        MainWindowTest::SetUp();
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        auto& s = state();
        test::four_by_two_grid();
        s.Model_Header.Sheet_X2 = 400;
        s.Model_Header.Sheet_Y2 = 100;
        s.Current_Layer = 1;
        s.Data_Layer_Count = 1;
        s.Edit_Values_Per_Cell = 1;
        // Only columns 1 to 4 and rows 1 to 2 are filled, and each cell holds its column number,
        // so (3, 1) and (3, 2) are both 3.
        s.Layer_Data.redim({0, 4}, {0, 2}, {1, 1});
        for (int c = 1; c <= 4; ++c)
            s.Layer_Data(c, 1, 1) = s.Layer_Data(c, 2, 1) = float(c);
        w().resize(900, 700);
        w().show();
        hooks().model_worksheet = [this]() -> Canvas& { return canvas; };
        // The zone painter's question for the worksheet marks where it ran (then it draws nothing).
        hooks().worksheet_loaded = [this] {
            canvas.mark("Draw_Zones");
            return false;
        };
    }
    // The dialog answered by `button`, after "Xo=" was set to `xo`.
    void answer(const char* button, const char* xo) {
        // The text is entered before the button is clicked, so Cancel is tested with an edited
        // field too. The pointers are captured by value and must outlive this call; the callers
        // pass string literals.
        set_modal_handler([this, button, xo](QDialog& d) {
            ++dialogs;
            d.findChild<QLineEdit*>("ValueEdit_0")->setText(xo);
            d.findChild<QPushButton*>(button)->click();
            return d.result();
        });
    }
    // The clears, zones and cursor of the redraw, and whether the zoom window was reset.
    std::vector<std::string> steps() {
        std::vector<std::string> v;
        // Other drawing calls are dropped and adjacent repeats merged, so two clears in a row with
        // the same text count as one step, while a step that returns after a different one is
        // kept.
        for (const auto& c : canvas.calls)
            if (c.rfind("clear", 0) == 0 || c == "mark Draw_Zones" || c == "mark Draw_Cell_Cursor")
                if (v.empty() || v.back() != c) v.push_back(c);
        return v;
    }
};

TEST_F(EnvironmentCommand, RedrawByEditorStateAndOutcome) {
    struct Case {
        std::int16_t editor;
        const char* button;
        const char* xo;
        bool view_reset;
        std::vector<std::string> first_steps; // the start of the recorded steps
    };
    // In editor state 1, OK resets the view for "5" but not for "0", while in state 0 OK resets it
    // even for "0". An empty step list leaves the start of the redraw unchecked.
    const Case cases[] = {
        {0, "Cancel", "5", false, {"clear p=0"}},
        {0, "OK", "0", true, {"clear p=1"}},
        {1, "Cancel", "5", false, {"clear p=0", "mark Draw_Zones"}},
        {1, "OK", "0", false, {}},
        {1, "OK", "5", true, {}},
    };
    for (const Case& c : cases) {
        auto& s = state();
        s.Editor_State = c.editor;
        s.Grid_Left = 0;
        w().set_button_value(14, 1);
        // A non-zero start makes a reset visible, since the check below takes View_X1 == 0 as the
        // sign of one.
        s.View_X1 = 10;
        s.View_X2 = s.View_Width = 20;
        s.Cell_Cursor_Shown = 0;
        canvas.calls.clear();
        answer(c.button, c.xo);
        w().click("options_environment");
        const auto got = steps();
        // This has to be an ASSERT, as the next check builds a range of that many steps from the
        // start of got.
        ASSERT_GE(got.size(), c.first_steps.size()) << c.editor << c.button;
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + long(c.first_steps.size())),
                  c.first_steps)
            << c.editor << c.button << c.xo;
        EXPECT_EQ(s.View_X1 == 0, c.view_reset) << c.editor << c.button << c.xo;
        if (c.editor == 1 && std::string(c.button) == "OK") {
            EXPECT_EQ(got.back(), "mark Draw_Zones");
        }
    }
}

TEST_F(EnvironmentCommand, TheCursorIsDrawnWhenSetValueIsDownAndCellByCellUp) {
    auto& s = state();
    s.Editor_State = 1;
    for (int cbc : {1, 0}) {
        w().set_button_value(4, 1);
        w().set_button_value(9, cbc);
        s.Cell_Cursor_Shown = 0;
        canvas.calls.clear();
        answer("Cancel", "0");
        w().click("options_environment");
        const auto got = steps();
        // Comparing two booleans checks both directions: the cursor must come last when button 9
        // is up, and must not when it is down.
        EXPECT_EQ(!got.empty() && got.back() == "mark Draw_Cell_Cursor", cbc == 0) << cbc;
        EXPECT_EQ(s.Cell_Cursor_Shown, cbc == 0 ? -1 : 0) << cbc;
    }
    // While a layer number is typed only a beep.
    s.Layer_Text_Changed = -1;
    // The handler from the last answer is still armed, so a dialog opened by this click would
    // raise the count.
    const int before = dialogs;
    w().click("options_environment");
    EXPECT_EQ(dialogs, before);
    EXPECT_EQ(ui_.beeps(), 1);
}

} // namespace
