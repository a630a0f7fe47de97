// The permeability estimator and the particle-size window, driven by the names of their controls.
#include "common/typed_number_texts.h"
#include "core/services/hooks.h"
#include "platform/files.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "structure/qt/small_dialogs.h"
#include "tools/particle_file.h"
#include "tools/perm_files.h"
#include "tools/perm_formulas.h"
#include "tools/qt/particle_size.h"
#include "tools/qt/perm_estimator.h"
#include "tools_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qx;
using namespace qx::tools;
using namespace qx::test;

namespace {

// Looks a control up by its object name, so renaming a control breaks the tests that drive it.
// Callers use the pointer at once, so the name must exist with type T; the expectation records a
// miss but does not stop the test.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Enters a value as a user would: the first character opens the editor, then the whole text
// replaces its content and is committed. The text must not be empty, since its first character is
// read. A failed assertion leaves this helper but not the calling test.
void type(UnboundTable* table, int row, int col, const QString& text) {
    ASSERT_TRUE(table->start_edit(row, col, text.at(0).unicode())) << row << "," << col;
    table->set_editor_text(text);
    ASSERT_TRUE(table->commit_edit());
    // Lets work queued by the commit run before the caller looks at the cell, the messages or the
    // cursor.
    QApplication::processEvents();
}

// Each test starts with a ".mco" file giving porosity 0.25 and permeability 1E-12, and with a help
// hook that notes the requested ids instead of opening help.
struct PermWindow : ToolsFixture {
    std::vector<int> help;
    void SetUp() override {
        ToolsFixture::SetUp();
        hooks().Call_Help = [this](int id) { help.push_back(id); };
        write_bytes(model / "Demo.mco", crlf(mco_lines("0.25", "1E-12")));
    }
    void TearDown() override {
        // The window is reached through a global accessor and may still be showing when a test
        // ends, so it is hidden before the fixture's own teardown.
        if (PermEstimator_Window()) PermEstimator_Window()->hide();
        // Handlers may capture the test object, so none may stay installed after it is gone.
        set_modal_handler({});
        ToolsFixture::TearDown();
    }
    PermEstimator& open() {
        Show_PermEstimator();
        return *PermEstimator_Window();
    }
    void click(QWidget& w, const char* name) { child<QPushButton>(w, name)->click(); }
    // Column value dialogs are answered with `text` (empty: Cancel).
    void one_value(const std::string& text) {
        // The handler stays installed until the next call replaces it and runs after this function
        // has returned, so the text is captured by value. It must be set before the click that
        // opens the dialog, because a modal dialog holds that click until it is answered.
        set_modal_handler([text](QDialog& d) {
            auto* o = qobject_cast<structure::OneValue*>(&d);
            EXPECT_NE(o, nullptr);
            // The expectation alone does not stop the handler, so an unexpected dialog is left
            // here before the controls are looked up.
            if (!o) return 0;
            EXPECT_EQ(d.windowTitle(), "Define value for all zones");
            if (text.empty()) {
                child<QPushButton>(d, "Command1_1")->click();
            } else {
                child<QLineEdit>(d, "Text1")->setText(QString::fromStdString(text));
                child<QPushButton>(d, "Command1_0")->click();
            }
            return d.result();
        });
    }
};

} // namespace

TEST_F(PermWindow, OpensWithTheMcoValuesThenThePesPorosity) {
    PermEstimator& w = open();
    UnboundTable* g = w.grid();
    EXPECT_EQ(w.windowTitle(), "Permeability Estimator");
    EXPECT_EQ(g->row_count(), 15);
    EXPECT_EQ(g->text(14, Col_Current_Porosity), "0.25");
    EXPECT_EQ(g->text(14, Col_Porosity), "0.25");
    // The grid shows a formatted number, while the table cell keeps its text; compare the transfer
    // test, where the cell still reads 1.23456E-13.
    EXPECT_EQ(g->text(0, Col_Current_Permeability), "1.00E-12");
    EXPECT_EQ(g->text(0, Col_Estimate), "");
    EXPECT_EQ(g->text(0, Col_Tortuosity), "65");
    // The cell holds code 0 and the grid shows the range it stands for.
    EXPECT_EQ(g->text(0, Col_Clay), "x < 0.02");
    EXPECT_EQ(g->text(0, Col_Surface), "2.40E+03");
    // The grain radius is hidden on opening although option 0 is checked. Switching to option 0
    // later does show all columns, as the next test checks.
    EXPECT_TRUE(g->isColumnHidden(Col_Grain_Radius));
    EXPECT_TRUE(child<QRadioButton>(w, "optMethod_0")->isChecked());
    // OK right after opening closes without a question.
    click(w, "cmdExit");
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(ui.messages().empty());

    Perm_Table t;
    Default_Values(t);
    // Only zone 3 gets a porosity, so the other rows go into the file with that field empty.
    t.at(Col_Porosity, 2) = 0.31;
    t.at(Col_Estimate, 2) = 5E-15;
    Save_Data(t, path("Demo.pes"));
    PermEstimator& again = open();
    EXPECT_EQ(again.grid()->text(2, Col_Porosity), "0.31");
    EXPECT_EQ(again.grid()->text(2, Col_Current_Porosity), "0.25");
    EXPECT_EQ(again.grid()->text(2, Col_Estimate), "5.00E-15");
    // The ".mco" values are loaded first and the ".pes" rows after them, so an empty porosity in
    // the file clears the 0.25. Current porosity is not in that file and keeps its 0.25.
    EXPECT_EQ(again.grid()->text(0, Col_Porosity), "");
}

TEST_F(PermWindow, OptionsShowTheirColumns) {
    PermEstimator& w = open();
    UnboundTable* g = w.grid();
    // Option 2 adds tortuosity (6), surface (9) and fractal dimension (10) to the first five
    // columns, the inputs its formula needs.
    child<QRadioButton>(w, "optMethod_2")->setChecked(true);
    for (int c = 0; c < Perm_Columns; ++c)
        EXPECT_EQ(!g->isColumnHidden(c), c <= 4 || c == 6 || c == 9 || c == 10) << c;
    child<QRadioButton>(w, "optMethod_0")->setChecked(true);
    for (int c = 0; c < Perm_Columns; ++c)
        EXPECT_FALSE(g->isColumnHidden(c)) << c;
}

TEST_F(PermWindow, EstimateChecksAndMovesTheCursor) {
    PermEstimator& w = open();
    UnboundTable* g = w.grid();
    // Option 0 is checked after opening and stands for no method, so the estimate is refused.
    click(w, "cmdEstimate");
    EXPECT_EQ(ui.messages().back(), "Please choose a method to estimate permeability.");
    child<QRadioButton>(w, "optMethod_3")->setChecked(true);
    w.set_current(2, Col_Porosity);
    click(w, "cmdEstimate");
    EXPECT_EQ(ui.messages().back(), "Please choose a cell from column 'Estimated permeability'.");
    EXPECT_EQ(ui.of_kind("message").back().title, "Estimate permeability - Estimate");

    w.set_current(2, Col_Estimate);
    click(w, "cmdEstimate");
    // Clay code 0 at porosity 0.25, in m²: 7.75 + 466.4 + 1821518 nm² is about 1.82E-12 m².
    const double clay0 = (31 * 0.25 + 7463 * 0.0625 + 191 * std::pow(2.5, 10)) * 1E-18;
    EXPECT_NEAR(w.table().value(Col_Estimate, 2), clay0, clay0 * 1e-12);
    // After an estimate the cursor steps to the next zone, so repeated clicks work down the table.
    // From the last row it steps up to 13 instead.
    EXPECT_EQ(w.current_row(), 3);
    EXPECT_EQ(w.current_col(), Col_Estimate);
    w.set_current(14, Col_Estimate);
    click(w, "cmdEstimate");
    EXPECT_EQ(w.current_row(), 13);

    // All zones under option 2: zones 3 and 5 fail their own checks and keep their estimates.
    child<QRadioButton>(w, "optMethod_2")->setChecked(true);
    // Writing to the table directly skips the checks made on typed cells, so these values reach
    // the estimate's own checks. A zero and an empty text both count as not filled in.
    w.table().at(Col_Tortuosity, 2) = 0.0;
    w.table().at(Col_Surface, 4) = std::string("");
    w.table().at(Col_Estimate, 4) = 7E-15;
    // A cell with a decimal comma is refused by the estimate, named, and its zone keeps its value.
    w.table().at(Col_Fractal_Dimension, 3) = std::string("2,5");
    w.table().at(Col_Estimate, 3) = 6E-15;
    g->click_header(Col_Estimate);
    EXPECT_TRUE(w.all_zones_selected());
    // Drops the earlier messages so that the list below can be compared as a whole.
    ui.calls.clear();
    ui.answer(MsgAnswer::Yes);
    click(w, "cmdEstimate");
    // One question covers the whole run. The refusals then come in zone order, and a refused zone
    // does not stop the ones after it.
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Sure you want to estimate permeability for all zones?",
                                        "Please insert tortuosity for zone 3.",
                                        "Fractal dimension [-] in zone 4: \"2,5\" is not a number; use a "
                                        "point as the decimal sign and no thousands separator.",
                                        "Please insert inner surface for zone 5."}));
    EXPECT_EQ(w.table().value(Col_Estimate, 3), 6E-15);
    EXPECT_NEAR(w.table().value(Col_Estimate, 2), clay0, clay0 * 1e-12);
    EXPECT_EQ(w.table().value(Col_Estimate, 4), 7E-15);
    // Zone 1 still has its defaults: porosity 0.25, 520 = 8 * 65, surface 2400 as 2.4e-6 and the
    // exponent 1 / (3 - 2.36).
    EXPECT_NEAR(w.table().value(Col_Estimate, 0), 0.25 / 520 * std::pow(2 / 2.4e-6, 1 / 0.64) * 1e-18, 1e-20);
    EXPECT_EQ(w.current_row(), 0);
    EXPECT_TRUE(w.all_zones_selected());
    // A click in the table goes back to the current zone.
    const QRect cell = g->visualRect(g->model()->index(1, Col_Porosity));
    // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
    // the table widget.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(w.all_zones_selected());
}

TEST_F(PermWindow, FiveThousandSquareNanometresShowAsScientific) {
    PermEstimator& w = open();
    child<QRadioButton>(w, "optMethod_7")->setChecked(true);
    w.table().at(Col_Porosity, 0) = 0.2;
    // 25000 * 0.2 gives 5000 nm², which is 5E-15 m². The other two coefficients are not zero but
    // far too small to change the sum.
    w.table().at(Col_Coeff_A, 0) = 25000.0;
    w.table().at(Col_Coeff_B, 0) = 1E-300;
    w.table().at(Col_Coeff_C, 0) = 1E-300;
    w.set_current(0, Col_Estimate);
    click(w, "cmdEstimate");
    EXPECT_EQ(w.grid()->text(0, Col_Estimate), "5.00E-15");
    // A porosity of zero is treated as missing, and the earlier estimate stays in the cell.
    w.table().at(Col_Porosity, 0) = 0.0;
    // The first estimate moved the cursor on to zone 2, so it has to be put back.
    w.set_current(0, Col_Estimate);
    click(w, "cmdEstimate");
    EXPECT_EQ(ui.messages().back(), "Please insert porosity for zone 1.");
    EXPECT_EQ(w.grid()->text(0, Col_Estimate), "5.00E-15");
}

TEST_F(PermWindow, HeadingsSetAColumnForAllZones) {
    PermEstimator& w = open();
    UnboundTable* g = w.grid();
    one_value("2400.5");
    g->click_header(Col_Surface);
    for (int r = 0; r < 15; ++r)
        EXPECT_EQ(w.table().text(Col_Surface, r), "2400.5");
    EXPECT_EQ(w.current_col(), Col_Surface);
    one_value("0");
    // The heading asks for one value and writes it to all fifteen rows; for this column too it
    // opens the value dialog, not the particle-size window.
    g->click_header(Col_Distribution);
    EXPECT_EQ(w.table().text(Col_Distribution, 7), "0");
    // Cancel leaves the column as it was, so porosity still shows the 0.25 from the ".mco" file.
    one_value("");
    g->click_header(Col_Porosity);
    EXPECT_EQ(w.table().text(Col_Porosity, 0), "0.25");
    one_value("0.3");
    g->click_header(Col_Porosity);
    EXPECT_EQ(w.table().text(Col_Porosity, 14), "0.3");
    g->click_header(Col_Current_Porosity); // nothing
}

TEST_F(PermWindow, CellEditsAndTheChangedMark) {
    PermEstimator& w = open();
    UnboundTable* g = w.grid();
    w.set_current(1, Col_Bound_Water);
    EXPECT_FALSE(w.data_changed()); // the first placement is no move
    type(g, 1, Col_Bound_Water, "1,5");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Wrong format. Value has to be a number."});
    // The message does not undo the entry: the wrong text stays in the cell for the user to
    // correct.
    EXPECT_EQ(w.table().text(Col_Bound_Water, 1), "1,5");
    // The first attempt to leave the faulty cell is turned back to row 1; the second succeeds even
    // though the text is still wrong. The user is warned but not locked in, so later steps must
    // check the cell again.
    w.set_current(2, Col_Bound_Water); // returns once
    EXPECT_EQ(w.current_row(), 1);
    w.set_current(2, Col_Bound_Water);
    EXPECT_EQ(w.current_row(), 2);
    EXPECT_TRUE(w.data_changed());

    type(g, 2, Col_Clay, "7");
    // An unknown clay code is dropped without a message and the cell returns to 0. Cement takes
    // the same 7, and the message count stays at one.
    EXPECT_EQ(w.table().text(Col_Clay, 2), "0");
    EXPECT_EQ(g->text(2, Col_Clay), "x < 0.02");
    type(g, 2, Col_Cement, "7");
    EXPECT_EQ(w.table().text(Col_Cement, 2), "7");
    EXPECT_EQ(ui.messages().size(), 1u);

    // OK asks; a text that is not a number is refused; Cancel and No keep or drop the changes.
    ui.answer(MsgAnswer::Yes);
    click(w, "cmdExit");
    EXPECT_EQ(ui.messages().back(),
              test::refusal_of("Capillary water [-] in zone 2", "1,5", test::kNotANumber));
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(file_exists(path("Demo.pes")));
    w.table().at(Col_Bound_Water, 1) = 0.05;
    ui.answer(MsgAnswer::Cancel);
    click(w, "cmdExit");
    EXPECT_TRUE(w.isVisible());
    ui.answer(MsgAnswer::Yes);
    click(w, "cmdExit");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(ui.of_kind("message").back().title, "Return to main menu");
    const std::string pes = bytes("Demo.pes");
    EXPECT_EQ(std::count(pes.begin(), pes.end(), '\n'), 15);
    // This is zone 2. Its estimate is empty, so the line begins with the comma, followed by
    // porosity and the corrected bound water.
    EXPECT_NE(pes.find(", 0.25, 0.05, 65, 0, 0, 2400, 2.36,"), std::string::npos);

    // Reopened, the table file gives its values back.
    PermEstimator& again = open();
    EXPECT_EQ(again.table().text(Col_Bound_Water, 1), "0.05");
    EXPECT_EQ(again.table().text(Col_Cement, 2), "7");
    // Filling the table from files on opening does not count as a change, so OK would close
    // without asking.
    EXPECT_FALSE(again.data_changed());
    click(again, "cmdHelp");
    EXPECT_EQ(help, std::vector<int>{98});
}

TEST_F(PermWindow, LoadAndSaveZoneFiles) {
    PermEstimator& w = open();
    w.set_current(3, Col_Porosity);
    // Saving a zone needs the cursor in the estimate column, just as estimating does. Loading
    // further down works from the porosity column.
    click(w, "cmdSave");
    EXPECT_EQ(ui.messages().back(), "Please choose a cell from column 'Estimated permeability'.");
    w.set_current(3, Col_Estimate);
    w.table().at(Col_Estimate, 3) = 0.5;
    w.table().at(Col_Distribution, 3) = -1.0;
    // The queued answer is the path that the save dialog returns; load uses the queue in the same
    // way.
    ui.answer(path("rock.prz"));
    click(w, "cmdSave");
    EXPECT_EQ(ui.of_kind("save").back().text, "Save Permeability Estimation Parameters of a Rock Zone ");
    const std::string prz = bytes("rock.prz");
    EXPECT_EQ(prz.substr(0, 14), "0.5E+00, 0.25,");
    EXPECT_EQ(prz.substr(prz.size() - 5), "-1 \r\n");

    // Into the last row: the cursor goes one row up; a ".PES" name loads nothing; the mark is set.
    w.set_current(14, Col_Porosity);
    ui.answer(path("rock.prz"));
    click(w, "cmdLoad");
    // The values saved from zone 4 arrive in zone 15: the file holds no zone number, and the
    // current row decides where they go.
    EXPECT_EQ(w.table().value(Col_Estimate, 14), 0.5);
    EXPECT_EQ(w.table().value(Col_Distribution, 14), -1);
    EXPECT_EQ(w.current_row(), 13);
    EXPECT_EQ(w.current_col(), Col_Estimate);
    // A single field would be too few and raise error 62 if the file were read, so the empty error
    // list shows that it was left alone.
    write_bytes(model / "OTHER.PES", "x");
    ui.answer(path("OTHER.PES"));
    click(w, "cmdLoad");
    EXPECT_TRUE(ui.of_kind("error").empty());
    EXPECT_TRUE(w.data_changed());
}

TEST_F(PermWindow, TransferFromTheWindow) {
    PermEstimator& w = open();
    w.table().at(Col_Estimate, 0) = 1.23456E-13;
    w.table().at(Col_Porosity, 0) = std::string("0.3");
    w.set_current(0, Col_Estimate);
    // Transfer makes the estimate the current permeability and the porosity the current porosity
    // of the zone.
    click(w, "cmdTransfer");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(w.grid()->text(0, Col_Current_Porosity), "0.3");
    // The cell takes the estimate with its digits unrounded.
    EXPECT_EQ(w.table().text(Col_Current_Permeability, 0), "1.23456E-13");
    // Values stand in columns ten characters wide, so the shorter 0.3 is padded and the entries of
    // zones 2 and 3 keep their places.
    EXPECT_EQ(read_bytes(model / "Demo.mco").substr(0, 40), "Flow\r\nPor       0.3       0.25      0.25");
}

TEST_F(PermWindow, ParticleSizeWindowDefinesAZone) {
    PermEstimator& w = open();
    w.set_current(4, Col_Distribution);
    // Cancelled by its close box: the mark stays 0.
    set_modal_handler([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Particle size distribution");
        d.reject();
        return d.result();
    });
    w.TDBGrid1_DblClick();
    EXPECT_EQ(w.table().text(Col_Distribution, 4), "0");

    // This handler plays a whole session inside the modal dialog, and the double-click below
    // returns only when it is done.
    set_modal_handler([this](QDialog& d) {
        auto* p = qobject_cast<ParticleSize*>(&d);
        EXPECT_NE(p, nullptr);
        if (!p) return 0;
        EXPECT_EQ(p->zone(), 5);
        UnboundTable* g = p->grid();
        // A zone without classes starts with one empty row to type into. Row 1 can be filled once
        // row 0 has its values.
        EXPECT_EQ(g->row_count(), 1);
        // A wrong character: its message, and the next move comes back once.
        type(g, 0, 0, "1,0");
        EXPECT_EQ(ui.messages().back(), "Wrong format. Value has to be a number.");
        // As in the estimator, the first move away from a wrong entry is sent back to column 0.
        g->setCurrentIndex(g->model()->index(0, 1));
        EXPECT_EQ(g->currentIndex().column(), 0);
        type(g, 0, 0, "10");
        type(g, 0, 1, "30");
        type(g, 0, 2, "0.4");
        type(g, 1, 0, "30");
        type(g, 1, 1, "100");
        type(g, 1, 2, "0.5");
        // The shares are 0.4 + 0.5 = 0.9, so OK is refused and the dialog stays open. With 0.6 in
        // the second class they add up to 1 and the next OK goes through.
        ui.answer(MsgAnswer::Yes);
        child<QPushButton>(d, "cmdOK")->click();
        EXPECT_EQ(ui.messages().back(), "Sum of shares of the class populations must be '1'.");
        type(g, 1, 2, "0.6");
        ui.answer(MsgAnswer::Yes);
        child<QPushButton>(d, "cmdOK")->click();
        return d.result();
    });
    w.TDBGrid1_DblClick();
    EXPECT_EQ(w.table().text(Col_Distribution, 4), "-1");
    // Row 4 is the fifth line of the file. Its classes stand one after another as lower limit,
    // upper limit and share, each followed by a comma and a blank.
    EXPECT_EQ(Read_Classes(path("Demo.psd"), 15)[4], "10, 30, 0.4, 30, 100, 0.6, ");

    // Option 6 estimates the zone from its classes.
    child<QRadioButton>(w, "optMethod_6")->setChecked(true);
    w.set_current(4, Col_Estimate);
    click(w, "cmdEstimate");
    EXPECT_GT(w.table().value(Col_Estimate, 4), 0);

    // A key in column 19 opens it too, shows the saved classes, and sets the mark by the outcome.
    w.set_current(4, Col_Distribution);
    set_modal_handler([](QDialog& d) {
        auto* p = qobject_cast<ParticleSize*>(&d);
        EXPECT_EQ(p->store().rows(), 2);
        EXPECT_EQ(p->grid()->text(1, 1), "100");
        QTest::keyClick(p->grid(), Qt::Key_Delete, Qt::ControlModifier); // the current row 0
        EXPECT_EQ(p->store().rows(), 1);
        EXPECT_EQ(p->grid()->text(0, 0), "30");
        // The deletion happened only in the dialog's store and OK was not pressed, so the zone
        // still counts as defined and its mark stays -1.
        d.reject();
        return d.result();
    });
    QTest::keyClick(w.grid(), Qt::Key_Return);
    EXPECT_EQ(w.table().text(Col_Distribution, 4), "-1"); // it was defined before
    // Closing the dialog opened by a key moves the cursor one row down.
    EXPECT_EQ(w.current_row(), 5);
    // Arrow keys only move.
    QTest::keyClick(w.grid(), Qt::Key_Up);
    EXPECT_EQ(w.current_row(), 4);
}
