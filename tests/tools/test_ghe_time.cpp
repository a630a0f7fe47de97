// The operation periods dialog: opening in the three modes, the period table with its checks,
// Load, OK with its save of "ghe.ini", ".ghe" line 27 and the first stress period.

#include "core/companion/stress_periods.h"
#include "core/formats/ghe_file.h"
#include "ghe_fixture.h"
#include "platform/qt/unbound_table.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

namespace qx::test {
namespace {

// Wraps the one periods form that GHE_Time_Form() hands out. As the form is shared, each test
// calls open() to load it afresh before relying on its contents.
struct Periods : GheFixture {
    tools::GHE_Time& time = tools::GHE_Time_Form();

    // Builds the text of a "ghe.ini" whose count matches the rows given. The head uses different
    // spellings such as 24.0 and .5, so that reading and reformatting are tested too. The
    // separators inside a row are left to the caller.
    static std::string ini(const char* mode, const std::vector<std::string>& periods) {
        std::string t = std::string("# ghe_type\r\n") + mode +
                        "\r\n# btime\r\n 24.0 \r\n# atime\r\n 6 \r\n# Tday\r\n .5 \r\n# Tyear\r\n-2 \r\n# "
                        "kappa\r\n1.0\r\n"
                        "# npump\r\n " +
                        std::to_string(periods.size()) + " \r\n# pzeit prate T_in\r\n";
        for (const auto& p : periods)
            t += p + "\r\n";
        return t;
    }
    QLineEdit* field(const char* name) { return child<QLineEdit>(time, name); }
    QRadioButton* option(const char* name) { return child<QRadioButton>(time, name); }
    QString cell(int r, int c) { return time.TDBGrid1().text(r, c); }
    // Loading comes first, as it reads the status cell and the files. Showing the window matters
    // for tests that later ask whether it was closed.
    void open(const tools::Ghe_Time_Design& design = {}) {
        time.load(design);
        time.show();
    }
};

// The mode is the value of Data_Status(1, 5) at the time of loading: 0 gives defaults, 1 reads the
// files, 2 takes over the values of the design dialog.
TEST_F(Periods, OpensInTheThreeModes) {
    // Mode 0 without a file: the defaults and an empty table.
    open();
    EXPECT_TRUE(option("optPeriodical")->isChecked());
    EXPECT_EQ(field("txtOp_length")->text(), "24.0");
    EXPECT_EQ(field("txtTotalTime")->text(), "10.0");
    EXPECT_EQ(time.UserData().rows(), 0);
    EXPECT_TRUE(field("txtOp_Rate")->isVisibleTo(&time));

    // Mode 1 from the main window with a file in individual mode.
    write_bytes(dir / "ghe.ini", ini("individual", {"24\t2.5\t10", "48 1 8"}));
    // 240 hours are 10 days. The box later shows "10" and not the default "10.0", which tells the
    // computed value from the preset one.
    core::state().Period_Length(1) = 240;
    core::Data_Status(1, 5) = 1;
    core::Write_TRN_File();
    open();
    EXPECT_TRUE(option("OptAperiodical")->isChecked());
    EXPECT_FALSE(field("txtOp_length")->isEnabled());
    EXPECT_EQ(field("txtOp_length")->text(), "24");
    // Numbers from the head are formatted anew: 24.0 becomes "24" and .5 becomes "0.5".
    EXPECT_EQ(field("txtRest_Rate")->text(), "0.5");
    EXPECT_EQ(field("txtRest_Temp")->text(), "-2");
    EXPECT_FALSE(field("txtOp_Rate")->isVisibleTo(&time));
    EXPECT_FALSE(field("txtOp_Temp")->isVisibleTo(&time));
    EXPECT_EQ(field("txtTotalTime")->text(), "10");
    EXPECT_TRUE(field("txtTotalTime")->isEnabled());
    // One row of the file is separated by tabs and the other by blanks, and both are split into
    // three cells.
    ASSERT_EQ(time.UserData().rows(), 2);
    EXPECT_EQ(cell(0, 1), "2.5");
    EXPECT_EQ(cell(1, 0), "48");

    // Mode 2 from the design dialog: its seven values, periods from the file, mode and total locked.
    tools::Ghe_Time_Design d;
    // These values differ from the file's cycle of 24 and from the stored 10 days, so the checks
    // show that the design takes precedence while the periods still come from the file.
    d.Op_length = "12";
    d.Op_Rate = "3.5";
    d.TotalTime = "30";
    d.From_Design = true;
    core::Data_Status(1, 5) = 2;
    open(d);
    EXPECT_EQ(field("txtOp_length")->text(), "12");
    EXPECT_EQ(field("txtOp_Rate")->text(), "3.5");
    EXPECT_EQ(field("txtTotalTime")->text(), "30");
    EXPECT_TRUE(field("txtOp_Rate")->isVisibleTo(&time));
    EXPECT_FALSE(option("optPeriodical")->isEnabled());
    EXPECT_FALSE(field("txtTotalTime")->isEnabled());
    EXPECT_TRUE(option("OptAperiodical")->isChecked());
    // Loading itself changes the cell from 2 to 1. A caller that opens the dialog from the design
    // again has to set 2 first.
    EXPECT_EQ(core::Data_Status(1, 5), 1);
    EXPECT_EQ(time.UserData().rows(), 2);
}

TEST_F(Periods, SavingTenDaysSetsTheFirstPeriodAndLineTwentySeven) {
    core::Write_Ghe_File(dir / "model.ghe", core::Ghe_Design{});
    open();
    UnboundTable& t = time.TDBGrid1();
    // The table has no rows yet, so this edits the blank row at the end. Committing its first cell
    // creates the record, and the other two cells can be filled only after that.
    ASSERT_TRUE(t.start_edit(0, 0));
    t.set_editor_text("24");
    t.commit_edit();
    ASSERT_EQ(time.UserData().rows(), 1);
    for (int c = 1; c < 3; ++c) {
        ASSERT_TRUE(t.start_edit(0, c));
        // "1e1" is a valid number and is stored as typed. The saved row below therefore ends with
        // 1e1 and not with 10.
        t.set_editor_text(c == 1 ? "2.5" : "1e1");
        t.commit_edit();
    }
    field("txtTotalTime")->setText("10");
    ui.answer(MsgAnswer::Yes);
    click(time, "cmdOK");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Do you want to save your changes?"});
    // The total of 10 days is turned into hours for the first stress period: 10 * 24 = 240.
    EXPECT_EQ(core::state().Period_Length(1), 240.0f);
    EXPECT_EQ(core::Read_Ghe_File(dir / "model.ghe")[26], " 10 ");
    // No file was read: "individual" and the design dialog's defaults head the periods.
    EXPECT_EQ(bytes("ghe.ini"),
              "# ghe_type\r\nindividual\r\n# btime\r\n 24 \r\n# atime\r\n 24 \r\n# Tday\r\n 0 \r\n"
              "# Tyear\r\n 0 \r\n# kappa\r\n1.0\r\n# npump\r\n 1 \r\n# pzeit prate T_in\r\n"
              "24\t2.5\t1e1\r\n");
    core::state().Period_Length(1) = 0;
    core::Read_TRN_File();
    EXPECT_EQ(core::state().Period_Length(1), 240.0f);
}

// Changes the mode and the operation length of a file that was read, and saves. The mode word
// follows the chosen option and atime the box, while the period row is written back unchanged.
TEST_F(Periods, FileReadOnOpeningKeepsItsFirstLineAndTheModeOfTheCell) {
    write_bytes(dir / "ghe.ini", ini("individual", {"1\t2\t3"}));
    core::Write_Ghe_File(dir / "model.ghe", core::Ghe_Design{});
    open();
    option("optPeriodical")->setChecked(true);
    field("txtRest_length")->setText("6.5");
    ui.answer(MsgAnswer::Yes);
    click(time, "cmdOK");
    EXPECT_TRUE(
        bytes("ghe.ini").starts_with("# ghe_type\r\nperiodical\r\n# btime\r\n 24 \r\n# atime\r\n 6.5 \r\n"));
    EXPECT_TRUE(bytes("ghe.ini").ends_with("# npump\r\n 1 \r\n# pzeit prate T_in\r\n1\t2\t3\r\n"));
}

// A wrong cell holds the user back once and then lets go. The commit reports the text and sets
// Wrong_Format to -1. The next move is sent back to the cell and resets the flag to 0, so a second
// move succeeds.
TEST_F(Periods, WrongCellReturnsTheCurrentCellOnce) {
    open();
    UnboundTable& t = time.TDBGrid1();
    write_bytes(dir / "ghe.ini", ini("individual", {"1\t2\t3", "4\t5\t6"}));
    open();
    t.setCurrentIndex(t.model()->index(0, 0));
    ASSERT_TRUE(t.start_edit(0, 0));
    t.set_editor_text("1,5");
    t.commit_edit();
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Wrong format. Value has to be a number."});
    EXPECT_EQ(time.Wrong_Format, -1);
    t.setCurrentIndex(t.model()->index(1, 2));
    EXPECT_EQ(t.currentIndex().row(), 0);
    EXPECT_EQ(t.currentIndex().column(), 0);
    EXPECT_EQ(time.Wrong_Format, 0);
    // The wrong text is kept for correction and not replaced by the old value, so OK has to check
    // the rows again.
    EXPECT_EQ(cell(0, 0), "1,5");
    t.setCurrentIndex(t.model()->index(1, 2));
    EXPECT_EQ(t.currentIndex().row(), 1);

    // OK refuses the row before asking anything.
    ui.calls.clear();
    // The message counts periods from 1, and the current cell returns to row 0, where the wrong
    // text stands.
    click(time, "cmdOK");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Period 1 needs three numbers."});
    EXPECT_EQ(ui.of_kind("message")[0].title, "Input Error");
    EXPECT_EQ(t.currentIndex().row(), 0);
    EXPECT_TRUE(time.isVisible());
}

TEST_F(Periods, OkRefusesACycleShorterThanTheOperationAndEmptyCells) {
    open();
    // txtOp_length is the cycle. 12 is less than the default operation of 24, whereas the equal 24
    // and 24 set below pass.
    field("txtOp_length")->setText("12");
    click(time, "cmdOK");
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Operation time length must be smaller than cycle time length!"});
    field("txtOp_length")->setText("24");
    UnboundTable& t = time.TDBGrid1();
    // Only the middle cell is filled, so the new row has an empty first and third cell. OK puts
    // the current cell on the first empty one, column 0.
    ASSERT_TRUE(t.start_edit(0, 1));
    t.set_editor_text("2");
    t.commit_edit();
    ui.calls.clear();
    click(time, "cmdOK");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Period 1 needs three numbers."});
    EXPECT_EQ(t.currentIndex().column(), 0);
    // Cancel to the question keeps the window; No closes it without a file.
    time.delete_row(0);
    ui.calls.clear();
    // With the incomplete row deleted the checks pass and each click reaches the question. Cancel
    // belongs to the first click, No to the second.
    ui.answer(MsgAnswer::Cancel).answer(MsgAnswer::No);
    click(time, "cmdOK");
    EXPECT_TRUE(time.isVisible());
    click(time, "cmdOK");
    EXPECT_FALSE(time.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "ghe.ini"));
}

// A total time or periodical value that would be read as another number is refused at OK naming its
// box, before any question: nothing is written and the box keeps its text.
TEST_F(Periods, OkRefusesATypedTextReadAsAnotherNumber) {
    core::Write_Ghe_File(dir / "model.ghe", core::Ghe_Design{});
    // The captions in the messages differ from the names of the boxes: txtOp_length is the cycle,
    // txtRest_length the operation, and the two other boxes are temperature changes. The texts
    // cover a comma, a leading comma, one after a sign and repeated points.
    const struct {
        const char* box;
        const char* caption;
        const char* text;
    } cases[] = {{"txtTotalTime", "Total Time of Operation [days]", "1.000.5"},
                 {"txtTotalTime", "Total Time of Operation [days]", ",5"},
                 {"txtOp_length", "Cycle [h]", "24,5"},
                 {"txtRest_length", "Operation [h]", "1.000.000"},
                 {"txtRest_Rate", "dT [°C/day]", "-,5"},
                 {"txtRest_Temp", "dT [°C/year]", "0,5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        // Loading again restores the defaults, so that the box of this case is the only wrong one
        // and its message comes first.
        open();
        field(c.box)->setText(QString::fromUtf8(c.text));
        ui.calls.clear();
        click(time, "cmdOK");
        EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(c.caption) + ": \"" + c.text +
                                                          "\" is not a number; use a point as the decimal "
                                                          "sign and no thousands separator."});
        EXPECT_TRUE(time.isVisible());
        EXPECT_EQ(field(c.box)->text().toStdString(), c.text);
        EXPECT_FALSE(std::filesystem::exists(dir / "ghe.ini"));
        time.hide();
    }
}

TEST_F(Periods, LoadReplacesTheRowsOrRefusesAFileWithoutCount) {
    write_bytes(dir / "ghe.ini", ini("individual", {"1\t2\t3"}));
    open();
    // The three rows use a tab, a blank and a semicolon as separators. The 7 in the last cell
    // shows that the semicolon splits as well.
    write_bytes(dir / "other.ini", ini("periodical", {"10\t1\t5", "20 2 6", "30;3;7"}));
    ui.answer(std::string((dir / "other.ini").string()));
    click(time, "cmdLoad");
    ASSERT_EQ(time.UserData().rows(), 3);
    EXPECT_EQ(cell(2, 2), "7");
    EXPECT_TRUE(option("optPeriodical")->isChecked());
    EXPECT_EQ(ui.of_kind("open")[0].text, "Load GHE Time Parameters");
    // The recorder keeps the caption of the file dialog as text and its file filter as title.
    EXPECT_EQ(ui.of_kind("open")[0].title, "GHE Time Parameters File (GHE.INI)|GHE.INI");

    // A file without a count is refused as a whole, and the three rows loaded before stay in the
    // table.
    write_bytes(dir / "plain.ini", "# ghe_type\r\nperiodical\r\n");
    ui.answer(std::string((dir / "plain.ini").string()));
    click(time, "cmdLoad");
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{(dir / "plain.ini").string() + " holds no period count."});
    EXPECT_EQ(time.UserData().rows(), 3);
}

// Opened from the design, OK only stores the result in kept() for the caller. The folder and the
// first stress period, which would be 5 * 24 = 120 hours, must stay untouched.
TEST_F(Periods, FromTheDesignTheSaveKeepsThePeriodsAndWritesNothing) {
    write_bytes(dir / "ghe.ini", ini("individual", {"1\t2\t3"}));
    const auto files = folder_bytes(dir.path());
    core::Data_Status(1, 5) = 2;
    tools::Ghe_Time_Design d;
    d.From_Design = true;
    d.Rest_length = "6";
    d.TotalTime = "5";
    open(d);
    UnboundTable& t = time.TDBGrid1();
    const char* cells[3] = {"48", "1", "8"};
    for (int c = 0; c < 3; ++c) {
        // Row 1 is the blank row after the single period of the file, so the three commits append
        // a second period.
        ASSERT_TRUE(t.start_edit(1, c));
        t.set_editor_text(cells[c]);
        t.commit_edit();
        QCoreApplication::processEvents(); // the table learns of the appended row
    }
    ui.answer(MsgAnswer::Yes);
    click(time, "cmdOK");
    EXPECT_TRUE(ui.of_kind("error").empty());
    EXPECT_EQ(folder_bytes(dir.path()), files);
    EXPECT_NE(core::state().Period_Length(1), 120.0f);
    ASSERT_TRUE(time.kept());
    EXPECT_EQ(time.kept()->count, 2);
    // The tail is the column heading followed by the rows joined with tabs, ready to be written
    // below the count.
    EXPECT_EQ(time.kept()->tail, (std::vector<std::string>{"# pzeit prate T_in", "1\t2\t3", "48\t1\t8"}));
    EXPECT_EQ(time.kept()->head.Operation, 6);
    EXPECT_EQ(time.kept()->days, 5);

    // Opened again from the design, the kept periods stand in for the file.
    d.Kept = time.kept();
    core::Data_Status(1, 5) = 2;
    open(d);
    ASSERT_EQ(time.UserData().rows(), 2);
    EXPECT_EQ(cell(1, 0), "48");
    // Opening the dialog clears the earlier result, so a value found afterwards always stems from
    // the current session.
    EXPECT_FALSE(time.kept());
}

TEST_F(Periods, DamagedFileOnOpeningIsReportedAndOffersNoPeriods) {
    std::string text = ini("individual", {"1\t2\t3"});
    // The count now promises nine periods while one row follows, so reading runs past the end of
    // the file and raises error 62.
    text.replace(text.find(" 1 \r\n# pzeit"), 3, " 9 ");
    write_bytes(dir / "ghe.ini", text);
    ui.answer(2); // leave
    open();
    ASSERT_EQ(ui.of_kind("error").size(), 1u);
    EXPECT_EQ(ui.of_kind("error")[0].value, 62);
    EXPECT_EQ(time.UserData().rows(), 0);
    // The file says individual, but as it could not be read completely the dialog falls back to
    // periodical and shows no rows.
    EXPECT_TRUE(option("optPeriodical")->isChecked());
}

TEST_F(Periods, HelpAndCancel) {
    open();
    click(time, "cmdHelp");
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Ground Heat Exchanger - Time Parameters");
    click(time, "cmdQuit");
    EXPECT_FALSE(time.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir / "ghe.ini"));
}

} // namespace
} // namespace qx::test
