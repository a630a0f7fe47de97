// The chemistry editors driven by the names of their controls.
#include "chemdb/dh_solutions.h"
#include "chemdb/qt/chemistry_editors.h"
#include "chemdb/qt/dh_fluids_dialog.h"
#include "chemdb/qt/react_kin_dialog.h"
#include "chemdb_fixture.h"
#include "core/formats/dhf_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qx;
using namespace qx::chemdb;
using namespace qx::test;

namespace {

// Puts the editors on top of the prepared folders and replaces the menu hooks, so the windows run
// without a main window. Tests install a modal handler that plays the user, open an editor and
// then compare the files and status cells it left.
struct ChemistryWindows : ChemdbFixture {
    void SetUp() override {
        ChemdbFixture::SetUp();
        // Only switching on is recorded. An entry in ticked therefore says that an item was
        // checked at some time, not that it still is.
        hooks().set_menu_checked = [this](const std::string& item, bool on) {
            if (on) ticked.push_back(item);
        };
        hooks().set_menu_enabled = [](const std::string&, bool) {};
        hooks().set_menu_visible = [](const std::string&, bool) {};
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
        // Cleared so that a 1 found here after a save can only come from that save.
        core::Data_Status(1, 2) = 0;
    }
    void TearDown() override {
        // The handlers capture locals of the test body by reference. Those are gone by now, so the
        // handler is dropped before the base class resets the rest.
        set_modal_handler({});
        ChemdbFixture::TearDown();
    }
    std::vector<std::string> ticked;
    void kinetic_files();
};

// Looks a control up by type and object name. EXPECT is used because a googletest ASSERT can only
// stand in a function that returns void.
template <class T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Opens the pick list on the Species cell of `row` with the mouse and chooses `line`.
void pick(QDialog& d, int row, int line) {
    auto* table = child<UnboundTable>(d, "TDBGrid1");
    auto* list = child<QListWidget>(d, "List1");
    // The last argument is the key that starts the edit; 0 stands for a start with the mouse.
    EXPECT_FALSE(table->start_edit(row, 1, 0)); // a mouse start opens the list instead
    EXPECT_TRUE(list->isVisibleTo(&d));
    list->setCurrentRow(line);
    // The signal is emitted directly, so the choice does not depend on where the line is drawn on
    // the screen. The current row must be set first, as it supplies the item.
    emit list->itemDoubleClicked(list->currentItem());
    EXPECT_FALSE(list->isVisibleTo(&d));
}

// Opens the cell with the first character as the starting key, then sets the whole text and
// commits it. The text must not be empty. A failed ASSERT leaves only this helper; the calling
// test goes on.
void type(UnboundTable* table, int row, int col, const QString& text) {
    ASSERT_TRUE(table->start_edit(row, col, text.at(0).unicode()));
    table->set_editor_text(text);
    ASSERT_TRUE(table->commit_edit());
    QApplication::processEvents();
}

} // namespace

TEST_F(ChemistryWindows, FluidEditorTwoSolutionsPageAndOk) {
    std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    int result = -1;
    // The handler must be in place before Show_DHfluids, which hands it the open dialog. It works
    // the controls and returns the dialog's result.
    set_modal_handler([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "DHfluids");
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        auto* number = child<QLineEdit>(d, "txtSolNo");
        auto* list = child<QListWidget>(d, "List1");
        EXPECT_EQ(list->count(), 11);     // H+, e- and H2O are not offered
        EXPECT_EQ(table->row_count(), 1); // the new-row line alone
        pick(d, 0, 4);                    // Na
        pick(d, 1, 2);                    // Ca, a new row from the new-row line
        // Two picked rows plus the new-row line, which moves down each time it is used.
        EXPECT_EQ(table->row_count(), 3);
        EXPECT_EQ(table->text(0, 1), "Na+");
        type(table, 0, 2, "10");
        // Column 3 is BetaC. The concentration of Ca is never typed, so it stays at 0 and the file
        // below has a Ca line with 0.
        type(table, 1, 3, "0.25");
        // Typing into a Species cell edits its text.
        EXPECT_TRUE(table->start_edit(0, 1, 'x'));
        table->cancel_edit();
        // Typing into the new-row line adds a row with the defaults.
        type(table, 2, 0, "K");
        EXPECT_EQ(table->text(2, 3), "0");
        // Removes the K row again, so K must not turn up in the saved file.
        static_cast<DhFluidsDialog&>(d).delete_row(2);
        EXPECT_EQ(table->row_count(), 3);

        // Add stores solution 1 and shows an empty second one, so the picks that follow belong to
        // solution 2.
        child<QPushButton>(d, "cmdAdd")->click();
        EXPECT_EQ(number->text(), "2");
        EXPECT_EQ(child<QLineEdit>(d, "txtTitle")->text(), "New Solution is pure water so far");
        pick(d, 0, 6); // Cl
        type(table, 0, 2, "3");
        QTest::keyClick(table, Qt::Key_PageUp);
        EXPECT_EQ(number->text(), "1");
        // Paging back keeps the rows in the order of entry, Na then Ca. Saving sorts them by
        // element, which is why row 1 is Na once the file is reopened.
        EXPECT_EQ(table->text(1, 0), "Ca");
        QTest::keyClick(table, Qt::Key_PageUp); // the first: a beep
        EXPECT_EQ(ui.beeps(), 1);
        // The key goes to a text field this time: paging has to work from there as well as from
        // the table.
        QTest::keyClick(child<QLineEdit>(d, "txtpH"), Qt::Key_PageDown);
        EXPECT_EQ(number->text(), "2");
        EXPECT_EQ(table->text(0, 0), "Cl");
        // Default clears the rows of the shown solution only. Cl is then entered again with 4
        // instead of 3, so the file tells which entry was kept.
        child<QPushButton>(d, "cmdDefault")->click();
        EXPECT_EQ(table->row_count(), 1);
        pick(d, 0, 6);
        type(table, 0, 2, "4");
        child<QPushButton>(d, "cmdSave")->click();
        result = d.result();
        return d.result();
    });
    Show_DHfluids();
    EXPECT_EQ(result, QDialog::Accepted);
    // The numbers in a SOLUTION line are positions in the species table: 7 is Ca, 9 is Na and 11
    // is Cl. They stand in the same order as the concentration lines at the end of the block.
    EXPECT_EQ(bytes("Demo.dhf"),
              crlf({"TITLE Solution 1", "SOLUTION 1 - 7,9,", "\tunits\tmmol/L", "\tpH\t7", "\tpe\t4",
                    "\tdensity\t1", "\ttemp\t25", "\tCa\t0", "\tNa\t10", "END",
                    "TITLE New Solution is pure water so far", "SOLUTION 2 - 11,", "\tunits\tmmol/L",
                    "\tpH\t7", "\tpe\t4", "\tdensity\t1", "\ttemp\t25", "\tCl\t4", "END"}));
    // BetaC is not part of the solution file. It is kept by element in a second file, with the
    // position before the value.
    EXPECT_NE(bytes("Demo.izv").find("Ca=\t7\t0.25\r\n"), std::string::npos);
    EXPECT_EQ(core::Data_Status(10, 12), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);

    // Reopened: solution 1 again; Cancel writes nothing.
    const std::string written = bytes("Demo.dhf");
    set_modal_handler([&](QDialog& d) {
        EXPECT_EQ(child<QLineEdit>(d, "txtTitle")->text(), "Solution 1");
        EXPECT_EQ(child<UnboundTable>(d, "TDBGrid1")->text(1, 0), "Na");
        child<QLineEdit>(d, "txtpH")->setText("bad");
        child<QPushButton>(d, "cmdSave")->click(); // refused: stays open
        // A result of 0 means the dialog was not accepted. The refused text is still in the field,
        // and Cancel must then drop it without touching the file.
        EXPECT_EQ(d.result(), 0);
        child<QPushButton>(d, "cmdCancel")->click();
        return d.result();
    });
    Show_DHfluids();
    EXPECT_EQ(bytes("Demo.dhf"), written);
    EXPECT_EQ(ui.of_kind("message").back().text,
              "The pH of solution 1: \"bad\" is not a number; use a point as "
              "the decimal sign and no thousands separator.");
}

// Inside a line edit Ctrl+Del normally deletes text. The table has to take the key first, close
// the editor and remove the row.
TEST_F(ChemistryWindows, FluidEditorCtrlDelEndsAnOpenEditAndDeletesTheRow) {
    std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    set_modal_handler([&](QDialog& d) {
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        pick(d, 0, 4); // Na
        pick(d, 1, 2); // Ca
        type(table, 0, 2, "10");
        EXPECT_EQ(table->row_count(), 3);
        // A click into the concentration of Na opens its editor; Ctrl+Del there is for the row.
        EXPECT_TRUE(table->start_edit(0, 2, 0));
        // Qt item views create their cell editors as children of the viewport, so the search
        // starts there.
        auto* editor = table->viewport()->findChild<QLineEdit*>();
        EXPECT_NE(editor, nullptr);
        if (editor) {
            // This text is never committed; the key has to end the edit as well as delete the row.
            editor->setText("12345");
            QTest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
        }
        EXPECT_FALSE(table->editing());
        // Na is gone, so Ca has moved up to row 0 above the new-row line.
        EXPECT_EQ(table->row_count(), 2);
        EXPECT_EQ(table->text(0, 0), "Ca");
        // Without an open edit it deletes the current row as before.
        table->setCurrentIndex(table->model()->index(0, 2));
        QTest::keyClick(table, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(table->row_count(), 1);

        // Help: three paragraphs with an empty line between each two.
        child<QPushButton>(d, "cmdHelp")->click();
        EXPECT_EQ(ui.messages().back(),
                  "On-line Help not connected until now, please refer to the TERVAN documentation.\n\r\n\r"
                  "Edit the chemical composition of solutions (Debye-Hückel-Theory).\n\r\n\r"
                  "BetaC values can be defined similar as to Transport/Tracer.");
        child<QPushButton>(d, "cmdCancel")->click();
        return d.result();
    });
    Show_DHfluids();
}

namespace {
// Used both to write the file and to check it: the line of a mineral that was not edited must come
// back character for character. It holds one value for each of the 15 parameter names.
const std::string kGypsum = "Gypsum 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";
}

// "components.dat" and "kinetik.dat" with Quartz and Gypsum; the model's ".nkm" lists Quartz.
void ChemistryWindows::kinetic_files() {
    // The number under each heading tells how many lines follow its name line: one species, two
    // minerals.
    write_bytes(model / "components.dat",
                crlf({"# header", "# species", "1", "# name", at(at("1", 9, "Ca+2"), 25, "1"), "# minerals",
                      "2", "# name", at(at("1", 9, "Quartz"), 25, "1 2 3 4 5 6 7 8 x"),
                      at(at("2", 9, "Gypsum"), 25, "1 2 3 4 5 6 7 8 x")}));
    // Both minerals appear in all three tables. Only the param table holds the values the editor
    // shows.
    write_bytes(
        model / "kinetik.dat",
        crlf({"kinetic rate laws", "name Ca", "Quartz 1", "Gypsum 0", "", "inhibitors", "name", "Quartz 0",
              "Gypsum 0", "param", "name k_p k_m ap1 am1 ap2 am2 om_p om_m A rev r_tol a_tol r0 om_nuc B",
              "Quartz 1 2 0.5 0.5 0.5 0.5 0.5 0.5 3 3 3 3 3 0.5 3", kGypsum}));
    // The names start after 15 header lines. Only Quartz is listed, so the editor shows one row
    // although the rate file knows two minerals.
    std::vector<std::string> nkm(15, "header");
    nkm.push_back("Quartz");
    write_bytes(model / "Demo.nkm", crlf(nkm));
}

TEST_F(ChemistryWindows, KineticEditorWritesTheChangedLine) {
    kinetic_files();
    const std::string& gypsum = kGypsum;
    set_modal_handler([&](QDialog& d) {
        EXPECT_EQ(d.objectName(), "React_Kin");
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        EXPECT_EQ(table->row_count(), 1);
        EXPECT_EQ(table->text(0, 0), "Quartz");
        // Columns differ in format: the rate constant 1 is shown with an exponent, the power 0.5
        // with two decimals.
        EXPECT_EQ(table->text(0, 1), "1.000E+00");
        EXPECT_EQ(table->text(0, 3), "0.50");
        // Rejects a mouse start but accepts a typed character, which is why the type helper can
        // still edit this cell.
        EXPECT_FALSE(table->start_edit(0, 1, 0));   // k_p: a mouse start is cancelled
        EXPECT_FALSE(table->start_edit(0, 0, 'X')); // the names are read-only
        type(table, 0, 1, "1.5E-6");
        EXPECT_EQ(table->text(0, 1), "1.500E-06");
        child<QPushButton>(d, "cmdOK")->click();
        return d.result();
    });
    Show_React_Kin();
    const std::string text = bytes("kinetik.dat");
    // The Quartz line is written in the table's formats, each field followed by three blanks, even
    // the last. The Gypsum line after it keeps its own plain form.
    EXPECT_NE(
        text.find(
            "\r\nQuartz   1.500E-06   2.000E+00   0.50   0.50   0.50   0.50   0.50   0.50   3.000E+00   "
            "3.000E+00   3.000E+00   3.000E+00   3.000E+00   0.50   3.000E+00   \r\n" +
            gypsum + "\r\n"),
        std::string::npos)
        << text;
    // The tables before the edited one must be carried over as they were.
    EXPECT_TRUE(text.starts_with("kinetic rate laws\r\nname Ca\r\nQuartz 1\r\n"));
    EXPECT_EQ(core::Data_Status(10, 15), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    EXPECT_NE(std::find(ticked.begin(), ticked.end(), "mnuChemistryReaction"), ticked.end());
}

// A file that cannot be written is reported through the error dialog (answered "leave"); the old file
// stays, no status cell changes and the editor stays open.
TEST_F(ChemistryWindows, AFailedWriteIsReportedAndChangesNoStatusCell) {
    std::filesystem::copy_file(shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    // Both files need valid content beforehand, so that there is an old version to compare with
    // after the failed write. Position 9 matches Na.
    core::Dhf_Solution_Out solution{"Formation", "mmol/L", "7", "4", "1", "25", {9}, {{"Na", "10"}}, false};
    core::Write_Dhf_File((model / "Demo.dhf").string(), {solution});
    kinetic_files();
    const struct {
        const char* file;
        void (*show)();
        const char* save;
        int cell; // the editor's status cell in row 10
    } cases[] = {{"Demo.dhf", &Show_DHfluids, "cmdSave", 12}, {"kinetik.dat", &Show_React_Kin, "cmdOK", 15}};
    for (const auto& c : cases) {
        const std::string before = bytes(c.file);
        // Cells and recorded calls are cleared in each pass, so the checks below see this editor
        // alone.
        core::Data_Status(10, c.cell) = 0;
        core::Data_Status(1, 2) = 0;
        ui.calls.clear();
        bool stayed_open = false;
        // Queued before the save, because the error dialog takes its answer while the click is
        // still being handled.
        ui.answer(2); // the error dialog: leave
        set_modal_handler([&](QDialog& d) {
            {
                // The limit ends with this block, so only the save runs under it and not the
                // Cancel.
                FileSizeLimit limit(16); // smaller than either file
                child<QPushButton>(d, c.save)->click();
            }
            // Read before Cancel, which closes the dialog.
            stayed_open = d.result() == 0;
            child<QPushButton>(d, "cmdCancel")->click();
            return d.result();
        });
        c.show();
        EXPECT_TRUE(stayed_open) << c.file;
        // ASSERT guards the index in the next line: with no recorded error there would be no first
        // element.
        ASSERT_EQ(ui.of_kind("error").size(), 1u) << c.file;
        EXPECT_NE(ui.of_kind("error")[0].value, 0) << c.file;
        EXPECT_EQ(bytes(c.file), before) << c.file;
        EXPECT_EQ(core::Data_Status(10, c.cell), 0) << c.file;
        EXPECT_EQ(core::Data_Status(1, 2), 0) << c.file;
    }
}
