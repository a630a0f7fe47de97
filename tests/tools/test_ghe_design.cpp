// The exchanger design dialog: its filter, its checks, the generated grid and files, Load, the
// operation options and the way back to the model dimension dialog.

#include "core/companion/observation_file.h"
#include "core/formats/ghe_file.h"
#include "core/formats/ghe_ini_file.h"
#include "ghe_fixture.h"
#include "structure/qt/grid_number_form.h"

#include "core/companion/stress_periods.h"

#include <QPushButton>

namespace qx::test {
namespace {

using Design = GheFixture;

// Each case types one text with put() and compares what stays in the box and how often the form
// beeped. The filter works by character and not by number syntax: "+-.E" passes whole, while "2,5"
// loses its comma with one beep and becomes "25". "x,y;z" loses all five characters, hence five
// beeps. The boxes txtModel_Temp and txtTotalTime keep letters, so their text has to be judged
// later, at OK.
TEST_F(Design, FilterDropsEveryOtherCharacterWithOneBeepEach) {
    form.load();
    struct Case {
        const char* field;
        const char* typed;
        const char* kept;
        int beeps;
    };
    const Case cases[] = {{"txtLength", "2,5", "25", 1},        {"txtDepth", "a1b", "1", 2},
                          {"txtInner_Cond", "1e-3", "1e-3", 0}, {"txtOp_Rate", "x,y;z", "", 5},
                          {"txtModelPerm", "+-.E", "+-.E", 0},  {"txtModel_Temp", "abc", "abc", 0},
                          {"txtTotalTime", "ten", "ten", 0}};
    for (const Case& c : cases) {
        // The recorder collects calls across the loop. Without the reset, the beeps of the earlier
        // boxes would be added to this case's count.
        ui.calls.clear();
        put(c.field, c.typed);
        EXPECT_EQ(box(c.field)->text().toStdString(), c.kept) << c.field;
        EXPECT_EQ(ui.beeps(), c.beeps) << c.field;
    }
}

// Runs the check function directly on the texts of the form, so message and focus can be compared
// without a message window. Each case starts from the complete example and spoils one or two
// boxes. As the check stops at its first refusal, the expected message also fixes the order of the
// checks.
TEST_F(Design, ChecksInTheirOrderWithMessageAndFocus) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> changes;
        const char* message;
        const char* focus;
    };
    const std::string positive = "Value must be greater than zero!";
    // Several cases sit exactly on a limit and show that equality is refused. The example has
    // length 100 and an outer wall of 0.005, so a depth of 100 fails the first depth check and
    // 100.005 the second. An inner wall of 0.03 on the inner radius 0.02 reaches just the 0.05 of
    // txtInner_and_Outer. An empty length is reported as not greater than zero, but an empty
    // pumping rate as missing. With rate -2 and an empty temperature the rate is named, as it is
    // checked first. txtOp_length holds the cycle, so 12 there falls below the 24 hours of
    // operation.
    const std::vector<Case> cases = {
        {{{"txtLength", ""}}, "Value must be greater than zero!", "txtLength"},
        {{{"txtDepth", "100"}}, "Model depth must be greater than exchanger length!", "txtDepth"},
        {{{"txtExtent", "0.05"}},
         "Model extent must be greater than the radius of the exchanger!",
         "txtExtent"},
        {{{"txtInner", "0.05"}},
         "Inner plus outer radius of exchanger must be greater than the inner radius!",
         "txtInner_and_Outer"},
        {{{"txtOuter_thickness", "-1"}}, "Value must be greater than zero!", "txtOuter_thickness"},
        {{{"txtDepth", "100.005"}},
         "Model depth must be greater than exchanger length plus outer tube wall!",
         "txtDepth"},
        {{{"txtInner_thickness", "0.03"}},
         "Radius of inner and outer tube must be greater than inner radius plus inner tube wall!",
         "txtInner_and_Outer"},
        {{{"txtModel_Temp", ""}}, "Value must be greater than zero!", "txtModel_Temp"},
        {{{"txtOuter_Cap", ""}}, "Value missing, enter a number!", "txtOuter_Cap"},
        {{{"txtModel_Por", "-0.1"}}, "Values below zero not allowed!", "txtModel_Por"},
        {{{"txtOp_Rate", ""}}, "Value missing, enter a number!", "txtOp_Rate"},
        {{{"txtOp_Rate", "0"}}, "Value must be greater than zero!", "txtOp_Rate"},
        {{{"txtOp_Rate", "-2"}, {"txtOp_Temp", ""}}, "Value must be greater than zero!", "txtOp_Rate"},
        {{{"txtOp_Temp", ""}}, "Value missing, enter a number!", "txtOp_Temp"},
        {{{"txtOp_length", "12"}},
         "Operation time length must be smaller than cycle time length!",
         "txtRest_length"},
        {{{"txtTotalTime", ""}}, "Value missing, enter a number!", "txtTotalTime"},
        {{{"txtTotalTime", "0"}}, "Zero or values below zero not allowed!", "txtTotalTime"},
    };
    for (const Case& c : cases) {
        // Refilled for each case, because a box spoiled by the case before would otherwise be
        // refused first.
        fill_design();
        for (const auto& [name, text] : c.changes)
            put(name, text);
        const auto refusal = tools::Ghe_Design_Check(form.texts());
        // An assertion that ends the test, since the next lines dereference the optional result.
        ASSERT_TRUE(refusal) << c.message;
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->focus, c.focus) << c.message;
    }
    // A conductivity of "-" is no empty text and reads 0; equal cycle and operation pass.
    fill_design();
    put("txtInner_Cond", "-");
    EXPECT_FALSE(tools::Ghe_Design_Check(form.texts()));

    // The window shows the refusal and writes nothing.
    fill_design();
    // The same refusal now goes through the OK button, which has to turn it into a message titled
    // "Input Error" and leave before "model.ghe" is created.
    put("txtLength", "");
    ui.calls.clear();
    click_ok();
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Input Error");
    EXPECT_EQ(ui.of_kind("message")[0].icon, MsgIcon::Information);
    EXPECT_FALSE(std::filesystem::exists(dir / "model.ghe"));
}

TEST_F(Design, PumpingRateOfZeroIsRefusedAtOkAndARestRateOfZeroIsNot) {
    // The builder could make nothing of a design without flow: OK refuses it with the focus on the
    // rate, before any file or the grid changes.
    const std::string model_file = bytes("model.qx1");
    // The column count in memory is remembered next to the bytes of the model file, so that a grid
    // generated in memory but not yet saved would be noticed as well.
    const auto ncol = core::state().Model_Header.NCOL;
    fill_design();
    put("txtOp_Rate", "0");
    ui.calls.clear();
    click_ok();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Value must be greater than zero!"});
    EXPECT_EQ(form.focusWidget(), box("txtOp_Rate"));
    EXPECT_FALSE(std::filesystem::exists(dir / "model.ghe"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ghe.ini"));
    EXPECT_EQ(bytes("model.qx1"), model_file);
    // A finished OK sets this status cell to 3, as the second half of the test shows. Here it must
    // still be 0.
    EXPECT_EQ(core::Data_Status(2, 5), 0);
    EXPECT_EQ(core::state().Model_Header.NCOL, ncol);

    // The form stays usable after the refusal: only the two rates change and the next OK goes
    // through. The rest rate may be 0 although the pumping rate may not.
    put("txtOp_Rate", "0.5");
    put("txtRest_Rate", "0");
    ui.calls.clear();
    click_ok();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(core::Data_Status(2, 5), 3);
}

// Follows one complete design from OK to the generated grid, the two observation bores and the
// written files. The expected numbers can be worked out by hand from the radii, the walls, the
// length of 100, the depth of 120 and the extent of 10.
TEST_F(Design, WorkedExampleGridPlacementAndPoints) {
    fill_design();
    // Preset to a cancelled state, so that the 0 below can only come from OK.
    core::state().Dialog_Cancelled = -1;
    click_ok();
    auto& s = core::state();
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    EXPECT_EQ(core::Data_Status(2, 5), 3);
    ASSERT_EQ(s.Model_Header.NCOL, 14);
    EXPECT_EQ(s.Model_Header.NROW, 12);
    EXPECT_EQ(s.Model_Header.NLAY, 1);
    // The first four widths are the inner radius 0.02, the inner wall 0.003, the gap 0.05 - 0.023
    // = 0.027 and the outer wall 0.005. Outside the wall the widths start at twice the wall, 0.01,
    // and double up to 2.56. These nine columns cover 5.11 of the extent of 10, and the last
    // column takes the remaining 4.89 because a further doubling to 5.12 would overshoot. That
    // makes 4 + 9 + 1 = 14 columns.
    const double delr[] = {0.02, 0.003, 0.027, 0.005, 0.01, 0.02, 0.04,
                           0.08, 0.16,  0.32,  0.64,  1.28, 2.56, 4.89};
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(s.DELR(i), static_cast<float>(delr[i - 1])) << i;
    // The first ten rows cover the exchanger length of 100. They are 37.5 high at the middle and
    // shrink by a factor of four towards both ends. The tenth row breaks the pattern with
    // 0.244140625 because it takes up the remainder and brings the sum to exactly 100. Below
    // follow the outer wall of 0.005 and 19.995, which together fill the 20 down to the depth of
    // 120.
    const double delc[] = {0.146484375, 0.5859375, 2.34375,   9.375,       37.5,  37.5,
                           9.375,       2.34375,   0.5859375, 0.244140625, 0.005, 19.995};
    for (int j = 1; j <= 12; ++j)
        EXPECT_EQ(s.DELC(j), static_cast<float>(delc[j - 1])) << j;
    EXPECT_EQ(s.Grid_Top, 120.0f);
    EXPECT_EQ(s.Grid_Left, 0.0f);
    // The sheet is twice as large as the grid in both directions: the columns add up to 10.055,
    // which gives 20.11, and the rows to 120, which gives 240.
    EXPECT_FLOAT_EQ(s.Model_Header.Sheet_X2, 20.11f);
    EXPECT_EQ(s.Model_Header.Sheet_Y2, 240.0f);
    core::Read_Observation_File();
    EXPECT_EQ(s.Observation_Bores(1).name.str(), "1       ");
    EXPECT_EQ(s.Observation_Bores(1).active, -1);
    // Both bores sit at cell centres of the top row. The first is in the middle of the inner tube,
    // 0.02 / 2 = 0.01, the second in the middle of the gap, 0.023 + 0.027 / 2 = 0.0365. The height
    // is the grid top less half the first row, 120 - 0.146484375 / 2 = 119.9267578125.
    EXPECT_EQ(s.Observation_Bores(1).x, 0.01f);
    EXPECT_EQ(s.Observation_Bores(2).x, 0.0365f);
    EXPECT_EQ(s.Observation_Bores(2).y, 119.9267578125f);
    EXPECT_EQ(s.Observation_Bores(2).layer, 1);
    EXPECT_TRUE(s.Model_Header.Model_Description.str().starts_with("GHE - "));

    // The files: the design, "ghe.ini" without periods, the grid.
    const core::Ghe_Lines l = core::Read_Ghe_File(dir / "model.ghe");
    EXPECT_EQ(l[1], " 100 ");
    EXPECT_EQ(l[8], "INNER");
    EXPECT_EQ(l[20], " 24 ");
    EXPECT_EQ(l[26], " 10 ");
    EXPECT_TRUE(bytes("ghe.ini").ends_with("# npump\r\n 0 \r\n# pzeit prate T_in\r\n"));
    EXPECT_TRUE(bytes("model.xy").starts_with(" 14 "));
    EXPECT_EQ(model_key("DIMENSION", "NX"), "14");
}

// Calls the layout function alone with round numbers. The first outer column is twice the outer
// wall, 2 * 0.25 = 0.5. Of the extent of 1.5 exactly 1.0 is then left, which equals the next
// doubling, so the sixth column closes the grid and no column of width zero follows.
TEST_F(Design, OuterColumnsByTheDoublingRule) {
    core::Ghe_Design d;
    d.Length = 10;
    d.Depth = 20;
    d.Inner = 0.1;
    d.Inner_and_Outer = 0.3;
    d.Inner_thickness = 0.05;
    d.Outer_thickness = 0.25;
    d.Extent = 1.5;
    tools::Ghe_Grid g = tools::Ghe_Grid_Layout(d);
    EXPECT_EQ(g.NCOL, 6);
    EXPECT_EQ(g.DELR[4], 0.5f);
    EXPECT_EQ(g.DELR[5], 1.0f);
    // An extent smaller than the first outer width of 0.5 gives a single outer column cut to 0.4,
    // so five columns remain.
    d.Extent = 0.4;
    g = tools::Ghe_Grid_Layout(d);
    EXPECT_EQ(g.NCOL, 5);
    EXPECT_EQ(g.DELR[4], 0.4f);
}

// OK rewrites the head of an existing "ghe.ini" from the form but takes over its period count and
// rows.
TEST_F(Design, ExistingPeriodsAreCarriedAndAnUnreadableTableIsDropped) {
    write_bytes(dir / "ghe.ini",
                "# ghe_type\r\nindividual\r\n# btime\r\n 1 \r\n# atime\r\n 1 \r\n# Tday\r\n 0 \r\n"
                "# Tyear\r\n 0 \r\n# kappa\r\n1.0\r\n# npump\r\n 3 \r\n# pzeit prate T_in\r\n"
                "10\t1\t5\r\n20 2 6\r\n30,3,7\r\n");
    fill_design();
    put("txtRest_length", "12");
    put("txtRest_Temp", "-1.5");
    click_ok();
    // The rows come back byte for byte, with their tabs, blanks and commas, so they are copied as
    // text and not formatted again. The head shows which box feeds which entry: txtRest_length
    // gives atime 12 and txtRest_Temp gives Tyear -1.5. A positive number has a blank in the place
    // of the sign, a negative one does not.
    EXPECT_EQ(bytes("ghe.ini"),
              "# ghe_type\r\nperiodical\r\n# btime\r\n 24 \r\n# atime\r\n 12 \r\n# Tday\r\n 0 \r\n"
              "# Tyear\r\n-1.5 \r\n# kappa\r\n1.0\r\n# npump\r\n 3 \r\n# pzeit prate T_in\r\n"
              "10\t1\t5\r\n20 2 6\r\n30,3,7\r\n");

    // This file ends before any count or table. The user is told, and OK still completes with a
    // count of 0 and status 3.
    write_bytes(dir / "ghe.ini", "# ghe_type\r\nindividual\r\n");
    fill_design();
    ui.calls.clear();
    click_ok();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{
                                 "ghe.ini holds no readable period table; it is written without periods."});
    EXPECT_TRUE(bytes("ghe.ini").ends_with("# npump\r\n 0 \r\n# pzeit prate T_in\r\n"));
    EXPECT_EQ(core::Data_Status(2, 5), 3);
}

// Writes a design with OK and reads it back with Load, then alters the text of that file step by
// step to find out what Load accepts.
TEST_F(Design, LoadFillsTheFieldsOfAWrittenDesign) {
    fill_design();
    put("txtModelPerm", "1.23456789E-12");
    form.findChild<QRadioButton*>("optOuter")->setChecked(true);
    click_ok();
    const std::string written = bytes("model.ghe");

    form.load();
    // The answer is queued before the click, because Load asks for the file name while the click
    // is still being handled.
    ui.answer(std::string((dir / "model.ghe").string()));
    click(form, "cmdLoad");
    EXPECT_EQ(box("txtLength")->text(), "100");
    // Numbers come back in the program's own notation and not as typed: 0.02 loses its leading
    // zero, and 1.23456789E-12 is rounded to seven significant digits.
    EXPECT_EQ(box("txtInner")->text(), ".02");
    EXPECT_EQ(box("txtModelPerm")->text(), "1.234568E-12");
    EXPECT_EQ(box("txtTotalTime")->text(), "10");
    EXPECT_TRUE(form.findChild<QRadioButton*>("optOuter")->isChecked());
    EXPECT_EQ(ui.of_kind("open")[0].text, "Load Ground Heat Exchanger Parameters");

    // "INNER" between blanks selects the inner tube, "inner" does not.
    std::string text = written;
    text.replace(text.find("OUTER"), 5, "  INNER  ");
    write_bytes(dir / "other.GHE", text);
    ui.answer(std::string((dir / "other.GHE").string()));
    click(form, "cmdLoad");
    EXPECT_TRUE(form.findChild<QRadioButton*>("optInner")->isChecked());
    // The previous load selected the inner tube. That makes the next check meaningful: the outer
    // option can only be set again if Load really selects it for the lower-case word.
    text.replace(text.find("  INNER  "), 9, "inner");
    write_bytes(dir / "other.GHE", text);
    ui.answer(std::string((dir / "other.GHE").string()));
    click(form, "cmdLoad");
    EXPECT_TRUE(form.findChild<QRadioButton*>("optOuter")->isChecked());

    // Wrong headers change nothing; neither does a cancelled file dialog.
    put("txtLength", "55");
    // Only the case of the 19 letters changes, so the refusal shows that Load compares the
    // headings exactly.
    text.replace(text.find("Material Properties"), 19, "material properties");
    write_bytes(dir / "other.GHE", text);
    ui.calls.clear();
    ui.answer(std::string((dir / "other.GHE").string()));
    click(form, "cmdLoad");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"File is of wrong format."});
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(box("txtLength")->text(), "55");
    ui.answer(std::string());
    click(form, "cmdLoad");
    EXPECT_EQ(box("txtLength")->text(), "55");
}

TEST_F(Design, AperiodicalAsksAndOpensThePeriodsDialog) {
    fill_design();
    auto* aperiodical = form.findChild<QRadioButton*>("OptAperiodical");
    // No: back to periodical with the fields enabled.
    ui.answer(MsgAnswer::No);
    // The change of the option asks its question at once, inside setChecked(), so the queued
    // answer has been used when the call returns.
    aperiodical->setChecked(true);
    EXPECT_TRUE(form.findChild<QRadioButton*>("optPeriodical")->isChecked());
    EXPECT_TRUE(box("txtOp_length")->isEnabled());
    EXPECT_EQ(core::Data_Status(1, 5), 0);

    // Yes: the periods dialog opens with the cell at 2; cancelled, the cell is 1.
    std::vector<int> modes;
    // The handler stands in for the user while a modal dialog runs. It is called after the periods
    // dialog has been loaded, which is why the recorded cell is already 1.
    set_modal_handler([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "GHE_Time");
        modes.push_back(core::Data_Status(1, 5));
        click(d, "cmdQuit");
        return 0;
    });
    ui.answer(MsgAnswer::Yes);
    aperiodical->setChecked(true);
    EXPECT_EQ(modes, std::vector<int>{1}); // the periods dialog's own load selected "Aperiodical"
    EXPECT_EQ(core::Data_Status(1, 5), 1);
    // Leaving the periods dialog without saving does not take back the choice: the option stays
    // aperiodical and the boxes for the periodical operation stay locked.
    EXPECT_TRUE(aperiodical->isChecked());
    EXPECT_FALSE(box("txtOp_length")->isEnabled());
}

// Runs the design and the periods dialog nested, once left with Cancel and once with OK. Periods
// saved in the inner dialog are only held by the design, and the design's OK is what writes them.
TEST_F(Design, PeriodsSavedFromTheDesignReachTheFilesOnlyWithItsOk) {
    // The ".TRN" file has to exist before the snapshot, otherwise the comparison after Cancel
    // could not show that it was left alone.
    core::Write_TRN_File();
    const auto files = folder_bytes(dir.path());
    const float period = core::state().Period_Length(1);
    // One period row saved in the periods dialog, then the design's Cancel: nothing changes.
    auto aperiodical_with_one_period = [&] {
        set_modal_handler([&](QDialog& d) {
            type_period_rows(d, {{"24", "2.5", "10"}});
            click(d, "cmdOK");
            return 0;
        });
        // The first Yes goes to the question raised by the option, the second to the save question
        // of the periods dialog.
        ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes);
        form.findChild<QRadioButton*>("OptAperiodical")->setChecked(true);
        // Ends the replacement made inside the outer handler, so that the periods handler does not
        // answer a later dialog. The second run therefore sets its outer handler again.
        set_modal_handler(nullptr);
    };
    set_modal_handler([&](QDialog&) {
        fill_design();
        aperiodical_with_one_period();
        click(form, "cmdQuit");
        return 0;
    });
    tools::Show_Ground_Heat_Exchanger();
    EXPECT_EQ(folder_bytes(dir.path()), files);
    EXPECT_EQ(core::state().Period_Length(1), period);
    EXPECT_EQ(core::Data_Status(1, 5), 0);

    // The same with the design's OK: "ghe.ini" with the period, ".TRN" and the model file follow.
    set_modal_handler([&](QDialog&) {
        fill_design();
        aperiodical_with_one_period();
        click_ok();
        return 0;
    });
    tools::Show_Ground_Heat_Exchanger();
    EXPECT_TRUE(form.result() == QDialog::Accepted);
    EXPECT_EQ(bytes("ghe.ini"),
              "# ghe_type\r\nindividual\r\n# btime\r\n 24 \r\n# atime\r\n 24 \r\n# Tday\r\n 0 \r\n"
              "# Tyear\r\n 0 \r\n# kappa\r\n1.0\r\n# npump\r\n 1 \r\n# pzeit prate T_in\r\n"
              "24\t2.5\t10\r\n");
    EXPECT_EQ(core::Data_Status(1, 5), 1);
    EXPECT_EQ(model_key("MENUSTATE", "MENU_1_5"), "1");
    // Cleared in memory so that the value below must come from the ".TRN" file: 10 days of 24
    // hours give 240.
    core::state().Period_Length(1) = 0;
    core::Read_TRN_File();
    EXPECT_EQ(core::state().Period_Length(1), 240.0f);
}

// Starts from the model dimension dialog, chooses the exchanger option there and cancels the
// design. The order of the recorded dialog names proves the way back.
TEST_F(Design, CancelShowsTheModelDimensionDialogAgainInTheGridCommand) {
    core::state().Feature_Flag = -1;
    std::vector<std::string> shown;
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        // The size test tells the first showing from the second. Without it the dialog shown again
        // would choose the exchanger once more and the two dialogs would alternate without end.
        if (d.objectName() == "Grid_Number" && shown.size() == 1)
            d.findChild<QRadioButton*>("optGHE")->setChecked(true);
        else if (d.objectName() == "Ground_Heat_Exchanger")
            click(d, "cmdQuit");
        else
            click(d, "Cancel");
        return 0;
    });
    // The dimension dialog reaches the design only through this hook, so the test has to connect
    // the two itself.
    hooks().Ground_Heat_Exchanger = [] { tools::Show_Ground_Heat_Exchanger(); };
    structure::Show_Grid_Number();
    EXPECT_EQ(shown, (std::vector<std::string>{"Grid_Number", "Ground_Heat_Exchanger", "Grid_Number"}));
    EXPECT_NE(core::state().Dialog_Cancelled, 0);
    EXPECT_EQ(core::Data_Status(2, 5), 0);
}

} // namespace
} // namespace qx::test
