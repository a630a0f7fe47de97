/*
 * Checks the stress-period table at two levels: the functions that test and store an entry, and
 * the dialog that calls them from its cells, headings and buttons. An entry function returns a
 * refusal with its message, or nothing when the value was stored. Stored changes feed the derived
 * totals and period numbers in the global core state, which the dialog shows in its label. Further
 * tests cover the window's fit to its columns, and the writing and reading of time parameter
 * files.
 */
#include "structure/structure_fixture.h"

#include "common/table_keys.h"
#include "common/typed_number_texts.h"

#include "core/companion/stress_periods.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "structure/qt/small_dialogs.h"
#include "structure/qt/temporal_discretization_form.h"
#include "structure/stress_period_table.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace qx;
using namespace qx::structure;
using qx::test::StructureFixture;

struct StressPeriodDialog : StructureFixture {
    void SetUp() override {
        StructureFixture::SetUp();
        // The folder has no such file yet, so the read fills in the defaults that the tests build
        // on: length 1, one time step and 50000 transport steps for a period.
        core::Read_TRN_File(); // period 1 active, unit seconds
        core::Count_Active_Periods();
        ui.calls.clear();
    }
    // Opens the dialog and runs act on it. A heading click may open the one-value dialog inside;
    // the same handler then types one_value and confirms, or cancels when one_value is empty.
    void show(const std::function<void(Temporal_Discretization&)>& act, const std::string& one_value = {}) {
        set_modal_handler([&](QDialog& d) {
            if (auto* o = qobject_cast<OneValue*>(&d)) {
                if (one_value.empty()) {
                    click(*o, "Command1_1");
                } else {
                    set_text(*o, "Text1", one_value.c_str());
                    click(*o, "Command1_0");
                }
                return d.result();
            }
            auto& t = static_cast<Temporal_Discretization&>(d);
            // Shown for real, because widths, focus and key input depend on a window that has been
            // laid out.
            t.show();
            act(t);
            t.hide();
            return d.result();
        });
        Show_Temporal_Discretization();
    }
    // The commit may be refused, which leaves the cell in edit; a test that goes on to the same
    // cell cancels it first.
    static void type(UnboundTable& t, int row, int col, const char* text) {
        ASSERT_TRUE(t.start_edit(row, col, text[0]));
        t.set_editor_text(text);
        t.commit_edit();
    }
};

TEST_F(StressPeriodDialog, CellEntriesAreCheckedBeforeTheyAreStored) {
    auto& s = core::state();
    const std::string single_range = "is too large; it takes numbers from -3.4E+38 to 3.4E+38.";
    const std::string advice = "is not a number; use a point as the decimal sign and no thousands separator.";
    const struct {
        int col;
        const char* text;
        // The cases run on the same period without a reset, so an accepted value stays until a
        // later case replaces it.
        std::optional<std::string> refusal; // nothing: accepted
        MsgIcon icon = MsgIcon::Critical;
    } cases[] = {
        {Col_Time_Steps, "99999999", std::nullopt},
        {Col_Time_Steps, "100000000", "The number of time steps must be < 100000000"},
        {Col_Time_Steps, "-1", "Negative values are not allowed."},
        {Col_Length, "-0.5", "Negative values are not allowed."},
        {Col_Length, "2,5", std::nullopt},
        {Col_Max_Transport_Steps, "0",
         "Valid range of the maximum number of transport steps is 1 to 2147483647."},
        {Col_Max_Transport_Steps, "0.4",
         "Valid range of the maximum number of transport steps is 1 to 2147483647."},
        {Col_Max_Transport_Steps, "2147483648",
         "Valid range of the maximum number of transport steps is 1 to 2147483647."},
        {Col_Max_Transport_Steps, "2147483647", std::nullopt},
        {Col_Max_Transport_Steps, "2.5", std::nullopt},
        {Col_Temperature_Shift, "-3", std::nullopt},
        {Col_Multiplier, "-1.5", std::nullopt},
        {Col_Monitoring_Frequency, "1e39", "Monitoring Frequency: \"1e39\" " + single_range,
         MsgIcon::Exclamation},
        {Col_Length, "1e400", "Length: \"1e400\" " + single_range, MsgIcon::Exclamation},
        {Col_Length, "-1,5e39", "Length: \"-1,5e39\" " + single_range, MsgIcon::Exclamation},
        {Col_Time_Steps, "1e400", "Time Steps: \"1e400\" " + single_range, MsgIcon::Exclamation},
        {Col_Temperature_Shift, "1e400", "Temperature Shift: \"1e400\" " + single_range,
         MsgIcon::Exclamation},
        {Col_Multiplier, "1e400", "Multiplier (Transport): \"1e400\" " + single_range, MsgIcon::Exclamation},
        {Col_Max_Transport_Steps, "1e400",
         "Valid range of the maximum number of transport steps is 1 to 2147483647."},
        {Col_Length, "1.000,5", "Length: \"1.000,5\" " + advice, MsgIcon::Exclamation},
        {Col_Length, "1.000.000", "Length: \"1.000.000\" " + advice, MsgIcon::Exclamation},
    };
    for (const auto& c : cases) {
        // Copies the period table out of the state, as the reference for what a refusal must leave
        // alone.
        const core::StressPeriodTable before = s;
        const auto r = Period_Cell_Entry(1, c.col, c.text);
        if (!c.refusal) {
            EXPECT_FALSE(r) << c.text;
            continue;
        }
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->text, *c.refusal);
        EXPECT_EQ(r->icon, c.icon) << c.text;
        EXPECT_EQ(r->title, "");
        EXPECT_EQ(s.Period_Time_Steps(1), before.Period_Time_Steps(1));
        EXPECT_EQ(s.Period_Max_Transport_Steps(1), before.Period_Max_Transport_Steps(1));
        EXPECT_EQ(s.Period_Length(1), before.Period_Length(1)) << c.text;
        EXPECT_EQ(s.Period_Monitor_Frequency(1), before.Period_Monitor_Frequency(1)) << c.text;
    }
    // A single cannot hold 99999999, as its steps are 8 apart at this size, so both the stored
    // value and this constant are 100000000. That explains the total below. The limit has to be
    // tested on the typed number, before it is rounded.
    EXPECT_EQ(s.Period_Time_Steps(1), 99999999.0f);
    EXPECT_EQ(s.Period_Length(1), 2.5f);
    // 2.5 transport steps round to the even whole number 2. In the same way 0.4 rounds to 0 and
    // falls below the range.
    EXPECT_EQ(s.Period_Max_Transport_Steps(1), 2);
    EXPECT_EQ(s.Total_Time_Steps, 100000000);
}

// The cells read "," as "."; a text that would still be read as another number, or whose number is too
// large for the field, is refused naming its column, and the cell stays in editing with the text
// typed. A text without a number reads as 0.
TEST_F(StressPeriodDialog, ACellReadAsAnotherNumberIsRefusedNamingItsColumn) {
    auto& s = core::state();
    // The folder's content is noted first, so that the comparison at the end shows that no file
    // was added.
    const auto files = folder();
    show([&](Temporal_Discretization& d) {
        auto& t = d.TDBGrid1();
        const std::pair<const char*, const char*> refused[] = {{"1.000,5", test::kNotANumber},
                                                               {"1.000.000", test::kNotANumber},
                                                               {"2.5.0", test::kNotANumber},
                                                               {"1e400", test::kTooLargeForSingle},
                                                               {"1,5e39", test::kTooLargeForSingle}};
        // Each text is refused in turn, and the edit is then cancelled so that the next one starts
        // from the stored 1.
        for (const auto& [typed, why] : refused) {
            ui.calls.clear();
            type(t, 0, Col_Length, typed);
            EXPECT_EQ(ui.messages(), std::vector<std::string>{test::refusal_of("Length", typed, why)})
                << typed;
            EXPECT_FALSE(test::error_trap_shown(ui)) << typed;
            EXPECT_TRUE(t.editing()) << typed;
            EXPECT_EQ(t.editor_text().toStdString(), typed);
            EXPECT_EQ(s.Period_Length(1), 1.0f) << typed;
            t.cancel_edit();
        }
        // A comma alone is the decimal sign here, and a text without a number reads as 0.
        type(t, 0, Col_Length, ",5");
        EXPECT_EQ(s.Period_Length(1), 0.5f);
        type(t, 0, Col_Length, "abc");
        EXPECT_EQ(s.Period_Length(1), 0.0f);
        click(d, "Cancel_Button");
    });
    EXPECT_FALSE(test::error_trap_shown(ui));
    EXPECT_EQ(folder(), files); // nothing written, no error.log line
}

TEST_F(StressPeriodDialog, TheTotalOfTimeStepsStaysWithin32Bits) {
    auto& s = core::state();
    for (int p = 1; p <= 23; ++p) {
        s.Period_Active(p) = -1;
        s.Period_Time_Steps(p) = 90000000.0f;
    }
    core::Count_Active_Periods();
    // 23 periods of 90000000 steps make 2070000000, which leaves 77483647 up to the limit.
    EXPECT_EQ(s.Total_Time_Steps, 2070000000);
    // One more period, a larger cell or a column-wide value would pass 2147483647.
    s.Period_Time_Steps(24) = 80000000.0f;
    const std::string limit = "The total number of time steps must not exceed 2147483647.";
    // Switching on 80000000 more steps would give 2150000000. The call is repeated for its text; a
    // refusal leaves the period off, so the second call gives the same answer.
    ASSERT_TRUE(Period_Switch(24, true));
    EXPECT_EQ(Period_Switch(24, true)->text, limit);
    EXPECT_EQ(s.Period_Active(24), 0);
    // With a single step the period fits, and the total becomes 2070000001.
    s.Period_Time_Steps(24) = 1.0f;
    EXPECT_FALSE(Period_Switch(24, true));
    // Judged by the total it would lead to: the period's present 1 is replaced, not added to,
    // which gives 2150000000.
    const auto cell = Period_Cell_Entry(24, Col_Time_Steps, "80000000");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text, limit);
    EXPECT_EQ(s.Period_Time_Steps(24), 1.0f);
    // The value would go to all 24 active periods: 24 * 90000000 = 2160000000. It is refused as a
    // whole, so no period takes it.
    const auto column = Period_Column_Entry(Col_Time_Steps, 90000000.0f, "90000000");
    ASSERT_TRUE(column);
    EXPECT_EQ(column->text, limit);
    EXPECT_EQ(s.Period_Time_Steps(24), 1.0f);
    EXPECT_EQ(s.Total_Time_Steps, 2070000001);
    // The 64-bit sum agrees with the stored 32-bit one, so nothing has wrapped.
    EXPECT_EQ(Total_Time_Steps_64(), s.Total_Time_Steps);
}

TEST_F(StressPeriodDialog, ColumnEntriesReachActivePeriodsOnly) {
    auto& s = core::state();
    // Periods 1 and 3 are active and period 2 is not. The length 10 reaches the two, which makes a
    // total time of 20, while period 2 keeps 1.
    s.Period_Active(3) = -1;
    EXPECT_FALSE(Period_Column_Entry(Col_Length, 10, "10"));
    EXPECT_EQ(s.Period_Length(1), 10.0f);
    EXPECT_EQ(s.Period_Length(3), 10.0f);
    EXPECT_EQ(s.Period_Length(2), 1.0f);
    EXPECT_EQ(s.Total_Simulation_Time, 20.0);
    EXPECT_TRUE(Period_Column_Entry(Col_Time_Steps, 100000000.0f, "100000000"));
    // 99999992 is the nearest single below 100000000, hence the largest one that passes.
    EXPECT_FALSE(Period_Column_Entry(Col_Time_Steps, 99999992.0f, "99999992"));
    EXPECT_TRUE(Period_Column_Entry(Col_Max_Transport_Steps, 0, "0"));
    // As a single this number becomes 2147483648, one more than a 32-bit integer holds. The entry
    // is still accepted, and exactly 2147483647 is stored.
    EXPECT_FALSE(Period_Column_Entry(Col_Max_Transport_Steps, 2147483647.0f, "2147483647"));
    EXPECT_EQ(s.Period_Max_Transport_Steps(3), 2147483647);
    EXPECT_EQ(s.Period_Max_Transport_Steps(2), 50000);
}

TEST_F(StressPeriodDialog, UnitChangesRescaleLengthsOnly) {
    auto& s = core::state();
    // Units run from 1, seconds, through minutes, hours and days to 5, years; 0 has no fixed
    // length. A year counts as 365.25 days: 8766 hours, 525960 minutes or 31557600 seconds. A
    // change from or to 0, or one without auto_update, sets the unit and leaves the lengths as
    // they are.
    const struct {
        int from, to;
        bool auto_update;
        float length;
    } cases[] = {
        {4, 3, true, 24}, {3, 5, true, 1.0f / 8766},     {0, 4, true, 1},      {4, 0, true, 1},
        {4, 3, false, 1}, {1, 5, true, 1.0f / 31557600}, {5, 2, true, 525960},
    };
    for (const auto& c : cases) {
        s.Time_Unit = static_cast<std::int16_t>(c.from);
        s.Period_Length(1) = 1;
        // Period 50 is not active, yet its length is converted too, so it is right when the period
        // is switched on later.
        s.Period_Length(50) = 1;
        s.Period_Temperature_Shift(1) = 2;
        Change_Time_Unit(c.to, c.auto_update);
        EXPECT_FLOAT_EQ(s.Period_Length(1), c.length) << c.from << " " << c.to;
        EXPECT_FLOAT_EQ(s.Period_Length(50), c.length);
        // The temperature shift is not a time and stays 2.
        EXPECT_EQ(s.Period_Temperature_Shift(1), 2.0f);
        EXPECT_EQ(s.Time_Unit, c.to);
    }
}

TEST_F(StressPeriodDialog, TotalsAndTheDialogsTable) {
    auto& s = core::state();
    // The one active period is the fifth. Numbering counts active periods, so row 4 shows 1 and
    // row 0 shows nothing.
    s.Period_Active(1) = 0;
    s.Period_Active(5) = -1;
    s.Period_Length(5) = 365;
    s.Time_Unit = 4;
    s.Simulation_Mode = 2;
    show(
        [&](Temporal_Discretization& d) {
            auto& t = d.TDBGrid1();
            EXPECT_EQ(t.row_count(), 100);
            EXPECT_EQ(t.text(4, Col_Period), "1");
            EXPECT_EQ(t.text(0, Col_Period), "");
            EXPECT_EQ(
                child<QLabel>(d, "Label")->text(),
                "Total Period Number = 1\r\nTotal Time Steps = 1\r\nTotal Simulation Time = 3.65E+2 days");
            EXPECT_TRUE(child<QRadioButton>(d, "FlowSimulationType_1")->isChecked());
            // Switching period 2 on renumbers; the header of "Active" only beeps.
            t.click_cell(1, Col_Active);
            EXPECT_EQ(t.text(4, Col_Period), "2");
            t.click_header(Col_Active);
            EXPECT_EQ(ui.beeps(), 1);
            type(t, 1, Col_Time_Steps, "100000000");
            // The refused number leaves both the stored steps and the text of the cell at 1.
            EXPECT_EQ(s.Period_Time_Steps(2), 1.0f);
            EXPECT_EQ(t.text(1, Col_Time_Steps), "1");
            type(t, 1, Col_Length, "5");
            t.click_header(Col_Length); // column value 10
            // The 5 just typed is replaced by the column value 10, which period 5 gets as well.
            // Period 3 is inactive and keeps 1.
            EXPECT_EQ(s.Period_Length(2), 10.0f);
            EXPECT_EQ(s.Period_Length(3), 1.0f);
            child<QComboBox>(d, "Time_unit_combo")->setCurrentIndex(0);
            // The two active periods have 10 each, which makes 20, shown as 2.E+1. Going to unit 0
            // converts nothing.
            EXPECT_TRUE(child<QLabel>(d, "Label")->text().endsWith(" 2.E+1 time units"));
            click(d, "Help_button");
            click(d, "OK");
        },
        "10");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"The number of time steps must be < 100000000"});
    EXPECT_EQ(s.Dialog_Cancelled, 0);
    // Two active periods, 2 and 5, and both the chosen unit 0 and the simulation mode survive OK.
    EXPECT_EQ(s.Model_Header.NPER, 2);
    EXPECT_EQ(s.Time_Unit, 0);
    EXPECT_EQ(s.Simulation_Mode, 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_EQ(help, std::vector<int>{87});
    const std::string trn = bytes("model.TRN");
    // The file starts with the period count and the unit, followed by three lines for each period.
    // Period 1 was switched off, so its first line begins with 0.
    const std::string head = "100            0 \r\n 0  1  1  1\r\n 0  50000\r\n 1\r\n";
    EXPECT_EQ(trn.substr(0, head.size()), head);
    // An active period with the length 10, followed by an inactive one. Periods 2 and 5 both look
    // like this.
    EXPECT_NE(trn.find("-1  10  1  1\r\n 0  50000\r\n 1\r\n 0  1  1"), std::string::npos);
}

TEST_F(StressPeriodDialog, TheWindowIsAsWideAsTheTablesColumnsWithNoEmptyWidthBesideThem) {
    show([&](Temporal_Discretization& d) {
        // The layout is settled by pending events, so they are handled before anything is
        // measured.
        QApplication::processEvents();
        // The base class reference is needed because QTableView makes sizeHintForColumn protected,
        // while it is public here.
        const QAbstractItemView& t = d.TDBGrid1();
        const QHeaderView& h = *d.TDBGrid1().horizontalHeader();
        // The columns reach the table's right edge, and the last is no wider than its heading or
        // its cells need: the window holds the columns and no more.
        EXPECT_EQ(h.length(), d.TDBGrid1().viewport()->width());
        const int last = h.count() - 1;
        EXPECT_LE(h.sectionSize(last), std::max(heading_width(h, last), t.sizeHintForColumn(last)));
        EXPECT_LE(d.width(), 1280);
        // Wider, the window gives the room to the last column.
        d.resize(d.width() + 100, d.height());
        // The table follows the new window size through events, so its columns can be compared
        // with the viewport only after these.
        QApplication::processEvents();
        EXPECT_EQ(h.length(), d.TDBGrid1().viewport()->width());
    });
}

// A unit change that widens the Length column widens the window with it, so that every heading
// stays whole without a horizontal scroll bar; a narrower column narrows the window again. The
// window stays on the screen.
TEST_F(StressPeriodDialog, TheWindowFollowsItsColumnsWidths) {
    show([&](Temporal_Discretization& d) {
        QApplication::processEvents();
        auto& t = d.TDBGrid1();
        const QAbstractItemView& items = t;
        QHeaderView& h = *t.horizontalHeader();
        auto* unit = child<QComboBox>(d, "Time_unit_combo");
        // The width at opening is the yardstick for the widening below.
        const int opened = d.width();
        // Period 1 "400", Tab; unit seconds; row 2 "1", Enter; seconds, then days.
        t.setCurrentIndex(t.model()->index(0, Col_Length));
        // The tab ends the entry and stores it, as it would for a user.
        test::type_in_table(t, "400\t");
        unit->setCurrentIndex(1);
        t.setCurrentIndex(t.model()->index(1, Col_Length));
        test::type_in_table(t, "1");
        // The editor is the widget set on the current cell, so Enter goes there and not to the
        // table.
        QTest::keyClick(t.indexWidget(t.currentIndex()), Qt::Key_Return);
        unit->setCurrentIndex(1);
        unit->setCurrentIndex(4);
        QApplication::processEvents();
        // One second is 1 / 86400 of a day. The second period is inactive but converted as well,
        // and its long text is what widens the column.
        ASSERT_EQ(t.text(1, Col_Length), "1.157407E-05");
        const int widened = h.sectionSize(Col_Length);
        EXPECT_GT(d.width(), opened);
        // Every column as wide as its heading and cells need (but one the user narrowed), all of
        // them in the table without a scroll bar, the window on the screen.
        const auto whole = [&](int narrowed) {
            for (int c = 0; c < h.count(); ++c)
                if (c != narrowed) {
                    EXPECT_GE(h.sectionSize(c), std::max(heading_width(h, c), items.sizeHintForColumn(c)))
                        << c;
                }
            EXPECT_EQ(h.length(), t.viewport()->width());
            EXPECT_FALSE(t.horizontalScrollBar()->isVisible());
            EXPECT_TRUE(d.screen()->availableGeometry().contains(d.frameGeometry()));
        };
        // No column has this index, so none is excused.
        whole(-1);
        // Dragged narrower, the column takes the window with it.
        const int wide = d.width();
        // Setting the section's width stands in for the drag. The window must lose the same 20
        // pixels, and the narrowed column is then left out of the check against its needed width.
        h.resizeSection(Col_Length, widened - 20);
        QApplication::processEvents();
        EXPECT_EQ(d.width(), wide - 20);
        whole(Col_Length);
        click(d, "Cancel_Button");
    });
}

TEST_F(StressPeriodDialog, TabMovesBetweenCellsAndNoNumberWraps) {
    auto& s = core::state();
    show([&](Temporal_Discretization& d) {
        auto& t = d.TDBGrid1();
        t.setCurrentIndex(t.model()->index(0, Col_Length));
        // Each tab stores the cell and moves one to the right, from the length over the time steps
        // to the monitoring frequency.
        test::type_in_table(t, "365\t10\t");
        EXPECT_EQ(s.Period_Length(1), 365.0f);
        EXPECT_EQ(s.Period_Time_Steps(1), 10.0f);
        EXPECT_EQ(t.currentIndex(), t.model()->index(0, Col_Monitoring_Frequency));
        // The backspace character stands for the way back: 2 is stored, and the current cell is
        // the time steps again.
        test::type_in_table(t, "2\b");
        EXPECT_EQ(s.Period_Monitor_Frequency(1), 2.0f);
        EXPECT_EQ(t.currentIndex(), t.model()->index(0, Col_Time_Steps));
        // Seconds to days: an inactive period's second becomes a long number, shown on one line.
        child<QComboBox>(d, "Time_unit_combo")->setCurrentIndex(4);
        const QString length = t.text(1, Col_Length);
        EXPECT_TRUE(length.startsWith("1.157407")) << length.toStdString();
        EXPECT_FALSE(t.wordWrap());
        // The column must be wider than the number as drawn, or the text would be cut off now that
        // wrapping is off.
        EXPECT_GT(t.columnWidth(Col_Length), QFontMetrics(t.font()).horizontalAdvance(length));
        click(d, "Cancel_Button");
    });
}

TEST_F(StressPeriodDialog, OkNeedsAnActivePeriodWithLengthAndSteps) {
    auto& s = core::state();
    show([&](Temporal_Discretization& d) {
        d.TDBGrid1().click_cell(0, Col_Active); // every period off
        click(d, "OK");
        // The second click switches period 1 on again, so the next refusal is due to its length of
        // 0 and not to a missing period.
        d.TDBGrid1().click_cell(0, Col_Active);
        type(d.TDBGrid1(), 0, Col_Length, "0");
        click(d, "OK");
        click(d, "Cancel_Button");
    });
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"At least one period must be active!",
                                                       "At least one period must be active!"}));
    EXPECT_EQ(ui.of_kind("message")[0].title, "Time Parameter");
    EXPECT_EQ(s.Dialog_Cancelled, -1);
    // Neither the refused OKs nor the Cancel may have written the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "model.TRN"));
}

TEST_F(StressPeriodDialog, TimeParameterFilesRoundTrip) {
    auto& s = core::state();
    s.Time_Unit = 4;
    s.Period_Active(3) = -1;
    s.Period_Temperature_Shift(3) = -2.5f;
    // A negative multiplier and a negative shift are taken over as they are, which tests the sign
    // column of the file.
    s.Period_Multiplier(3) = -0.1f;
    // 16777215 is 2^24 - 1 and has eight digits. Written with seven it would come back as another
    // number.
    s.Period_Length(3) = 16777215.0f;
    const auto path = (dir / "time.TPR").string();
    Write_TPR_File(path);
    const std::string tpr = bytes("time.TPR");
    const std::string head = "KDWIN5000_TIME_FILE\r\n100            4 \r\n-1  1  1  1  0  50000  1\r\n";
    EXPECT_EQ(tpr.substr(0, head.size()), head);
    // The last 28 characters are the line of the last period with the line break before it, so
    // nothing follows it in the file.
    EXPECT_EQ(tpr.substr(tpr.size() - 28), "\r\n 0  1  1  1  0  50000  1\r\n");
    // A minus sign takes the place of the leading blank, and -0.1 is written without its zero.
    EXPECT_NE(tpr.find("\r\n-1  1.6777215E+07  1  1 -2.5  50000 -.1\r\n"), std::string::npos);
    const core::StressPeriodTable saved = s;

    // Returns the table to its defaults, since there is still no model file, so that the values
    // checked next must come from the parameter file.
    core::Read_TRN_File();
    std::optional<Period_Refusal> refusal;
    ASSERT_TRUE(Read_TPR_File(path, refusal));
    EXPECT_EQ(s.Period_Temperature_Shift(3), -2.5f);
    EXPECT_EQ(s.Period_Multiplier(3), -0.1f);
    EXPECT_EQ(s.Period_Length(3), saved.Period_Length(3));
    EXPECT_EQ(s.Time_Unit, 4);
    EXPECT_EQ(s.Model_Header.NPER, 2);
    // The numbers are worked out again after the load: period 3 is the second active one.
    EXPECT_EQ(s.Period_Number(3), 2);

    // A tag in another case changes nothing; so does a file whose steps pass the total.
    qx::test::write_bytes(dir / "lower.TPR", "kdwin5000_time_file\r\n1 4\r\n0 1 1 1 0 50000 1\r\n");
    EXPECT_FALSE(Read_TPR_File((dir / "lower.TPR").string(), refusal));
    // A foreign file is rejected by the return value alone; the refusal is filled when the content
    // breaks a rule, as in the next case.
    EXPECT_FALSE(refusal);
    std::string big = "KDWIN5000_TIME_FILE\r\n30 3\r\n";
    // 30 periods of about 100 million steps make some 3000 million, beyond the 32-bit limit.
    for (int i = 0; i < 30; ++i)
        big += "-1 1 99999999 1 0 50000 1\r\n";
    qx::test::write_bytes(dir / "big.TPR", big);
    EXPECT_FALSE(Read_TPR_File((dir / "big.TPR").string(), refusal));
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "The total number of time steps must not exceed 2147483647.");
    // The refused file names unit 3 and switches period 5 on. Neither has reached the state, so
    // the total is checked before the table is replaced.
    EXPECT_EQ(s.Time_Unit, 4);
    EXPECT_EQ(s.Period_Active(5), 0);

    // A count above 100 reads the 100 periods; a negative count reads none.
    std::string many = "KDWIN5000_TIME_FILE\r\n120 2\r\n";
    // The entry for the hundredth period is the active one, with length 7. Its arrival shows that
    // reading goes up to the last period, and the 20 lines after it do not count.
    for (int i = 0; i < 120; ++i)
        many += i == 99 ? "-1 7 1 1 0 50000 1\r\n" : " 0 1 1 1 0 50000 1\r\n";
    qx::test::write_bytes(dir / "many.TPR", many);
    ASSERT_TRUE(Read_TPR_File((dir / "many.TPR").string(), refusal));
    EXPECT_EQ(s.Period_Length(100), 7.0f);
    EXPECT_EQ(s.Model_Header.NPER, 1);
    qx::test::write_bytes(dir / "none.TPR", "KDWIN5000_TIME_FILE\r\n-5 3\r\n-1 7 1 1 0 50000 1\r\n");
    ASSERT_TRUE(Read_TPR_File((dir / "none.TPR").string(), refusal));
    // The load succeeds without taking a period, although a line for an active one follows. The
    // unit is taken over, and period 100, active after the file before, no longer counts.
    EXPECT_EQ(s.Period_Active(1), 0);
    EXPECT_EQ(s.Model_Header.NPER, 0);
    EXPECT_EQ(s.Time_Unit, 3);
}

TEST_F(StressPeriodDialog, LoadAndSaveThroughTheDialog) {
    auto& s = core::state();
    s.Period_Length(1) = 42;
    // Two answers are queued in the order of use: the first names the file to save, the second the
    // file to load.
    ui.answer(std::string((dir / "saved.TPR").string()));
    ui.answer(std::string((dir / "saved.TPR").string()));
    show([&](Temporal_Discretization& d) {
        click(d, "SaveTime");
        // Period 1 is switched off after saving, so that its return to -1 can only come from the
        // load.
        d.TDBGrid1().click_cell(0, Col_Active);
        EXPECT_EQ(s.Period_Active(1), 0);
        click(d, "LoadTime");
        EXPECT_EQ(s.Period_Active(1), -1);
        click(d, "Cancel_Button");
    });
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.TPR"));
    EXPECT_EQ(s.Period_Length(1), 42.0f);
    // Saving and loading parameter files do not confirm the dialog; leaving it by Cancel still
    // counts as cancelled.
    EXPECT_EQ(s.Dialog_Cancelled, -1);
}

} // namespace
