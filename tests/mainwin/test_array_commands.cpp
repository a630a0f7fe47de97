// Value > Array, Reset Array and Results Extractor on the cell editor's layer.

#include "main_window_fixture.h"
#include "model_recovery_fixture.h"

#include "common/boundary_summary.h"
#include "common/test_support.h"
#include "common/typed_number_texts.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/stress_periods.h"
#include "core/display/default_settings.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "display/contours/qt/environment_options.h"
#include "mainwin/array_commands.h"
#include "mainwin/cell_editor.h"
#include "mainwin/worksheet.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "structure/qt/array_browser.h"
#include "structure/qt/grid_number_form.h"
#include "structure/qt/small_dialogs.h"
#include "structure/qt/temporal_discretization_form.h"
#include "structure/qt/trace_dialogs.h"
#include "structure/stress_period_table.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace qx;
using namespace qx::mainwin;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::TempDir;

// Runs the array commands against a small saved model and checks what they leave in the shared
// application state and on disk. The fixture builds the model and opens the cell editor on it, and
// values_per_cell() can then reshape the edited layer into another dataset. A test installs its
// answer to the coming dialogs through dialogs(), calls the command, and afterwards compares the
// layer, the worksheet's copy and the scripted messages. The handler has to be in place before the
// command is called, because the dialog is dealt with inside that call. The demo model tests
// follow the same path through the real menu clicks, down to the heads file.
struct ArrayCommands : MainWindowTest {
    TempDir dir;
    std::vector<std::string> titles;

    // A saved model of 3 x 2 cells, its mesh defined, with the editor open on the initial heads.
    void SetUp() override {
        MainWindowTest::SetUp();
        core::Init_File_Extensions();
        // The paths are set before anything is read or written, so that the model and its
        // companion files land in this test's temporary folder.
        core::Set_Model_Paths((dir / "m.qx1").string());
        core::Set_Default_Settings();
        core::Set_Program_Start_Values();
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        auto& s = state();
        s.Model_Header.NCOL = 3;
        s.Model_Header.NROW = 2;
        s.Model_Header.NLAY = 1;
        s.Model_Header.NPER = 1;
        // The geometry is dimensioned for 3 columns and 2 rows first; the column and row sizes
        // below are written into it, and the cell coordinates are then calculated from those
        // sizes.
        s.Dimension_Geometry(3, 2);
        s.DELR(1) = 10, s.DELR(2) = 20, s.DELR(3) = 30;
        s.DELC(1) = s.DELC(2) = 10;
        core::Calc_Cell_Coordinates();
        core::Write_Grid_Dimension();
        core::Write_Model_File();
        w().set_ticked("grid_mesh_size", true);
        w().Set_Main_Mode(1);
        editor_stand_ins() = {};
        w().click("Parameters_Starting_heads");
    }
    void TearDown() override {
        // The handler holds this fixture and the test's lambda, so it is taken away before the
        // fixture goes.
        set_modal_handler(nullptr);
        MainWindowTest::TearDown();
    }
    // Every modal dialog is recorded by its caption and handled by `act`.
    void dialogs(const std::function<void(QDialog&)>& act) {
        // `act` is captured by value because the handler outlives this call; whatever `act` itself
        // captures by reference must live until the command returns. The result is read after
        // `act` has run, so the button it clicked decides what the command is told.
        set_modal_handler([this, act](QDialog& d) -> int {
            titles.push_back(d.windowTitle().toStdString());
            act(d);
            return d.result();
        });
    }
    // The editor's layer as a dataset with `count` values a cell.
    void values_per_cell(int count, std::int16_t dataset) {
        auto& s = state();
        // This field takes a code, not the count: 1, 16 or 17 for one, two or more values. The
        // count itself goes into Data_Layer_Count and the last bound of Layer_Data, so a count of
        // 2 gives code 16 and slots 1 and 2 in each cell.
        s.Edit_Values_Per_Cell = count == 1 ? 1 : count == 2 ? 16 : 17;
        s.Data_Layer_Count = static_cast<std::int16_t>(count);
        s.Layer_Data.redim({0, 3}, {0, 2}, {1, count});
        s.Edit_Dataset = dataset;
        s.Parameter_Array_No(1) = dataset;
    }
};

TEST_F(ArrayCommands, ResetArrayCancelChangesNothing) {
    auto& s = state();
    // A state other than the 1 expected while the dialog is open, so that the test can tell a
    // state put back after Cancel from one never touched.
    s.Editor_State = 2;
    s.Layer_Data(2, 2, 1) = 4;
    // Starts at 0, which is neither expected state, so the check of 1 below also fails if the
    // dialog never came up.
    std::int16_t during = 0;
    dialogs([&](QDialog& d) {
        during = s.Editor_State;
        d.findChild<QPushButton*>("Cancel")->click();
    });
    value_matrix_reset_Click();
    EXPECT_EQ(titles, std::vector<std::string>{"Reset Array"});
    EXPECT_EQ(during, 1);
    EXPECT_EQ(s.Editor_State, 2);
    EXPECT_EQ(s.Layer_Data(2, 2, 1), 4.0F);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 0.0F);
}

TEST_F(ArrayCommands, ResetArraySetsEverySlotOfEveryCell) {
    auto& s = state();
    values_per_cell(2, 11);
    dialogs([&](QDialog& d) {
        EXPECT_EQ(d.findChild<QLabel*>("Label")->text().toStdString(),
                  "Caution:\r\nAll cell values in the current layer will be replaced by the value specified "
                  "above.");
        // The boxes count from 0 and the slots from 1: ValueEdit_0 fills slot 1 with -3 and
        // ValueEdit_1 fills slot 2 with 25.
        d.findChild<QLineEdit*>("ValueEdit_0")->setText("-3");
        d.findChild<QLineEdit*>("ValueEdit_1")->setText("25");
        d.findChild<QPushButton*>("OK")->click();
    });
    value_matrix_reset_Click();
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(s.Layer_Data(c, r, 1), -3.0F);
            EXPECT_EQ(s.Layer_Data(c, r, 2), 25.0F);
        }
    EXPECT_EQ(s.Copied_Cell_Values(2), 25.0F);
    // After OK the editor stays in state 1, unlike after Cancel, where the earlier state returns.
    EXPECT_EQ(s.Editor_State, 1);
}

// A number typed with a decimal comma would be read as the whole number before it: the box's
// reading refuses it naming the box, nothing changes and the dialog stays; with a point it is taken.
TEST_F(ArrayCommands, ADecimalCommaInATypedBoxIsRefusedNamingTheBox) {
    auto& s = state();
    // The Period Length row below works on the stress periods, so they are read and counted first;
    // its starting length of 1 is asserted before anything is typed.
    core::Read_TRN_File();
    core::Count_Active_Periods();
    // Types into the box, confirms, and cancels a dialog that stayed.
    const auto type = [](QDialog& d, const char* box, const char* ok, const char* cancel,
                         const std::string& typed) {
        d.findChild<QLineEdit*>(box)->setText(QString::fromStdString(typed));
        d.findChild<QPushButton*>(ok)->click();
        // A result other than Accepted means that the text was refused and the dialog is still
        // open; without the Cancel the command would not get an end to its dialog.
        if (d.result() != QDialog::Accepted) d.findChild<QPushButton*>(cancel)->click();
    };
    const struct {
        const char* caption; // the box as the refusal names it
        std::function<void(const std::string&)> enter;
        std::function<float()> value; // where the value goes
        float before;
    } rows[] = {
        {"Initial Hydraulic Head [m]",
         [&](const std::string& typed) {
             dialogs([&](QDialog& d) { type(d, "ValueEdit_0", "OK", "Cancel", typed); });
             value_matrix_reset_Click();
         },
         [&] { return s.Layer_Data(3, 2, 1); }, 0.0f},
        {"Period Length",
         [&](const std::string& typed) {
             // One handler serves two nested dialogs. It first meets the period table, where the
             // click on the length header opens a OneValue dialog; that comes back into this same
             // handler and takes the first branch. The outer table is then cancelled, yet the
             // length confirmed in the inner dialog is expected to stay.
             dialogs([&](QDialog& d) {
                 if (qobject_cast<structure::OneValue*>(&d))
                     return type(d, "Text1", "Command1_0", "Command1_1", typed);
                 d.findChild<UnboundTable*>("TDBGrid1")->click_header(structure::Col_Length);
                 d.findChild<QPushButton*>("Cancel_Button")->click();
             });
             structure::Show_Temporal_Discretization();
         },
         [&] { return s.Period_Length(1); }, 1.0f},
        {"Column size [m]",
         [&](const std::string& typed) {
             dialogs([&](QDialog& d) { type(d, "Column_size", "OK", "Cancel", typed); });
             structure::Show_Grid_Number();
         },
         [&] { return s.DELR(1); }, 10.0f},
    };
    // Read once and compared after the refusal in each row. The column size row comes last because
    // its accepted value changes the grid, and a later row would be compared with bytes from
    // before that change.
    const std::string xy = test::read_bytes(core::Companion_File(".xy"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.caption);
        ui_.calls.clear();
        ASSERT_EQ(r.value(), r.before);
        // Read up to the comma this would give 50, a believable number, so both the message and
        // the untouched value are checked.
        r.enter("50,5");
        EXPECT_EQ(
            ui_.messages(),
            std::vector<std::string>{
                std::string(r.caption) +
                ": \"50,5\" is not a number; use a point as the decimal sign and no thousands separator."});
        EXPECT_EQ(r.value(), r.before);
        EXPECT_EQ(test::read_bytes(core::Companion_File(".xy")), xy);
        ui_.calls.clear();
        r.enter("50.5");
        // The streamed front() is evaluated only when the expectation fails, that is when there is
        // at least one message.
        EXPECT_TRUE(ui_.messages().empty()) << ui_.messages().front();
        // 50.5 is held exactly by a float, so plain equality is right here.
        EXPECT_EQ(r.value(), 50.5f);
    }
}

// Reset Array and the worksheet's coordinate fields read a typed text as typed or refuse it naming
// the box: nothing changes and the dialog stays with the text.
TEST_F(ArrayCommands, ATypedTextIsReadAsTypedOrRefused) {
    auto& s = state();
    const struct {
        const char* caption;                                  // the box as the refusal names it
        std::function<std::string(const std::string&)> enter; // the text left in the box
        std::function<float()> value;
    } boxes[] = {
        {"Initial Hydraulic Head [m]",
         [&](const std::string& typed) {
             std::string left;
             dialogs([&](QDialog& d) {
                 auto* box = d.findChild<QLineEdit*>("ValueEdit_0");
                 box->setText(QString::fromStdString(typed));
                 d.findChild<QPushButton*>("OK")->click();
                 // The text is taken before Cancel, while the dialog still shows what the refusal
                 // left in the box.
                 left = box->text().toStdString();
                 if (d.result() != QDialog::Accepted) d.findChild<QPushButton*>("Cancel")->click();
             });
             value_matrix_reset_Click();
             return left;
         },
         [&] { return s.Layer_Data(3, 2, 1); }},
        {"Xo",
         [&](const std::string& typed) {
             // This dialog is built and confirmed directly, without the modal handler. load()
             // comes before the typing, so that the other boxes hold the current settings when OK
             // reads them.
             display::Environment_options d;
             d.load();
             auto* box = d.findChild<QLineEdit*>("ValueEdit_0");
             box->setText(QString::fromStdString(typed));
             d.OK_Click();
             return box->text().toStdString();
         },
         [&] { return s.Grid_Left; }},
    };
    for (const auto& box : boxes) {
        for (const auto& t : test::kTypedNumberTexts) {
            SCOPED_TRACE(std::string(box.caption) + " \"" + t.text + "\"");
            // Taken anew for each text, since an accepted text earlier in the table has already
            // changed the value.
            const float before = box.value();
            ui_.calls.clear();
            const std::string left = box.enter(t.text);
            // A table entry without a value stands for a text that must be refused; one with a
            // value gives the number that must arrive.
            if (!t.value) {
                EXPECT_EQ(ui_.messages(),
                          std::vector<std::string>{test::typed_number_message(box.caption, t.text)});
                EXPECT_EQ(left, t.text);
                EXPECT_EQ(box.value(), before);
            } else {
                EXPECT_TRUE(ui_.messages().empty());
                EXPECT_EQ(box.value(), *t.value);
            }
        }
    }
}

TEST_F(ArrayCommands, ResetAndBrowseOfTheFlowBoundaryFollowOnTheWorksheet) {
    auto& s = state();
    values_per_cell(1, 5);
    s.Display_Array_1.redim({0, 3}, {0, 2});
    dialogs([&](QDialog& d) {
        d.findChild<QLineEdit*>("ValueEdit_0")->setText("-1");
        d.findChild<QPushButton*>("OK")->click();
    });
    value_matrix_reset_Click();
    EXPECT_EQ(s.Display_Array_1(3, 2), -1.0F);
    // The reset put -1 into all six cells, so row 2 counts one negative cell for each of its three
    // columns.
    EXPECT_EQ(s.Display_Array_1.count(core::BoundaryCodes::Kind::Negative, 2), 3);
    EXPECT_TRUE(qx::test::summary_right(s.Display_Array_1));
    // The browser: a typed value reaches the layer and the worksheet's copy.
    dialogs([&](QDialog& d) {
        auto& m = static_cast<structure::Matrix&>(d);
        EXPECT_EQ(d.findChild<QComboBox*>("ColumnWidth")->currentIndex(), 0);
        // The arguments are column, then row: the 1 goes to column 2 of row 1. Cell (1, 1) must
        // keep the -1 of the reset, which shows that the browser's OK changes the edited cell and
        // not its neighbour.
        m.model().set_text(2, 1, "1");
        d.findChild<QPushButton*>("OK")->click();
    });
    value_matrix_browse_Click();
    EXPECT_EQ(s.Layer_Data(2, 1, 1), 1.0F);
    EXPECT_EQ(s.Display_Array_1(2, 1), 1.0F);
    EXPECT_EQ(s.Display_Array_1(1, 1), -1.0F);
    EXPECT_TRUE(qx::test::summary_right(s.Display_Array_1));
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
}

// Value > Array on the demo's initial heads: a cell text the browser would read as another number
// than the one typed ("1.000,5" as 1) is refused at OK, and the heads file keeps what it held; the
// number typed plainly goes into it.
struct DemoBrowse : qx::test::ModelRecoveryTest {};

TEST_F(DemoBrowse, ARefusedCellTextLeavesTheHeadsFile) {
    const struct {
        const char* typed;
        bool refused;
    } rows[] = {{"1.000,5", true}, {"1000.5", false}};
    for (const auto& [typed, refused] : rows) {
        SCOPED_TRACE(typed);
        // Each row works on its own copy of the demo, so the number saved by one cannot reach the
        // other's heads file.
        const std::filesystem::path demo = demo_copy(refused ? "refused" : "plain");
        const std::filesystem::path heads_file = demo.parent_path() / "demo.hea";
        const std::string heads = test::read_bytes(heads_file);
        open(demo);
        w().click("Parameters_Starting_heads");
        ASSERT_EQ(state().Editor_State, 1);
        const float first = state().Layer_Data(1, 1, 1);
        ui_.calls.clear();
        int oks = 0;
        set_modal_handler([&](QDialog& d) {
            auto& m = static_cast<structure::Matrix&>(d);
            // The model index counts from 0, while the refusal names the same cell "Column 1, Row
            // 1". The key then opens the cell's edit box, so the text is still being edited when
            // OK is clicked and OK itself has to read or refuse it.
            m.grid()->setCurrentIndex(m.model().index(0, 0));
            m.grid_key(32);
            m.edit_box()->setText(QString::fromLatin1(typed));
            d.findChild<QPushButton*>("OK")->click();
            ++oks;
            if (d.result() != QDialog::Accepted) {
                // Still open on the refused text: dropped, then OK again.
                QTest::keyClick(m.edit_box(), Qt::Key_Escape);
                d.findChild<QPushButton*>("OK")->click();
                ++oks;
            }
            return d.result();
        });
        w().click("value_matrix_browse");
        // The handler refers to locals of this loop pass, so it is removed before they go.
        set_modal_handler(nullptr);
        // The refused text takes two clicks, one refused and one after Escape; the plain number is
        // taken by the first.
        EXPECT_EQ(oks, refused ? 2 : 1);
        EXPECT_EQ(ui_.messages(),
                  refused ? std::vector<std::string>{test::typed_number_message("Column 1, Row 1", typed)}
                          : std::vector<std::string>{});
        EXPECT_EQ(state().Layer_Data(1, 1, 1), refused ? first : 1000.5F);
        // Yes is queued for the question asked on leaving the editor. The refused row therefore
        // also shows that a layer left alone does not alter the heads file.
        ui_.answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
        EXPECT_EQ(state().Editor_State, -1);
        // The equality is itself the expected value: the bytes are the same after a refusal and
        // differ once 1000.5 is saved.
        EXPECT_EQ(test::read_bytes(heads_file) == heads, refused);
    }
}

TEST_F(ArrayCommands, ResultsExtractorOnlyChecksTheFlagFile) {
    auto& s = state();
    s.Layer_Data(1, 1, 1) = 2;
    qx::test::write_bytes(dir / "FlagFile", "");
    // Cancel answers the one message expected, and the 2 set in the layer must still be there
    // afterwards.
    ui_.answer(MsgAnswer::Cancel);
    Values_Results_Extractor_Click();
    EXPECT_EQ(ui_.of_kind("message").size(), 1U);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 2.0F);
    EXPECT_TRUE(titles.empty());
}

TEST_F(ArrayCommands, SearchAndModifyAppliesTheConfirmedTableUntilEscape) {
    auto& s = state();
    values_per_cell(1, 5);
    s.Display_Array_1.redim({0, 3}, {0, 2});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            s.Layer_Data(c, r, 1) = float(c);
            s.Display_Array_1(c, r) = 1;
        }
    s.Display_Array_1(1, 2) = 0; // inactive: skipped
    // All rows of the table are switched off first, so that only the two set up here take part.
    s.Trace_Active = {};
    // Row 1 covers the layer's values 1 to 3 and its option 2 adds, so 1 becomes 11 and 2 becomes
    // 12. Row 2 covers 0 to 100, which holds both the old and the new values; it would show in the
    // result if the search went on after the first match.
    s.Trace_Active[1] = -1, s.Trace_Minimum[1] = 1, s.Trace_Maximum[1] = 3, s.Trace_Value[1] = 10;
    s.Trace_Option[1] = 2;
    s.Trace_Active[2] = -1, s.Trace_Minimum[2] = 0, s.Trace_Maximum[2] = 100, s.Trace_Option[2] = 1;

    // Cancel searches nothing.
    dialogs([&](QDialog& d) { d.findChild<QPushButton*>("Cancel")->click(); });
    value_trace_Click();
    EXPECT_EQ(titles, std::vector<std::string>{"Search And Modify"});
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 1.0F);
    EXPECT_EQ(s.Trace_Shown, 0);

    // OK: the keyboard is polled once a column and Escape arrives before the third.
    int polls = 0;
    // The third poll returns 27, the Escape key. Columns 1 and 2 have been changed by then, and
    // column 3 keeps its 3 because the poll comes before the column's cells.
    hooks().Poll_Keyboard = [&] { return ++polls == 3 ? 27 : 0; };
    dialogs([&](QDialog& d) { d.findChild<QPushButton*>("OK")->click(); });
    value_trace_Click();
    // Exactly three polls also show that the keyboard is not asked again after Escape.
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(s.Trace_Shown, -1);
    EXPECT_EQ(s.Layer_Data(1, 1, 1), 11.0F) << "the first matching row decides";
    EXPECT_EQ(s.Layer_Data(1, 2, 1), 1.0F) << "an inactive cell is skipped";
    EXPECT_EQ(s.Layer_Data(2, 2, 1), 12.0F);
    EXPECT_EQ(s.Layer_Data(3, 1, 1), 3.0F) << "columns after Escape stay";
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
    // The table's file stands beside the model although Escape cut the search short.
    EXPECT_TRUE(std::filesystem::exists(dir / "m.TRS"));
}

} // namespace
