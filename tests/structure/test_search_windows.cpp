/*
 * Runs the search, quick-modify and monitoring-point dialogs without a user. A test installs a
 * modal handler and then calls a Show_ function; the handler receives the dialog in the user's
 * place, works its widgets and returns its result. Checks inside the handler see the state while
 * the dialog is open, and checks after the Show_ call see what OK or Cancel left behind. Dialogs
 * and tests share the global core state. Answers to prompts are queued with ui.answer before the
 * click that asks for them, and ui records the messages and beeps.
 */
#include "structure/structure_fixture.h"

#include "common/test_support.h"
#include "core/companion/observation_file.h"
#include "core/display/grid_coordinates.h"
#include "display/contours/qt/contour_dialogs.h"
#include "platform/qt/unbound_table.h"
#include "platform/recording_canvas.h"
#include "platform/text_file.h"
#include "structure/bore_files.h"
#include "structure/qt/array_browser.h"
#include "structure/qt/modify_cell_values.h"
#include "structure/qt/observation_list.h"
#include "structure/qt/trace_dialogs.h"
#include "structure/trace_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;
using qx::test::write_bytes;

// Fixture with a 3 x 2 grid and two value slots whose numbers tell column and slot apart. The
// dialogs read the global state that s refers to, so a test sets s before it opens a window.
struct SearchWindows : StructureFixture {
    core::State& s = core::state();
    RecordingCanvas canvas;

    void SetUp() override {
        StructureFixture::SetUp();
        // Quick modify draws its hits on this recording canvas, which lets a test count fills and
        // refreshes. The lambda captures this, so the hook must not be called after the fixture is
        // gone.
        hooks().model_worksheet = [this]() -> Canvas& { return canvas; };
        hooks().toolbar_button_value = [](int i) { return i == 14 ? 1 : 0; }; // the local view
        // With 16 here both parameter lists have two entries; a later test sets 17 and gets three.
        s.Edit_Values_Per_Cell = 16;
        s.Edit_Parameter_Title = "Hydraulic Heads";
        s.Model_Header.NCOL = 3;
        s.Model_Header.NROW = 2;
        s.Dimension_Geometry(3, 2);
        for (int i = 1; i <= 3; ++i)
            s.DELR(i) = 10;
        for (int i = 1; i <= 2; ++i)
            s.DELC(i) = 10;
        // The coordinates are derived from the column and row widths, so this has to follow the
        // two loops.
        core::Calc_Cell_Coordinates();
        // The clip window is far larger than the 30 x 20 grid, so no hit is lost to clipping when
        // the fills are counted.
        s.Clip_X1 = s.Clip_Y1 = -1000;
        s.Clip_X2 = s.Clip_Y2 = 1000;
        s.Data_Layer_Count = 2;
        s.Layer_Data = VbArray<float, 3>({0, 3}, {0, 2}, {1, 2});
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 2; ++r) {
                // Slot 1 holds 1, 2, 3 by column and slot 2 holds 11, 12, 13, the same in both
                // rows. A value range therefore picks whole columns: 12 to 13 in slot 2 means
                // columns 2 and 3.
                s.Layer_Data(c, r, 1) = float(c);
                s.Layer_Data(c, r, 2) = float(10 + c);
            }
        // The quick-modify form opens with the value of this cell in its boxes: 2 from slot 1, or
        // 12 once slot 2 is chosen.
        s.Current_Column = 2;
        s.Current_Row = 1;
        // Calls made during the setup are dropped, so that the message and beep counts in a test
        // start at zero.
        ui.calls.clear();
    }

    // Types a text into a cell as a user would: the first character opens the editor, the whole
    // text then replaces its content, and the commit may be refused. After a refusal the cell
    // stays in edit, and the caller decides whether to correct or cancel it. The text must not be
    // empty, since its first character is the opening key. A failed ASSERT leaves this helper but
    // not the test.
    static void type(UnboundTable& t, int row, int col, const char* text) {
        ASSERT_TRUE(t.start_edit(row, col, text[0]));
        t.set_editor_text(QString::fromUtf8(text));
        t.commit_edit();
    }

    // Shows TraceCellValue; `act` works on it. The spectrum dialog answers OK and the level dialog
    // takes `levels` (empty: Cancel).
    void trace(const std::function<void(TraceCellValue&)>& act,
               std::pair<const char*, const char*> levels = {}) {
        // One handler serves the search dialog and the two dialogs opened from inside it, so the
        // nested types are tried first. It captures act and levels by reference and can therefore
        // serve dialogs only until trace() returns; a later one needs its own handler.
        set_modal_handler([&](QDialog& d) {
            if (auto* c = qobject_cast<display::ColorSpecturm*>(&d)) {
                c->Command1_Click(0);
                return d.result();
            }
            if (auto* l = qobject_cast<Trace_Level*>(&d)) {
                // The default pair holds null pointers, and a null first pointer selects Cancel.
                // An empty string would be typed into the box instead.
                if (!levels.first) {
                    click(*l, "Cancel");
                } else {
                    set_text(*l, "Trace_Level_Value_0", levels.first);
                    set_text(*l, "Trace_Level_Value_1", levels.second);
                    click(*l, "OK");
                }
                return d.result();
            }
            // This cast is unchecked: a dialog that is neither of the two above is taken to be the
            // search dialog.
            auto& t = static_cast<TraceCellValue&>(d);
            act(t);
            return d.result();
        });
        Show_TraceCellValue();
    }
};

TEST_F(SearchWindows, TheSearchDialogEditsTheTableAndWritesTheDefaultFileOnOK) {
    // The bounds are reversed, 9 down to 3, so that the swap on OK shows in memory and in the
    // file. Trace_Active is cleared after the write, so the -1 found in the table below must have
    // come from the file.
    s.Trace_Active[1] = -1;
    s.Trace_Minimum[1] = 9;
    s.Trace_Maximum[1] = 3;
    Write_Trace_File((dir / "model.TRS").string());
    s.Trace_Active = {}; // the default file is read when the dialog opens
    s.Trace_Ignore_Inactive = -1;
    trace([&](TraceCellValue& t) {
        EXPECT_EQ(t.windowTitle(), "Search And Modify");
        auto* params = child<QComboBox>(t, "Trace_Parameter");
        EXPECT_EQ(params->count(), 2);
        EXPECT_TRUE(child<QCheckBox>(t, "Ignore_Inactive_Cells")->isChecked());
        UnboundTable& g = *t.grid();
        EXPECT_EQ(g.row_count(), 50);
        // Table rows count from 0 and the Trace_ arrays from 1, so row 0 shows element 1 and row 1
        // below edits element 2.
        EXPECT_EQ(g.text(0, Trace_Col_Active), "-1");
        EXPECT_EQ(g.text(0, Trace_Col_Options), "Display Only");

        // 1e39 is beyond the largest single, about 3.4e38.
        type(g, 1, Trace_Col_Minimum, "1e39");
        EXPECT_TRUE(g.editing()) << "a refused number keeps the cell in edit";
        EXPECT_EQ(ui.messages(), std::vector<std::string>{kOutOfRangeText});
        EXPECT_EQ(ui.beeps(), 1);
        // The cells read "," as "."; "1.000,5" would still be read as 1: refused naming the column.
        ui.calls.clear();
        g.set_editor_text("1.000,5");
        g.commit_edit();
        EXPECT_TRUE(g.editing());
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"Minimum: \"1.000,5\" is not a number; use a point "
                                                          "as the decimal sign and no thousands separator."});
        // The calls were cleared before this second entry, so the one beep counted here is its
        // own.
        EXPECT_EQ(ui.beeps(), 1);
        // The refused cell is still in edit, so the correction goes straight into the open editor
        // without another start_edit. The comma is read as a point, and 2.5 is stored.
        g.set_editor_text("2,5");
        g.commit_edit();
        EXPECT_EQ(s.Trace_Minimum[2], 2.5f);
        g.click_cell(1, Trace_Col_Active);
        EXPECT_EQ(s.Trace_Active[2], -1);
        g.click_cell(1, Trace_Col_Options);
        ASSERT_TRUE(g.editing());
        // The option is picked by its text and stored as a number: "Multiply" becomes 3, and the
        // cell turns it back into the text.
        g.set_editor_text("Multiply");
        EXPECT_TRUE(g.commit_edit());
        EXPECT_EQ(s.Trace_Option[2], 3);
        EXPECT_EQ(g.text(1, Trace_Col_Options), "Multiply");
        g.press_key('x'); // a typed key in the options beeps
        // Counted since the last clear: one beep from the refused number and one from this key.
        EXPECT_EQ(ui.beeps(), 2);

        // The gradient through the spectrum dialog, which confirms only itself.
        s.Color_Min_Trace = 255 * 65536;
        s.Color_Max_Trace = 0;
        // The header click opens the spectrum dialog, which the handler confirms. The gradient
        // runs over the active rows, here 1 and 2, so they get its two ends: 255 * 65536 =
        // 16711680 and 0. Dialog_Cancelled must still read -1, because the search dialog itself
        // has not been confirmed.
        g.click_header(Trace_Col_Color);
        EXPECT_EQ(s.Dialog_Cancelled, -1);
        EXPECT_EQ(s.Trace_Color[1], 255 * 65536);
        EXPECT_EQ(s.Trace_Color[2], 0);

        // The queued number is the colour that the cell's button will be given. Row 2 of the table
        // is element 3.
        ui.answer(std::int32_t{0x00FF00});
        g.button_click(2, Trace_Col_Color);
        EXPECT_EQ(s.Trace_Color[3], 0x00FF00);

        // List index 1 is slot 2, which the checks after OK expect in Trace_Slot.
        params->setCurrentIndex(1);
        child<QCheckBox>(t, "Ignore_Inactive_Cells")->setChecked(false);
        click(t, "OK");
    });
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_EQ(s.Trace_Slot, 2);
    EXPECT_EQ(s.Trace_Ignore_Inactive, 0);
    EXPECT_EQ(s.Trace_Minimum[1], 3.0f) << "an active reversed row is swapped on OK";
    const auto lines = read_lines(bytes("model.TRS"));
    // One leading line and one line for each of the 50 rows, so lines[1] belongs to row 1.
    ASSERT_EQ(lines.size(), 51u);
    // The line has the active flag, the gradient colour 16711680, and then 3 before 9: the bounds
    // are written after the swap.
    EXPECT_EQ(lines[1], "-1  16711680  3  9  0  0");
}

// The nested dialog's OK must not count as the outer one's. If it did, Cancel would leave
// Dialog_Cancelled at 0 or the default file would be written.
TEST_F(SearchWindows, ASpectrumOKFollowedByCancelConfirmsNothing) {
    trace([&](TraceCellValue& t) {
        t.grid()->click_header(Trace_Col_Color);
        click(t, "Cancel");
    });
    EXPECT_EQ(s.Dialog_Cancelled, -1);
    EXPECT_FALSE(std::filesystem::exists(dir / "model.TRS"));
}

TEST_F(SearchWindows, TheLevelDialogSwapsItsBoundsAndSplitsThemOverTheActiveRows) {
    // Rows 2 and 4 are active and row 3 between them is not. Its 7 shows that the split skips
    // inactive rows.
    s.Trace_Active[2] = s.Trace_Active[4] = -1;
    s.Trace_Maximum[3] = 7;
    trace(
        [&](TraceCellValue& t) {
            t.grid()->click_header(Trace_Col_Maximum);
            click(t, "Cancel");
        },
        {"10", " 0"});
    // The levels were entered as 10 and 0 and are stored in order. Two active rows share the span
    // of 10, so each takes 5: row 2 ends at 5, and row 4 runs from 5 to 10.
    EXPECT_EQ(s.Trace_Level_Min, 0.0f);
    EXPECT_EQ(s.Trace_Level_Max, 10.0f);
    // The level dialog keeps a cancel flag of its own, which stays 0 although the search dialog
    // was cancelled. That Cancel does not take the split bounds back either, as they are checked
    // after it.
    EXPECT_EQ(s.Trace_Level_Cancelled, 0);
    EXPECT_EQ(s.Trace_Maximum[2], 5.0f);
    EXPECT_EQ(s.Trace_Minimum[4], 5.0f);
    EXPECT_EQ(s.Trace_Maximum[4], 10.0f);
    EXPECT_EQ(s.Trace_Maximum[3], 7.0f);

    // An out-of-range level keeps the dialog open with nothing stored.
    Trace_Level level;
    // Without a Show_ call load() has to be run by hand; it fills the boxes from the stored
    // levels.
    level.load();
    EXPECT_EQ(child<QLineEdit>(level, "Trace_Level_Value_1")->text(), " 10");
    set_text(level, "Trace_Level_Value_0", "1e39");
    click(level, "OK");
    // The flag was 0 after the accepted run above, so -1 shows that this refused OK does not count
    // as a confirmation. The refusal is a beep without a message, unlike in the table cells.
    EXPECT_EQ(s.Trace_Level_Cancelled, -1);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SearchWindows, TraceFilesLoadAndSaveByNameAndAFailedWriteIsReported) {
    // This content is refused as a trace file. Below, a directory takes the place of a file
    // wherever a read or write has to fail.
    write_bytes(dir / "other.trs", "not a trace file\r\n");
    std::filesystem::create_directories(dir / "model.TRS");   // the default file cannot be read
    std::filesystem::create_directories(dir / "blocked.trs"); // nor written
    s.Trace_Active[1] = -1;
    s.Trace_Minimum[1] = 5;
    s.Trace_Maximum[1] = 1;
    trace([&](TraceCellValue& t) {
        // Opening the dialog already reports the default file it could not read, so one message is
        // there before the first click.
        ASSERT_EQ(ui.messages().size(), 1U);
        EXPECT_NE(ui.messages()[0].find((dir / "model.TRS").string()), std::string::npos) << ui.messages()[0];
        // The file prompt takes the queued name, so the answer must be set before the button is
        // clicked.
        ui.answer((dir / "other.trs").string());
        click(t, "Trace_load");
        EXPECT_EQ(ui.messages().back(), (dir / "other.trs").string() + " is not a trace file!");
        EXPECT_EQ(ui.calls.back().title, "Load Trace File");
        ui.answer((dir / "saved.trs").string());
        click(t, "Trace_save");
        ui.answer((dir / "blocked.trs").string());
        click(t, "Trace_save");
        EXPECT_NE(ui.messages().back().find("TraceCellValue"), std::string::npos);
        EXPECT_NE(ui.messages().back().find("blocked.trs"), std::string::npos);
        click(t, "Help");
        // Cleared so that the empty message list checked at the end speaks for OK alone.
        ui.calls.clear();
        click(t, "OK");
    });
    EXPECT_EQ(help, std::vector<int>{77});
    // Saved while the dialog was still open, yet the reversed pair 5 and 1 is already in order as
    // 1 and 5. The row is still active too, so the refused load before it had left the table
    // alone.
    EXPECT_EQ(read_lines(bytes("saved.trs"))[1], "-1  0  1  5  0  0");
    EXPECT_EQ(s.Dialog_Cancelled, 0) << "OK closes and the search runs on the table in memory";
    // The default file that the opening could not read was named then, and OK leaves it alone.
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "model.TRS"));
}

TEST_F(SearchWindows, QuickModifyMarksItsHitsInTheColoursOfThePalette) {
    // The palette index outlasts a run of the form, so the test sets its starting point itself.
    Hit_Color_Index() = 0;
    s.Parameter_Array_No(1) = 11;
    // Opens the form once, lets act work it, and returns after it closes. The palette index and
    // the layer data carry over from one run to the next.
    auto run = [&](const std::function<void(Modify_cell_value_form&)>& act) {
        set_modal_handler([&](QDialog& d) {
            act(static_cast<Modify_cell_value_form&>(d));
            return d.result();
        });
        Show_Modify_cell_value_form();
    };
    run([&](Modify_cell_value_form& f) {
        EXPECT_EQ(f.windowTitle(), "Search and Modify Cell Values");
        // Slot 1 at the cursor, column 2 of row 1. The leading blank is the place of the sign.
        EXPECT_EQ(child<QLineEdit>(f, "ValueEdit_0")->text(), " 2");
        EXPECT_TRUE(child<QRadioButton>(f, "LoadOption_3")->isChecked());
        auto* list = child<QComboBox>(f, "Browse_Parameter");
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "Hydraulic Heads");
        // The second entry switches to slot 2, and the value box follows with 10 + 2 = 12 at the
        // same cell.
        list->setCurrentIndex(1);
        EXPECT_EQ(Browse_Slot(), 2);
        EXPECT_EQ(child<QLineEdit>(f, "ValueEdit_2")->text(), " 12");
        // The bounds are reversed on purpose; 13 and 12 still select the values from 12 to 13. The
        // third box holds the operand, which is refused twice before a usable one is typed, and
        // the form stays open meanwhile.
        set_text(f, "ValueEdit_0", "13");
        set_text(f, "ValueEdit_1", "12");
        set_text(f, "ValueEdit_2", "1e39");
        click(f, "Command1_0");
        EXPECT_EQ(ui.messages(), std::vector<std::string>{kOutOfRangeText});
        EXPECT_EQ(Hit_Color_Index(), 0) << "a refused OK takes no colour";
        // A decimal comma would be read as the whole number before it: refused naming the box.
        set_text(f, "ValueEdit_2", "2,5");
        click(f, "Command1_0");
        EXPECT_EQ(
            ui.messages().back(),
            "Value: \"2,5\" is not a number; use a point as the decimal sign and no thousands separator.");
        EXPECT_EQ(Hit_Color_Index(), 0);
        set_text(f, "ValueEdit_2", "2");
        // With this option the operand is added to each hit: 12 + 2 = 14 in column 2 and 13 + 2 =
        // 15 in column 3. Column 1 has 11, lies outside the range and keeps it.
        child<QRadioButton>(f, "LoadOption_1")->setChecked(true);
        click(f, "Command1_0");
    });
    EXPECT_EQ(s.Layer_Data(1, 1, 2), 11.0f);
    EXPECT_EQ(s.Layer_Data(2, 1, 2), 14.0f);
    EXPECT_EQ(s.Layer_Data(3, 2, 2), 15.0f);
    EXPECT_EQ(Hit_Color_Index(), 1);
    // The four hits marked in palette colour 1, dark blue.
    const auto fills = canvas.only("fill");
    // Two columns of two rows are hit, one fill for each cell.
    ASSERT_EQ(fills.size(), 4u);
    for (const std::string& f : fills)
        EXPECT_NE(f.find(" c=" + std::to_string(core::Bore_Palette_Color(1)) + " "), std::string::npos) << f;
    EXPECT_EQ(canvas.only("refresh").size(), 1u);

    // One accepted run came before and 15 follow, sixteen in all, which brings the index round to
    // 0 again.
    for (int i = 0; i < 15; ++i)
        run([&](Modify_cell_value_form& f) { click(f, "Command1_0"); });
    EXPECT_EQ(Hit_Color_Index(), 0) << "the sixteenth run uses black";
    // Closing with the other button marks nothing and must leave the index where it is.
    run([&](Modify_cell_value_form& f) { click(f, "Command1_1"); });
    EXPECT_EQ(Hit_Color_Index(), 0);
}

TEST_F(SearchWindows, QuickModifyOffersEveryLayoutsListAndFollowsTheFlowBoundary) {
    // One value per cell this time. The list still has to offer its entry, named by the parameter
    // title.
    s.Edit_Values_Per_Cell = 1;
    s.Parameter_Array_No(1) = 5;
    // The display array is one cell larger than the grid in both directions and starts at zero, so
    // a nonzero element was put there by the dialog.
    s.Display_Array_1 = VbArray<float, 2>({0, 4}, {0, 3});
    set_modal_handler([&](QDialog& d) {
        auto& f = static_cast<Modify_cell_value_form&>(d);
        EXPECT_EQ(child<QComboBox>(f, "Browse_Parameter")->itemText(0), "Hydraulic Heads");
        set_text(f, "ValueEdit_0", "1");
        set_text(f, "ValueEdit_1", "1");
        set_text(f, "ValueEdit_2", "1");
        child<QRadioButton>(f, "LoadOption_1")->setChecked(true);
        click(f, "Command1_0");
        return d.result();
    });
    Show_Modify_cell_value_form();
    // The range 1 to 1 hits column 1, and adding 1 gives 2. The display array takes the new value
    // at the hit, while column 2, which was not hit, stays 0 there.
    EXPECT_EQ(s.Layer_Data(1, 2, 1), 2.0f);
    EXPECT_EQ(s.Display_Array_1(1, 2), 2.0f);
    EXPECT_EQ(s.Display_Array_1(2, 2), 0.0f);

    s.Edit_Values_Per_Cell = 17;
    s.Edit_Value_Label = "A [m]:";
    s.Edit_Value_Label_2 = "B [m]:";
    s.Edit_Value_Label_3 = "C [m]:";
    // Loaded directly without a modal run, as just the length of the list matters: three labels
    // give three entries.
    Modify_cell_value_form f;
    f.load();
    EXPECT_EQ(child<QComboBox>(f, "Browse_Parameter")->count(), 3);
}

// Adds the limit on observations that sizes the second table, whose row count is checked against
// it.
struct MonitoringWindow : SearchWindows {
    void SetUp() override {
        SearchWindows::SetUp();
        s.Max_Observations = 10000;
    }
    void show(const std::function<void(ObservationList&)>& act) {
        set_modal_handler([&](QDialog& d) {
            act(static_cast<ObservationList&>(d));
            return d.result();
        });
        Show_ObservationList();
    }
};

TEST_F(MonitoringWindow, OKWritesThePointsAndCancelPutsBackWhatTheDialogFound) {
    show([&](ObservationList& o) {
        EXPECT_EQ(o.windowTitle(), "Points of Monitoring");
        // The flag reads -1 from the moment the dialog is open, so closing it by another way than
        // OK counts as cancelled.
        EXPECT_EQ(s.Dialog_Cancelled, -1);
        UnboundTable& g = *o.bore_table();
        EXPECT_EQ(g.row_count(), 100);
        EXPECT_EQ(o.observation_table()->row_count(), 10000);
        EXPECT_FALSE(o.observation_table()->isVisibleTo(&o));
        EXPECT_EQ(g.model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), "Y - northing [m]");
        // An untouched row is named by its number, padded with blanks to eight characters; typed
        // names are padded the same way.
        EXPECT_EQ(g.text(1, 1), "2       ");
        type(g, 0, Bore_Col_Name, "PW1");
        g.click_cell(0, Bore_Col_Active);
        // Read as 1.5, which the check after the file is read again confirms.
        type(g, 0, Bore_Col_X, "1,5");
        type(g, 0, Bore_Col_Layer, "99999");
        EXPECT_TRUE(g.editing());
        EXPECT_EQ(ui.beeps(), 1);
        // A refused cell stays in edit, so it is cancelled before the next cell is typed.
        g.cancel_edit();
        // "," is read as "."; "1.000,5" would still be read as 1: refused naming the column.
        type(g, 0, Bore_Col_Y, "1.000,5");
        EXPECT_TRUE(g.editing());
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{"Y - northing [m]: \"1.000,5\" is not a number; use a "
                                           "point as the decimal sign and no thousands separator."});
        EXPECT_EQ(s.Observation_Bores(1).y, 0.0f);
        g.cancel_edit();
        click(o, "OK");
    });
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    core::Observation_Record changed;
    // The name in memory is spoiled first. Finding PW1 after the read proves that OK wrote the
    // file.
    s.Observation_Bores(1).name = "X";
    core::Read_Observation_File();
    EXPECT_EQ(s.Observation_Bores(1).name.str(), "PW1     ");
    EXPECT_EQ(s.Observation_Bores(1).active, -1);
    EXPECT_EQ(s.Observation_Bores(1).x, 1.5f);

    // Cancel and the close box restore both tables and the option.
    for (bool close_box : {false, true}) {
        show([&](ObservationList& o) {
            type(*o.bore_table(), 0, Bore_Col_Name, "GONE");
            ui.answer(MsgAnswer::Yes);
            click(o, "Clear_1");
            s.Observation_Option = 2;
            if (close_box)
                o.reject();
            else
                click(o, "Cancel");
        });
        EXPECT_EQ(s.Dialog_Cancelled, -1);
        EXPECT_EQ(s.Observation_Bores(1).name.str(), "PW1     ");
        EXPECT_EQ(s.Observation_Option, 1);
    }
}

TEST_F(MonitoringWindow, BoreFilesAreClearedLoadedAndSavedFromThePage) {
    // This flag changes the headings of the coordinate columns: column 4 is headed Z here and Y -
    // northing in the test before.
    core::Data_Status(2, 5) = 1;
    show([&](ObservationList& o) {
        UnboundTable& g = *o.bore_table();
        EXPECT_EQ(g.model()->headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(),
                  "Z - towards top [m]");
        EXPECT_EQ(g.model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), "Y (Sect.-No.)");
        type(g, 0, Bore_Col_Name, "A");
        ui.answer((dir / "p.BOR").string());
        click(o, "Save_0");
        // The prompt is first answered with No, which must leave the name A, and then with Yes,
        // which puts the row number back as the name.
        ui.answer(MsgAnswer::No);
        click(o, "Clear_0");
        EXPECT_EQ(g.text(0, 1), "A       ");
        ui.answer(MsgAnswer::Yes);
        click(o, "Clear_0");
        EXPECT_EQ(ui.messages().back(), "This will clear the Table of Boreholes. Continue?");
        EXPECT_EQ(g.text(0, 1), "1       ");
        ui.answer((dir / "p.BOR").string());
        click(o, "Load_0");
        EXPECT_EQ(g.text(0, 1), "A       ");
        // The file stops after its second line, with no borehole rows behind it. It is refused,
        // and the table keeps the A loaded before.
        write_bytes(dir / "bad.BOR", "KDWIN5000_BOR_FILE\r\n 2 0 0 0 0\r\n");
        ui.answer((dir / "bad.BOR").string());
        click(o, "Load_0");
        EXPECT_EQ(ui.messages().back(),
                  "The file " + (dir / "bad.BOR").string() + " does not contain the borehole data.");
        EXPECT_EQ(g.text(0, 1), "A       ");

        // Ctrl+Insert and Ctrl+Delete at the current row.
        g.setCurrentIndex(g.model()->index(0, 1));
        // Inserting at row 0 pushes A down to row 1, and deleting row 0 brings it back. The same
        // key without Ctrl returns false, meaning it was not handled here.
        EXPECT_TRUE(o.Table_KeyDown(0, Qt::Key_Insert, true));
        EXPECT_EQ(g.text(1, 1), "A       ");
        EXPECT_FALSE(o.Table_KeyDown(0, Qt::Key_Insert, false));
        EXPECT_TRUE(o.Table_KeyDown(0, Qt::Key_Delete, true));
        EXPECT_EQ(g.text(0, 1), "A       ");
        click(o, "Help");
        click(o, "Cancel");
    });
    EXPECT_EQ(help, std::vector<int>{34});
}

} // namespace
