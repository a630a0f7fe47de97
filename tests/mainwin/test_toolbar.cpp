/*
 * Works the main window's toolbar through button clicks, menu entries and the core's hook, and
 * checks that the pressed buttons, the menu ticks and the fields of state() agree afterwards.
 * Buttons are numbered from 1, and separators take numbers too. Tests that enter mode 3 set the
 * grid size and layer count in state() before Set_Main_Mode, and ui_ records the messages and
 * beeps that follow.
 */
#include "main_window_fixture.h"

#include "mainwin/toolbar_pictures.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

using qx::test::MainWindowTest;
using Toolbar = MainWindowTest;
using qx::core::state;

TEST_F(Toolbar, EighteenButtonsWithTheirKeysAndTips) {
    EXPECT_EQ(w().Toolbar1()->objectName(), "Toolbar1");
    EXPECT_EQ(w().button(1)->property("Key").toString(), "open model");
    EXPECT_EQ(w().button(14)->toolTip(), "Switch to Local Coordinate System");
    EXPECT_EQ(w().button(15)->toolTip(), "Switch to Real-World Coordinate System");
    for (int sep : {3, 8, 13, 16})
        EXPECT_TRUE(w().button(sep)->isSeparator()) << sep;
    EXPECT_EQ(w().layer_spin_edit()->toolTip(), "Current Layer");
    EXPECT_THROW(w().button(19), qx::RuntimeError);
    EXPECT_THROW(w().button(0), qx::RuntimeError);
}

TEST_F(Toolbar, GroupsReleaseTheirOthersAndKeepAPressedButtonDown) {
    state().Model_Header.NCOL = state().Model_Header.NROW = 2;
    state().Data_Layer_Count = 1;
    state().Edit_Integer_Values = -1;
    w().Set_Main_Mode(3);
    struct Case {
        int clicked;
        std::vector<std::pair<int, int>> values; // button, value afterwards
    };
    // The rows run in order on one window, so each starts from the buttons the earlier rows left
    // down. Row four finds 14 down because row three pressed it, and row seven releases 17 only
    // because row six pressed it. A row inserted in the middle can change what the later ones must
    // expect.
    const Case cases[] = {
        {15, {{14, 0}, {15, 1}}},
        {15, {{14, 0}, {15, 1}}}, // a pressed group button stays down
        {14, {{14, 1}, {15, 0}}},
        {6, {{4, 0}, {5, 0}, {6, 1}, {9, 1}, {14, 1}}},
        {10, {{9, 0}, {10, 1}, {6, 1}}},
        {17, {{17, 1}, {18, 0}}},
        {17, {{17, 0}}}, // a check button changes on each click
        {18, {{18, 1}, {17, 0}}},
    };
    for (const Case& c : cases) {
        w().button(c.clicked)->trigger();
        for (auto [b, v] : c.values)
            EXPECT_EQ(w().button_value(b), v) << "after " << c.clicked << ", button " << b;
    }
    // The display-mode and input-method ticks follow the buttons.
    EXPECT_TRUE(w().ticked("options_display_mode_local"));
    EXPECT_FALSE(w().ticked("options_display_mode_global"));
    EXPECT_TRUE(w().ticked("options_input_method_zones"));
    // Each value comes from the last click in its group: 14 in row three leaves
    // Show_Displayfullextent at 0, and 10 in row five leaves Editor_State at 2.
    EXPECT_EQ(state().Editor_State, 2);
    EXPECT_EQ(state().Show_Displayfullextent, 0);
}

TEST_F(Toolbar, FourteenAndFifteenThroughTheCoreHook) {
    qx::hooks().set_toolbar_button_pressed(15, true);
    EXPECT_EQ(w().button_value(14), 0);
    EXPECT_EQ(w().button_value(15), 1);
    qx::hooks().set_toolbar_button_pressed(14, true);
    EXPECT_EQ(w().button_value(15), 0);
}

TEST_F(Toolbar, ZonesRefusedForADatasetWithoutZones) {
    auto& s = state();
    s.Model_Header.NCOL = s.Model_Header.NROW = 2;
    s.Data_Layer_Count = 1;
    // The group test above sets -1 here and button 10 goes down; with 0 and this title the zones
    // are refused, and the title ends the message.
    s.Edit_Integer_Values = 0;
    s.Edit_Parameter_Title = "Initial Hydraulic Heads";
    w().Set_Main_Mode(3);
    w().click("options_input_method_zones");
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0], "Specification of zones is not allowed for Initial Hydraulic Heads");
    EXPECT_EQ(ui_.of_kind("message")[0].icon, qx::MsgIcon::Exclamation);
    EXPECT_EQ(ui_.beeps(), 1);
    EXPECT_EQ(w().button_value(9), 1);
    EXPECT_EQ(w().button_value(10), 0);
    EXPECT_EQ(s.Editor_State, 1);
    EXPECT_TRUE(w().ticked("options_input_method_CBC"));
    EXPECT_FALSE(w().ticked("options_input_method_zones"));
}

TEST_F(Toolbar, OptionSwitchesPressTheirButtonUnlessAlreadyTicked) {
    auto& s = state();
    w().Set_Main_Mode(2);
    EXPECT_EQ(w().button_value(15), 1); // mode 2 presses it without changing the ticks
    // Button 15 is already down, yet the click below must still store -1: the menu's tick decides
    // whether a click counts, not the button.
    s.Show_Displayfullextent = 0;
    w().click("options_display_mode_global");
    EXPECT_EQ(s.Show_Displayfullextent, -1);
    EXPECT_TRUE(w().ticked("options_display_mode_global"));
    // Neither display-mode switch stores 5 (they write -1 and 0), so it survives only if the
    // second click does nothing.
    s.Show_Displayfullextent = 5;
    w().click("options_display_mode_global"); // already ticked: nothing at all
    EXPECT_EQ(s.Show_Displayfullextent, 5);
    w().click("options_display_mode_local");
    EXPECT_EQ(w().button_value(14), 1);
    EXPECT_EQ(w().button_value(15), 0);
    EXPECT_EQ(s.Show_Displayfullextent, 0);
}

TEST_F(Toolbar, DigitizerModeAndCellCopy) {
    auto& s = state();
    s.Model_Header.NCOL = 3;
    s.Model_Header.NROW = 2;
    s.Dimension_Geometry(3, 2); // the cursor is drawn on the grid
    s.Data_Layer_Count = 2;
    w().Set_Main_Mode(3);
    s.Current_Column = 3;
    s.Current_Row = 2;
    s.Layer_Data(3, 2, 1) = 1.5f;
    s.Layer_Data(3, 2, 2) = -4;
    // Pressing 17 copies the cursor's cell, column 3 and row 2, from both layers;
    // Copied_Cell_Values is indexed by layer.
    w().button(17)->trigger();
    EXPECT_EQ(s.Copied_Cell_Values(1), 1.5f);
    EXPECT_EQ(s.Copied_Cell_Values(2), -4.0f);

    s.Layer_Data(3, 2, 1) = 9;
    w().button(17)->trigger(); // released: copies nothing
    EXPECT_EQ(s.Copied_Cell_Values(1), 1.5f);

    w().button(5)->trigger();
    EXPECT_EQ(s.Digitizer_Active, -1);
    EXPECT_EQ(w().StatusBar_Edit(3)->text(),
              "Digitizer; Left Mouse Button = Digitize; Ctrl+Left Mouse Button = Erase");
    w().button(4)->trigger();
    EXPECT_EQ(s.Digitizer_Active, 0);
    EXPECT_EQ(w().StatusBar_Edit(3)->text(), "Digitizer");

    s.Cell_Cursor_Shown = -1;
    w().button(11)->trigger(); // rotate grid releases the mouse-mode group
    EXPECT_EQ(w().button_value(4), 0);
    EXPECT_EQ(w().button_value(11), 1);
    w().button(6)->trigger(); // zoom in erases the cursor and ends rotation
    EXPECT_EQ(s.Cell_Cursor_Shown, 0);
    EXPECT_EQ(w().button_value(11), 0);
}

TEST_F(Toolbar, EveryPictureIsDrawnSharpAtDoubleScale) {
    // Each button's picture has its own 40 x 40 drawing for a 200% screen, not a 20 x 20 one blown
    // up: at 2x it holds pixels that no scaled-up 1x picture has (a 2 x 2 block of equal pixels).
    int pictures = 0;
    for (int i = 1; i <= 18; ++i) {
        QAction* b = w().button(i);
        if (b->isSeparator()) continue;
        ++pictures;
        // The size is in logical pixels: 20 x 20 at ratio 2.0 must come back as 40 x 40 device
        // pixels.
        const QPixmap at2 = b->icon().pixmap(QSize(20, 20), 2.0);
        EXPECT_EQ(at2.size(), QSize(40, 40)) << i;
        EXPECT_DOUBLE_EQ(at2.devicePixelRatio(), 2.0) << i;
        const QImage img = at2.toImage();
        // One 2 x 2 block with a differing pixel clears doubled for good. An empty picture would
        // be uniform too, so drawn separately asks for a pixel that is not fully transparent.
        bool doubled = true, drawn = false;
        for (int y = 0; y < 40; y += 2)
            for (int x = 0; x < 40; x += 2) {
                const QRgb p = img.pixel(x, y);
                drawn = drawn || qAlpha(p) != 0;
                doubled = doubled && p == img.pixel(x + 1, y) && p == img.pixel(x, y + 1) &&
                          p == img.pixel(x + 1, y + 1);
            }
        EXPECT_TRUE(drawn) << i;
        EXPECT_FALSE(doubled) << i;
        EXPECT_EQ(b->icon().pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20)) << i;
    }
    // Eighteen buttons less the separators at 3, 8, 13 and 16.
    EXPECT_EQ(pictures, 14);
    EXPECT_TRUE(qx::mainwin::Toolbar_Picture(qx::mainwin::kToolbarPictureCount + 1, 2.0).isNull());
}

} // namespace
