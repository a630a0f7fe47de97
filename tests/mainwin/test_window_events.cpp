/*
 * Puts the main window through mouse presses, resizes, a timer tick, closing and the core's hooks,
 * and checks what each leaves behind: messages and beeps in ui_, flags in state(), stored settings
 * and the count in ended. Mouse, resize and timer handlers are called directly, so no test waits
 * for a real event or timeout.
 */
#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "main_window_fixture.h"
#include "platform/qt/modal.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

using qx::test::MainWindowTest;
using WindowEvents = MainWindowTest;
using qx::core::state;

TEST_F(WindowEvents, HotCornerNeedsShiftRightClickAndAModel) {
    struct Case {
        int button, shift;
        double x, y;
        bool reacts;
    };
    // Both limits are inclusive: 11800 and 7200 react, while 11799 or 7199 does not. The shift
    // value must be exactly 1, since 3 is refused although it contains the same bit.
    const Case cases[] = {
        {2, 1, 11800, 7200, true},  {2, 1, 20000, 9000, true},  {2, 1, 11799, 7200, false},
        {2, 1, 11800, 7199, false}, {2, 3, 11800, 7200, false}, {1, 1, 11800, 7200, false},
        {2, 0, 11800, 7200, false},
    };
    for (const Case& c : cases) {
        ui_.calls.clear();
        w().Form_MouseDown(c.button, c.shift, c.x, c.y);
        EXPECT_EQ(ui_.beeps(), c.reacts ? 1 : 0) << c.x << "," << c.y << " " << c.shift;
        if (c.reacts) {
            const auto m = ui_.of_kind("message");
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].text, "Create or Open a QX-model first.");
            EXPECT_EQ(m[0].title, "Message");
            EXPECT_EQ(m[0].icon, qx::MsgIcon::Exclamation);
        }
    }
    // With a model the corner opens the chemical module's options; they are kept.
    qx::test::TempDir dir;
    qx::core::Set_Model_Paths((dir / "a.qx1").string());
    std::vector<std::string> shown;
    // Answers each dialog in place of a user. The name is pushed first, so a size of 1 means the
    // first opening, which stores -4 through OK; the second reads it back and cancels.
    qx::set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        auto* exponent = d.findChild<QLineEdit*>("IZV97_Value");
        if (shown.size() == 1) {
            exponent->setText("-4");
            d.findChild<QPushButton*>("OK")->click();
        } else {
            EXPECT_EQ(exponent->text(), "-4");
            d.findChild<QPushButton*>("Cancel_Button")->click();
        }
        return d.result();
    });
    ui_.calls.clear();
    w().Form_MouseDown(2, 1, 11800, 7200);
    w().Form_MouseDown(2, 1, 12000, 9000);
    EXPECT_EQ(shown, (std::vector<std::string>{"Secret", "Secret"}));
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_EQ(qx::core::Data_Status(1, 2), 1);
}

TEST_F(WindowEvents, ResizesRestartTheOneShotTimerUnlessPending) {
    auto& s = state();
    w().Timer1()->stop();
    EXPECT_EQ(s.Resize_Pending, -1); // set by the load
    // A nonzero mark shows which resize clears it: the first only uses up Resize_Pending, the
    // second resets the mark and starts the timer.
    s.BaseMap_Shown = -1;
    w().Form_Resize(); // the resize of the first display
    EXPECT_FALSE(w().Timer1()->isActive());
    EXPECT_EQ(s.BaseMap_Shown, -1);
    EXPECT_EQ(s.Resize_Pending, 0);
    w().Form_Resize();
    EXPECT_TRUE(w().Timer1()->isActive());
    EXPECT_EQ(s.BaseMap_Shown, 0);
    w().Timer1_Timer();
    EXPECT_FALSE(w().Timer1()->isActive());
}

TEST_F(WindowEvents, ExitAndCloseStoreTheRecentFilesAndPlacement) {
    item("RecentUsed_0")->setData(QString("/m/a.qx1"));
    w().click("file_exit");
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(qx::GetSetting("KD5.0", "Recent Used Files", "File#1"), "/m/a.qx1");
    // An absent key would return the default, so an empty result proves that the unused entry was
    // written as empty.
    EXPECT_EQ(qx::GetSetting("KD5.0", "Recent Used Files", "File#2", "<missing>"), "");
    EXPECT_EQ(qx::GetSetting("KD5.0", "Startup", "WindowState"), "0");

    // The exit above has already stored settings; without removing them, the Width found below
    // would not prove that close() wrote it.
    std::filesystem::remove(qx::settings_file("KD5.0"));
    w().show();
    EXPECT_TRUE(w().close());
    EXPECT_EQ(ended, 2);
    EXPECT_NE(qx::GetSetting("KD5.0", "Startup", "Width", "<missing>"), "<missing>");
}

TEST_F(WindowEvents, CloseWithTheEditorKeptOpenWritesNothing) {
    state().Model_Header.NCOL = state().Model_Header.NROW = 2;
    state().Data_Layer_Count = 1;
    w().Set_Main_Mode(3);
    // With this set, leaving the editor counts as cancelled, so close() returns false and the
    // window stays.
    state().Leave_Cancelled = -1;
    w().show();
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(std::filesystem::exists(qx::settings_file("KD5.0")));
}

TEST_F(WindowEvents, HooksReachTheStatusLineAndLayerBox) {
    qx::hooks().set_value_display(10, "1.5E+00", 1);
    EXPECT_EQ(w().Value_Display(10)->text(), "1.5E+00");
    EXPECT_TRUE(w().Value_Display(10)->alignment() & Qt::AlignRight);
    // Field 10 is accepted above and 11 is out of range.
    EXPECT_THROW(qx::hooks().set_value_display(11, "x", 1), qx::RuntimeError);
    qx::hooks().set_layer_box_text("3");
    EXPECT_EQ(w().layer_spin_edit()->text(), "3");
    qx::hooks().set_menu_tag("RecentUsed_3", "/x/y.qx1");
    EXPECT_EQ(qx::hooks().menu_tag("RecentUsed_3"), "/x/y.qx1");
}

} // namespace
