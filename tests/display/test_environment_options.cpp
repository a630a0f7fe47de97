// The environment options dialog: loading by editor state, the order and checks of OK, the rows
// kept but never shown, Cancel and the frame's close, the base-map question and the field numbers.

#include "display/contours/contour_levels.h"
#include "display/contours/qt/contour_level_table.h"
#include "display/contours/qt/environment_options.h"
#include "display_fixture.h"
#include "platform/numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

namespace qx::test {
namespace {

using core::state;
using display::Environment_options;

// Drives the environment options dialog through its normal entry point, with a modal handler
// standing in for the user. A test prepares the shared editor state, calls run() with the actions
// to perform, and then checks what OK applied or Cancel left alone. Answers for nested colour and
// message boxes must be queued in ui before run(), because they are consumed while the dialog is
// being worked on. Model paths point into a temporary folder, so level files written by one test
// do not reach another.
struct EnvironmentOptions : DisplayFixture {
    TempDir dir;
    std::vector<int> help;
    std::vector<std::string> tabs_offered; // per opening: the enabled pages and the current one
    int inner_dialogs = 0;

    void SetUp() override {
        DisplayFixture::SetUp();
        auto& s = state();
        core::Set_Model_Paths((dir / "m.qx1").string());
        grid({10, 10, 10}, {5, 5});
        // The sheet of 100 by 50 is the starting point for fields 5 and 6, its right and upper
        // limits.
        s.Model_Header.Sheet_X2 = 100;
        s.Model_Header.Sheet_Y2 = 50;
        hooks().Call_Help = [this](int id) { help.push_back(id); };
    }
    void TearDown() override {
        // The installed handler refers to this fixture and to locals of the last run(), so it has
        // to go before they are used again.
        set_modal_handler({});
        DisplayFixture::TearDown();
    }
    // A dataset editor on one layer of values 1 to 6 with `kind` values per cell.
    void editor(std::int16_t kind, std::int16_t values) {
        // Values count along a row first: cell (3, 1) holds 3, cell (1, 2) holds 1 + 3 = 4 and
        // cell (3, 2) holds 6. Each value layer k gets the same numbers.
        auto& s = state();
        s.Editor_State = 1;
        s.Current_Layer = 1;
        s.Edit_Values_Per_Cell = kind;
        s.Data_Layer_Count = values;
        s.Edit_Parameter_Title = "Initial Head";
        s.Layer_Data.redim({0, 3}, {0, 2}, {1, values});
        for (int k = 1; k <= values; ++k)
            for (int j = 1; j <= 2; ++j)
                for (int i = 1; i <= 3; ++i)
                    s.Layer_Data(i, j, k) = float(i + 3 * (j - 1));
    }
    // Opens the dialog, lets `act` work on it, and returns whether it closed by OK.
    bool run(const std::function<void(Environment_options&)>& act) {
        // The handler holds act by reference, so it is usable only while run() is active; the next
        // run() replaces it.
        set_modal_handler([&](QDialog& dlg) {
            // Nested dialogs arrive at the same handler. They are counted and returned with their
            // result untouched, which keeps act from running on the wrong type and makes the cast
            // below valid.
            if (dlg.objectName() != "Environment_options") {
                ++inner_dialogs; // a dialog opened from this one
                return dlg.result();
            }
            auto& d = static_cast<Environment_options&>(dlg);
            std::string t;
            // One digit per page, then the current index: "010 1" means that only the middle page
            // is enabled and that it is the one showing.
            for (int i = 0; i < 3; ++i)
                t += d.SSTab1->isTabEnabled(i) ? "1" : "0";
            tabs_offered.push_back(t + " " + std::to_string(d.SSTab1->currentIndex()));
            act(d);
            // The result is whatever act left behind. If OK was refused, it is not Accepted, and
            // run() returns false once act has cancelled.
            return d.result();
        });
        return display::Show_Environment_Options();
    }
    static void ok(Environment_options& d) { d.OK->click(); }
};

// A redraw is requested when a field's number differs from the stored one, not when its text does.
// The colour changes in each case, which shows that colour alone does not trigger it.
TEST_F(EnvironmentOptions, RedrawModeFollowsOnlyACoordinateChange) {
    struct Case {
        int field;
        const char* text;
        std::int16_t redraw;
    };
    // Field -1 edits nothing. "100.0" equals the stored 100 and "5 0" reads as 50 because blanks
    // are skipped, so neither is a change; 0.0000001 is one, as no tolerance is applied.
    const Case cases[] = {{-1, "", 0},     {0, "0.0000001", -1}, {0, " 0", 0},  {2, "30", -1},
                          {5, "100.0", 0}, {5, "120", -1},       {6, "5 0", 0}, {3, "-1", -1}};
    for (const Case& c : cases) {
        // State is put back for each case, since an accepted run leaves its coordinates behind and
        // would shift the baseline of the next.
        auto& s = state();
        s.Grid_Left = s.Grid_Top = s.Grid_Angle = 0;
        s.Model_Header.Sheet_X1 = s.Model_Header.Sheet_Y1 = 0;
        s.Model_Header.Sheet_X2 = 100;
        s.Model_Header.Sheet_Y2 = 50;
        s.BaseMap_Shown = -1;
        s.Color_Mesh = 1;
        ui.answer(0x00FF00); // a new grid colour in every case
        EXPECT_TRUE(run([&](Environment_options& d) {
            d.TDBGrid1->click_cell(0, 1);
            if (c.field >= 0) d.ValueEdit[c.field]->setText(c.text);
            ok(d);
        }));
        EXPECT_EQ(s.Redraw_Mode, c.redraw) << c.field << " " << c.text;
        // A coordinate change also drops the shown base map, while an unchanged position keeps it
        // at -1.
        EXPECT_EQ(s.BaseMap_Shown, c.redraw ? 0 : -1) << c.text;
        EXPECT_EQ(s.Color_Mesh, 0x00FF00);
        EXPECT_EQ(s.Dialog_Cancelled, 0);
    }
    // The angle reaches the grid's trigonometry and the cell coordinates.
    EXPECT_FLOAT_EQ(state().Grid_Rad, 0);
    EXPECT_TRUE(run([](Environment_options& d) {
        d.ValueEdit[0]->setText("1000");
        d.ValueEdit[1]->setText("2000");
        d.ValueEdit[2]->setText("30");
        ok(d);
    }));
    auto& s = state();
    EXPECT_FLOAT_EQ(s.Grid_Rad, static_cast<float>(30 * 3.14159265358979 / 180));
    EXPECT_FLOAT_EQ(s.Grid_Cos, static_cast<float>(std::cos(double(s.Grid_Rad))));
    EXPECT_FLOAT_EQ(s.Grid_Sin, 0.5f);
    // The columns are 10 wide, so a first cell still placed from the old left edge of 0 would lie
    // far below 990.
    EXPECT_GT(s.Cell_World_X(1, 1), 990); // the cell coordinates follow the new position
}

// OK writes the switches back as 0 or -1, so a drain switch of 1 returns as -1 while its colour
// stays. Rows that cannot be edited must survive this round trip unchanged.
TEST_F(EnvironmentOptions, TheTableShowsNineRowsAndOkKeepsTheOtherSix) {
    auto& s = state();
    s.Show_Mesh = -1;
    s.Show_Inactive_Cell = -1;
    s.Show_Drain = 1; // any non-zero switch counts as shown
    s.Show_Reservoir = 0;
    s.Show_Time_Variant_Specified_Conc = -1;
    s.Color_Drain = 0x123456;
    s.Color_Tvsc = 0x654321;
    s.Color_FixedHead_Cell = 0x800000;
    editor(1, 1);
    ui.answer(0x0000FF);
    EXPECT_TRUE(run([&](Environment_options& d) {
        UnboundTable& t = *d.TDBGrid1;
        EXPECT_EQ(t.row_count(), 9);
        EXPECT_EQ(t.text(0, 2), "Grid");
        EXPECT_EQ(t.text(8, 2), "Digitized point");
        // Column 0 toggles the switch, column 1 opens the colour dialog and column 2 holds the
        // label.
        t.click_cell(1, 0); // inactive cells hidden by a click
        t.setCurrentIndex(t.model()->index(0, 0));
        t.press_key(' ');   // the grid hidden by Space
        t.click_cell(2, 1); // fixed-head cells recoloured
        ok(d);
    }));
    EXPECT_EQ(s.Show_Mesh, 0);
    EXPECT_EQ(s.Show_Inactive_Cell, 0);
    EXPECT_EQ(s.Color_FixedHead_Cell, 0x0000FF);
    EXPECT_EQ(s.Show_Drain, -1);
    EXPECT_EQ(s.Show_Reservoir, 0);
    EXPECT_EQ(s.Show_Time_Variant_Specified_Conc, -1);
    EXPECT_EQ(s.Color_Drain, 0x123456);
    EXPECT_EQ(s.Color_Tvsc, 0x654321);
    EXPECT_EQ(s.Redraw_Mode, 0);
    // The colour dialog starts from the colour last chosen in it, not from the row's.
    ui.answer(0x00FF00);
    EXPECT_TRUE(run([](Environment_options& d) {
        d.TDBGrid1->click_cell(5, 1);
        ok(d);
    }));
    const auto colours = ui.of_kind("color");
    // Must stop the test here on a mismatch, because the next line indexes the second entry.
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[1].value, 0x0000FF);
    // A row hidden and then cancelled shows as its switch says at the next opening.
    run([](Environment_options& d) {
        d.TDBGrid1->click_cell(7, 0);
        d.Cancel->click();
    });
    // The cancelled click on row 7 must leave no trace: the next opening reads this switch again
    // and shows -1.
    s.Show_Bores = -1;
    run([](Environment_options& d) {
        EXPECT_EQ(d.TDBGrid1->text(7, 0), "-1");
        d.Cancel->click();
    });
}

// Both limits are inclusive. A bad angle blocks the whole OK, so the valid left edge and the zone
// check box entered beside it must stay unapplied too.
TEST_F(EnvironmentOptions, AnglesUpToNinetyDegreesAreAccepted) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // 1e39 exceeds the largest single, about 3.4e38, and so fails in the conversion before the
    // range is considered.
    const Case cases[] = {{"90", true}, {"-90", true}, {"90.5", false}, {"-90.01", false}, {"1e39", false}};
    for (const Case& c : cases) {
        auto& s = state();
        s.Grid_Angle = s.Grid_Left = 0;
        s.Show_Zones = 0;
        ui.calls.clear();
        bool refused = false;
        const bool closed = run([&](Environment_options& d) {
            d.display_zones->setChecked(true);
            d.ValueEdit[2]->setText(c.text);
            d.ValueEdit[0]->setText("7");
            ok(d);
            // A refused OK leaves the dialog open without an Accepted result, so the action has to
            // close it by Cancel.
            refused = d.result() != QDialog::Accepted;
            if (refused) d.Cancel->click();
        });
        EXPECT_EQ(closed, c.accepted) << c.text;
        EXPECT_EQ(refused, !c.accepted) << c.text;
        EXPECT_EQ(s.Grid_Angle, c.accepted ? read_single(c.text) : 0.0f) << c.text;
        EXPECT_EQ(s.Grid_Left, c.accepted ? 7.0f : 0.0f) << c.text;
        EXPECT_EQ(s.Show_Zones, c.accepted ? -1 : 0) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(ui.beeps(), 1) << c.text;
            // Too large for the conversion: a beep and no message.
            const bool too_large = std::string(c.text) == "1e39";
            EXPECT_EQ(ui.messages(), too_large ? std::vector<std::string>{}
                                               : std::vector<std::string>{
                                                     "Please enter an angle between -90 and 90 degrees"});
            // This comes from the Cancel that followed the refusal.
            EXPECT_EQ(s.Dialog_Cancelled, -1);
        }
    }
}

// OK can be pressed from a page that does not contain the faulty field. The dialog must then
// switch to the field's page and focus it. The editor is needed so that the Appearance page is
// enabled at all.
TEST_F(EnvironmentOptions, ARefusedFieldIsShownOnItsPage) {
    editor(1, 1);
    struct Case {
        int field;
        const char* text;
    } cases[] = {{4, "1e39"}, {2, "95"}};
    // The two cases take different routes to refusal: field 4 overflows the conversion, while 95
    // converts but lies outside the angle range.
    for (const Case& c : cases) {
        run([&](Environment_options& d) {
            d.ValueEdit[c.field]->setText(c.text);
            d.SSTab1->setCurrentIndex(0); // OK pressed on the Appearance page
            ok(d);
            EXPECT_NE(d.result(), QDialog::Accepted) << c.text;
            EXPECT_TRUE(d.SSTab1->currentWidget()->isAncestorOf(d.ValueEdit[c.field])) << c.text;
            EXPECT_EQ(d.focusWidget(), d.ValueEdit[c.field]) << c.text;
            d.Cancel->click();
        });
    }
}

// With no editor open, OK still applies coordinates but must neither change the contour choices
// nor write a level file. The choices are preset to unusual values so that an overwrite would
// show.
TEST_F(EnvironmentOptions, WithoutAnEditorOnlyTheCoordinatesAreOffered) {
    auto& s = state();
    s.Editor_State = 0;
    s.Contour_Parameter = 2;
    s.Contour_Display = -1;
    s.Show_Contours = -1;
    s.Contour_Count = 1;
    s.Contour_Table.redim({0, 1});
    s.Contour_Table(1).Level = 7;
    EXPECT_TRUE(run([](Environment_options& d) {
        EXPECT_FALSE(d.TDBGrid2->isEnabled());
        d.ValueEdit[5]->setText("300");
        ok(d);
    }));
    EXPECT_EQ(tabs_offered, std::vector<std::string>{"010 1"});
    EXPECT_EQ(s.Model_Header.Sheet_X2, 300);
    EXPECT_EQ(s.Contour_Parameter, 2);
    EXPECT_EQ(s.Contour_Display, -1);
    // The level table is replaced even so: the single level of 7 gives way to entries 0 to 5, all
    // at zero.
    EXPECT_EQ(s.Contour_Count, 5);
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(s.Contour_Table(k).Level, 0);
    EXPECT_FALSE(std::filesystem::exists(display::Model_Contour_File()));
    // Help with its context number.
    run([](Environment_options& d) {
        d.Help_button->click();
        d.Cancel->click();
    });
    EXPECT_EQ(help, std::vector<int>{80});
}

// Follows the contour page from labels to stored state, then through the level file and back. The
// later steps build on the state the first OK leaves.
TEST_F(EnvironmentOptions, InTheEditorOkWritesTheLevelFileAndTheContouredValue) {
    auto& s = state();
    editor(17, 3);
    s.Edit_Value_Label = "Flow Velocity in x-direction [m/s]:";
    s.Edit_Value_Label_2 = "Flow Velocity in y-direction [m/s]:";
    s.Edit_Value_Label_3 = "Flow Velocity in z-direction [m/s]:";
    EXPECT_TRUE(run([](Environment_options& d) {
        QComboBox& p = *d.contour_parameter;
        ASSERT_EQ(p.count(), 3);
        // The list text is the label cut off before the bracketed unit, which leaves the trailing
        // blank.
        EXPECT_EQ(p.itemText(0), "Flow Velocity in x-direction ");
        EXPECT_EQ(p.itemText(2), "Flow Velocity in z-direction ");
        EXPECT_EQ(p.currentIndex(), 0);
        EXPECT_TRUE(d.TDBGrid2->isEnabled());
        // The list counts from 0 and the stored parameter from 1, so index 2 is stored as 3.
        p.setCurrentIndex(2);
        d.Contour_Visible->setChecked(true);
        d.Contour_fill->setChecked(true);
        d.Check1->setChecked(true);
        ok(d);
    }));
    EXPECT_EQ(tabs_offered, std::vector<std::string>{"111 0"});
    EXPECT_EQ(s.Contour_Parameter, 3);
    EXPECT_EQ(s.Contour_Display, -1);
    EXPECT_EQ(s.Show_Contours, -1);
    // The fill switch is stored as 1, unlike the other switches here, which use -1.
    EXPECT_EQ(s.Show_Fill_Contours, 1);
    EXPECT_EQ(s.Contour_Option, -1);
    // The default levels (eleven) were written to the model's level file and read back next time.
    ASSERT_TRUE(std::filesystem::exists(display::Model_Contour_File()));
    const auto levels = display::Read_Contour_File(display::Model_Contour_File());
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->Count, s.Contour_Count);
    // A marker that is not a level in the file: if opening the dialog reads the file again, it is
    // overwritten, even though the dialog is then cancelled.
    s.Contour_Table(0).Level = -99;
    run([](Environment_options& d) { d.Cancel->click(); });
    EXPECT_NE(s.Contour_Table(0).Level, -99);
    // A click on a heading of the level table opens its dialog once.
    run([&](Environment_options& d) {
        // Emits the header's signal directly, so no mouse position is needed.
        d.TDBGrid2->table().horizontalHeader()->sectionClicked(0);
        d.Cancel->click();
    });
    EXPECT_EQ(inner_dialogs, 1);
    // A kind without a list still keeps the contoured value within the values of a cell.
    editor(5, 2);
    // The parameter is still 3 from the first OK, but a cell now has only two values; it falls
    // back to 1, not to the nearest valid 2.
    EXPECT_TRUE(run([](Environment_options& d) {
        EXPECT_EQ(d.contour_parameter->count(), 0);
        ok(d);
    }));
    EXPECT_EQ(s.Contour_Parameter, 1);
}

TEST_F(EnvironmentOptions, ALevelFileThatCannotBeWrittenIsReportedAndTheRestApplied) {
    auto& s = state();
    editor(1, 1);
    // The folder "missing" is not created, so writing the level file fails while the rest of OK
    // can go on.
    core::Set_Model_Paths((dir / "missing" / "m.qx1").string());
    ui.answer(MsgAnswer::OK); // the damaged-file note of the load, if any
    EXPECT_TRUE(run([](Environment_options& d) {
        // Text after the leading number is ignored and an empty field counts as 0, so neither
        // entry blocks OK.
        d.ValueEdit[0]->setText("12abc");
        d.ValueEdit[1]->setText("");
        ok(d);
    }));
    EXPECT_EQ(s.Grid_Left, 12);
    EXPECT_EQ(s.Grid_Top, 0);
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    bool reported = false;
    // The failure is recognised by the title and the dialog's name in the text, so other messages
    // do not count.
    for (const auto& c : ui.of_kind("message"))
        if (c.title == "Application Error" && c.text.find("Environment_options") != std::string::npos)
            reported = true;
    EXPECT_TRUE(reported);
}

// The question depends on the base map being switched on and on the new sheet reaching beyond it.
// It is asked before anything is applied.
TEST_F(EnvironmentOptions, TheExtentQuestionTakesThePictureSizeFromItsFile) {
    auto& s = state();
    QImage img(500, 500, QImage::Format_RGB32);
    img.fill(Qt::white);
    const std::string picture = (dir / "map.bmp").string();
    ASSERT_TRUE(img.save(QString::fromStdString(picture), "BMP"));
    s.BaseMap_File = picture;
    // The two reference points tie pixel (0, 500) to world (0, 0) and pixel (500, 0) to world
    // (500, 500): one unit per pixel, with y running the opposite way. The 500 by 500 picture
    // therefore covers (0,0)-(500,500).
    s.BaseMap_Px1 = 0;
    s.BaseMap_Py1 = 500;
    s.BaseMap_X1 = 0;
    s.BaseMap_Y1 = 0;
    s.BaseMap_Px2 = 500;
    s.BaseMap_Py2 = 0;
    s.BaseMap_X2 = 500;
    s.BaseMap_Y2 = 500;
    // The returned action copies the two pointers, which stay valid because the callers pass
    // string literals.
    auto extent = [](const char* x2, const char* y2) {
        return [=](Environment_options& d) {
            d.ValueEdit[3]->setText("0");
            d.ValueEdit[4]->setText("0");
            d.ValueEdit[5]->setText(x2);
            d.ValueEdit[6]->setText(y2);
            // An extra edit that shows whether OK applied anything: the left edge becomes 5 only
            // if it went through.
            d.ValueEdit[0]->setText("5");
            d.OK->click();
            if (d.result() != QDialog::Accepted) d.Cancel->click();
        };
    };
    // Switched off: no question.
    s.BaseMap_Mode = 0;
    EXPECT_TRUE(run(extent("1000", "1000")));
    EXPECT_TRUE(ui.messages().empty());
    // Inside the map: no question.
    s.BaseMap_Mode = 1;
    // Limits equal to the map's own edges still count as inside.
    EXPECT_TRUE(run(extent("500", "500")));
    EXPECT_TRUE(ui.messages().empty());
    // Beyond it: No returns with nothing applied, Yes goes on.
    s.Grid_Left = 0;
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(run(extent("1000", "1000")));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "Warning: The extent of the worksheet (0,0)-(1000,1000) exceeds the "
                                "geo-referenced base map (0,0)-(500,500). The base map cannot be displayed. "
                                "Continue anyway?");
    EXPECT_EQ(ui.of_kind("message")[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(s.Grid_Left, 0);
    // Still the 500 accepted by the previous run, not the 1000 just refused.
    EXPECT_EQ(s.Model_Header.Sheet_X2, 500);
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(run(extent("1000", "1000")));
    EXPECT_EQ(s.Model_Header.Sheet_X2, 1000);
}

// A nested dialog can leave the shared flags looking like an accepted change. Leaving by the frame
// or by Cancel must set them back to cancelled and no redraw.
TEST_F(EnvironmentOptions, TheFrameCloseAndCancelApplyNothingEvenAfterASpectrumOk) {
    auto& s = state();
    editor(1, 1);
    for (const char* how : {"frame", "cancel"}) {
        s.Grid_Left = 0;
        s.Show_Zones = 0;
        const bool closed = run([&](Environment_options& d) {
            d.ValueEdit[0]->setText("55");
            d.display_zones->setChecked(true);
            state().Dialog_Cancelled = 0; // a nested colour-spectrum dialog accepted
            state().Redraw_Mode = -1;
            if (std::string(how) == "frame") {
                d.show();
                // close() sends the dialog a close event, as the frame's button does, rather than
                // clicking Cancel.
                d.close();
            } else
                d.Cancel->click();
        });
        EXPECT_FALSE(closed) << how;
        EXPECT_EQ(s.Dialog_Cancelled, -1) << how;
        EXPECT_EQ(s.Redraw_Mode, 0) << how;
        EXPECT_EQ(s.Grid_Left, 0) << how;
        EXPECT_EQ(s.Show_Zones, 0) << how;
    }
}

// Numbers are shown with a blank in place of a plus sign, no zero before the point and seven
// significant digits, so 12345678 becomes 1.234568E+07.
TEST_F(EnvironmentOptions, FieldNumbersBothWays) {
    auto& s = state();
    s.Grid_Left = 0.5f;
    s.Grid_Top = -0.25f;
    s.Grid_Angle = 0;
    s.Model_Header.Sheet_X2 = 12345678;
    run([](Environment_options& d) {
        EXPECT_EQ(d.ValueEdit[0]->text(), " .5");
        EXPECT_EQ(d.ValueEdit[1]->text(), "-.25");
        EXPECT_EQ(d.ValueEdit[2]->text(), " 0");
        EXPECT_EQ(d.ValueEdit[5]->text(), " 1.234568E+07");
        d.Cancel->click();
    });
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // Reading skips blanks and stops at the first character that cannot continue the number: " 1
    // 2.5" gives 12.5, "1,5" gives 1 and "abc" gives 0. Only overflow in either direction is a
    // failure.
    const Case cases[] = {{"12abc", true, 12},     {"", true, 0},          {"abc", true, 0},
                          {" 1 2.5", true, 12.5f}, {"-.25", true, -0.25f}, {"1.5E+3", true, 1500},
                          {"1,5", true, 1},        {"1e39", false, 0},     {"-1e39", false, 0}};
    for (const Case& c : cases) {
        float v = 0;
        EXPECT_EQ(display::Read_Coordinate_Field(c.text, v), c.ok) << c.text;
        // After a failure the output value is not checked, so callers should go by the returned
        // flag.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace qx::test
