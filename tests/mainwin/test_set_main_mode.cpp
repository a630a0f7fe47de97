/*
 * Switches the main window between its modes with Set_Main_Mode and checks what the user then sees
 * and what the shared state then holds. Mode 1 shows the model menus, while modes 2 and 3 replace
 * them with the value and options menus. Within a test the calls run on one window, so a later
 * expectation can depend on what an earlier mode left behind. The tests write grid sizes, data set
 * numbers and flags straight into state() before a switch, because Set_Main_Mode reads them from
 * there. One test also compares a model file byte for byte.
 */
#include "common/test_support.h"
#include "main_window_fixture.h"
#include "mainwin/worksheet.h"

#include <QLabel>
#include <QLineEdit>

#include <set>

namespace {

using qx::test::MainWindowTest;
using SetMainMode = MainWindowTest;
using qx::core::state;

// These menus are expected to appear and vanish together: visible in mode 1, hidden in modes 2 and
// 3.
const char* const kModelMenus[] = {"menu_grid",       "mnuType",     "mnuTime",
                                   "menu_parameters", "mnuHeat",     "mnuTransport",
                                   "mnuChemistry",    "menu_models", "menu_tools"};

// Separators are left out, so an expected set names real buttons and a visible separator cannot
// upset the comparison.
std::set<int> shown_buttons(qx::mainwin::kdwin& w) {
    std::set<int> s;
    for (int i = 1; i <= 18; ++i)
        if (!w.button(i)->isSeparator() && w.button(i)->isVisible()) s.insert(i);
    return s;
}
std::set<int> pressed_buttons(qx::mainwin::kdwin& w) {
    std::set<int> s;
    for (int i = 1; i <= 18; ++i)
        if (w.button_value(i)) s.insert(i);
    return s;
}

// The rows run in order on the same window and cannot be sorted or cut freely. Button 14 is
// pressed in the first two rows; mode 2 presses 15 instead, and the later rows for modes 3 and 1
// still expect 15. Button 9 is released by mode 2 and pressed again by mode 3.
TEST_F(SetMainMode, EachModeShowsItsMenusItemsButtonsAndLayerBox) {
    struct Expect {
        int mode;
        int editor_state;
        bool model_menus;
        bool new_open, save_plot, print_plot, exit_shown;
        std::set<int> shown, pressed;
        bool layer_box;
        // Compared in modes 2 and 3 alone; the false in the mode 1 rows is a filler.
        bool value_items;
    };
    const Expect table[] = {
        {1, -1, true, true, false, false, true, {1}, {4, 9, 14}, false, false},
        {3, 1, false, false, true, true, false, {2, 4, 6, 7, 9, 10, 14, 15, 17, 18}, {4, 9, 14}, true, true},
        {2, 0, false, false, false, true, false, {2, 4, 6, 7, 11, 12, 17}, {4, 15}, true, false},
        {3, 1, false, false, true, true, false, {2, 4, 6, 7, 9, 10, 14, 15, 17, 18}, {4, 9, 15}, true, true},
        {1, -1, true, true, false, false, true, {1}, {4, 9, 15}, false, false},
    };
    auto& s = state();
    s.Model_Header.NCOL = 4;
    s.Model_Header.NROW = 3;
    s.Data_Layer_Count = 2;
    for (const Expect& e : table) {
        SCOPED_TRACE(e.mode);
        w().Set_Main_Mode(static_cast<std::int16_t>(e.mode));
        EXPECT_EQ(s.Editor_State, e.editor_state);
        for (const char* m : kModelMenus)
            EXPECT_EQ(item(m)->isVisible(), e.model_menus) << m;
        EXPECT_EQ(item("menu_value")->isVisible(), !e.model_menus);
        EXPECT_EQ(item("menu_options")->isVisible(), !e.model_menus);
        EXPECT_TRUE(item("menu_file")->isVisible());
        EXPECT_TRUE(item("menu_help")->isVisible());
        EXPECT_EQ(w().enabled("file_new_model"), e.new_open);
        EXPECT_EQ(w().enabled("file_open_model"), e.new_open);
        EXPECT_EQ(w().enabled("file_save_plot_as"), e.save_plot);
        EXPECT_EQ(w().enabled("file_print_plot"), e.print_plot);
        EXPECT_EQ(item("file_exit")->isVisible(), e.exit_shown);
        EXPECT_EQ(item("File_Leave_Editor")->isVisible(), !e.exit_shown);
        EXPECT_EQ(shown_buttons(w()), e.shown);
        EXPECT_EQ(pressed_buttons(w()), e.pressed);
        EXPECT_EQ(w().layer_box_action()->isVisible(), e.layer_box);
        // Expected in every row, also in mode 1, where the layer box itself is hidden.
        EXPECT_EQ(w().layer_spin_edit()->text(), "1");
        if (e.mode != 1) {
            EXPECT_EQ(w().enabled("value_matrix_browse"), e.value_items);
            EXPECT_EQ(w().enabled("options_input_method"), e.value_items);
            EXPECT_FALSE(w().enabled("value_points"));
            EXPECT_FALSE(w().StatusBar_Edit(3)->isHidden());
        } else {
            EXPECT_TRUE(w().StatusBar_Edit(0)->isHidden());
            EXPECT_TRUE(w().Value_Display(10)->isHidden());
            EXPECT_TRUE(w().model_worksheet()->isHidden());
            EXPECT_EQ(s.Backup_Pending, -1);
        }
    }
}

// Mode 3 sizes Layer_Data from the header and the layer count, here 1 to 3 in the third dimension
// for three layers. Mode 1 cuts it down to a small array whose third dimension runs from 0 to 1.
TEST_F(SetMainMode, LayerDataFollowsTheGridInTheEditorAndShrinksAfterwards) {
    auto& s = state();
    s.Model_Header.NCOL = 5;
    s.Model_Header.NROW = 4;
    s.Data_Layer_Count = 3;
    w().Set_Main_Mode(3);
    EXPECT_EQ(s.Layer_Data.ubound(1), 5);
    EXPECT_EQ(s.Layer_Data.ubound(2), 4);
    EXPECT_EQ(s.Layer_Data.lbound(3), 1);
    EXPECT_EQ(s.Layer_Data.ubound(3), 3);
    // The mark goes into the last cell. The second call asks for the same size, so the bounds
    // could not tell a new array from the old one; reading 0 instead of 7 does.
    s.Layer_Data(5, 4, 3) = 7;
    w().Set_Main_Mode(3);
    EXPECT_EQ(s.Layer_Data(5, 4, 3), 0.0f); // allocated anew
    w().Set_Main_Mode(1);
    EXPECT_EQ(s.Layer_Data.ubound(1), 1);
    EXPECT_EQ(s.Layer_Data.lbound(3), 0);
    EXPECT_EQ(s.Layer_Data.ubound(3), 1);
}

// With these two numbers set, mode 3 shows button 5 and drops 17 and 18 compared with the table
// above, and it enables value_points, which is disabled there.
TEST_F(SetMainMode, TheDigitizerDatasetAndAnimation) {
    auto& s = state();
    s.Model_Header.NCOL = s.Model_Header.NROW = 2;
    s.Data_Layer_Count = 1;
    s.Parameter_Array_No(1) = 97;
    s.Edit_Dataset = 83;
    w().Set_Main_Mode(3);
    EXPECT_EQ(shown_buttons(w()), (std::set<int>{2, 4, 5, 6, 7, 9, 10, 14, 15}));
    EXPECT_TRUE(w().enabled("value_points"));
    EXPECT_TRUE(w().enabled("file_animation"));
    w().Set_Main_Mode(2);
    EXPECT_TRUE(w().enabled("file_animation")); // mode 2 leaves it
    w().Set_Main_Mode(1);
    EXPECT_FALSE(w().enabled("file_animation"));
}

TEST_F(SetMainMode, OtherModesChangeNothing) {
    w().Set_Main_Mode(3);
    // The three known modes set -1, 0 or 1, so a 2 that survives shows that none of their branches
    // ran.
    state().Editor_State = 2;
    for (std::int16_t m : {0, 4, -1})
        w().Set_Main_Mode(m);
    EXPECT_EQ(state().Editor_State, 2);
    EXPECT_FALSE(item("menu_grid")->isVisible());
}

TEST_F(SetMainMode, RecentEntriesWithAPathComeBackInModeOne) {
    item("RecentUsed_0")->setData(QString("/m/a.qx1"));
    // A name of blanks counts as no path, so this entry must stay hidden although its data is not
    // empty.
    item("RecentUsed_1")->setData(QString("   "));
    w().Set_Main_Mode(2);
    EXPECT_FALSE(item("RSS")->isVisible());
    w().Set_Main_Mode(1);
    EXPECT_TRUE(item("RecentUsed_0")->isVisible());
    EXPECT_FALSE(item("RecentUsed_1")->isVisible());
    EXPECT_TRUE(item("RSS")->isVisible());

    // Now neither entry set here holds a path. Mode 2 hides RSS, and mode 1 does not bring it
    // back.
    item("RecentUsed_0")->setData(QString());
    w().Set_Main_Mode(2);
    w().Set_Main_Mode(1);
    EXPECT_FALSE(item("RSS")->isVisible()); // none holds a path: left as it was
}

TEST_F(SetMainMode, ModeOneWritesOnlyTheContoursKeyOfAnOpenModel) {
    qx::test::TempDir dir;
    const auto file = dir / "m.qx1";
    // The CRLF ends, the spaces around the value of X and the neighbouring keys are there to catch
    // a rewrite of the whole file; one changed value must leave them byte for byte.
    const std::string before = "[GRID_APPEARANCE]\r\nMESH=-1\r\nCONTOURS=-1\r\n[OTHER]\r\nX = 1 \r\n";
    qx::test::write_bytes(file, before);
    w(); // loads in mode 1 with no model: nothing written
    auto& s = state();
    // Both flags start at -1 so that a reset to 0 can be seen. Without a model path they must keep
    // that value.
    s.Show_Contours = -1;
    s.Contour_Display = -1;
    w().Set_Main_Mode(1);
    EXPECT_EQ(s.Show_Contours, -1);
    EXPECT_EQ(qx::test::read_bytes(file), before);

    qx::core::Set_Model_Paths(file.string());
    w().Set_Main_Mode(1);
    EXPECT_EQ(s.Show_Contours, 0);
    EXPECT_EQ(s.Contour_Display, 0);
    EXPECT_EQ(qx::test::read_bytes(file),
              "[GRID_APPEARANCE]\r\nMESH=-1\r\nCONTOURS=0\r\n[OTHER]\r\nX = 1 \r\n");
}

} // namespace
