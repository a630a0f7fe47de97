/*
 * Exercises the modal dialogs for tracers, source concentrations, dispersion, reference density
 * and multiple continua through their widgets, then checks the companion files, the Data_Status
 * cells and the recorded messages. A test first writes the files and status cells that the dialog
 * reads, then passes the show function and a lambda to run(), which lets the lambda work on the
 * dialog while it is modal. Answers to questions are queued on ui before the dialog that asks them
 * opens. Model state, status cells and hooks are global, so later steps of a test build on what
 * earlier dialogs left behind, and the order of the blocks inside a test matters.
 */
#include "common/menu_hooks.h"
#include "common/typed_number_texts.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/core_fixture.h"
#include "core/formats/sco_file.h"
#include "core/formats/tma_file.h"
#include "core/formats/ttc_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"
#include "platform/qt/fit_captions.h"
#include "platform/qt/unbound_table.h"
#include "properties/qt/scon_table.h"
#include "properties/qt/tracer_forms.h"
#include "properties/qt/transport_forms.h"
#include "writer/chemistry_components.h"
#include "writer/well_sections.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <functional>

using namespace qx;
using namespace qx::core;
using namespace qx::properties;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

// Fixture with a small model of 2 columns, 10 rows and 3 layers, plus helpers that open a dialog,
// press its buttons, type into its grids and prepare tracer and well data. The helpers write the
// same files and status cells that the dialogs read.
struct TransportDialogs : test::CoreFixture {
    std::vector<std::string> shown;
    // Collects the numbers handed to the Call_Help hook, so a test can check which help topic a
    // Help button asks for without any help window opening.
    std::vector<int> help;

    void SetUp() override {
        CoreFixture::SetUp();
        // The start values and file extensions are set before the model is opened, and the model
        // is opened before file() is used to write the default .typ file.
        Set_Program_Start_Values();
        Init_File_Extensions();
        test::ignore_menu_updates();
        hooks().Call_Help = [this](int c) { help.push_back(c); };
        open_model(dir / "Trans.qx1");
        std::int16_t success = 0, check = 0;
        Read_Model_File(success, check);
        auto& h = state().Model_Header;
        // The grid size bounds the wells used below: columns up to 2, rows up to 10, layers up to
        // 3. A test that needs a well outside these ranges must enlarge the grid first.
        h.NCOL = 2;
        h.NROW = 10;
        h.NLAY = 3;
        Write_Model_File();
        Write_Typ_File(file(".typ"), Default_Typ_File());
    }
    void TearDown() override {
        // Edit hides this form but leaves it loaded, so a test may end with it still holding
        // state. The species source is a replaceable global as well; both are put back here so
        // that the next test does not inherit them.
        TracerIndividual_Form().hide();
        scon_species_source() = &Chemistry_Species;
        CoreFixture::TearDown();
    }
    std::string file(const char* extension) const { return Companion_File(extension); }
    // Installs a handler that receives the dialog opened by `show`, runs `act` on it and hands
    // back the dialog's result. Form must be the class that `show` really opens, because the
    // static_cast does not check it. The handler refers to `act` by reference, so the dialog has
    // to open and close within this call. An assertion in `act` that fails leaves just the lambda;
    // the test goes on after run().
    template <class Form> void run(void (*show)(), const std::function<void(Form&)>& act) {
        set_modal_handler([&](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            act(static_cast<Form&>(d));
            return d.result();
        });
        show();
    }
    // Finds the button by object name and clicks it as a user would. ASSERT_TRUE needs a void
    // function and returns from this helper alone, so after a wrong name the calling test
    // continues with the button unpressed.
    static void click(QWidget& w, const char* name) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
    // Opens the cell with the first character, as a key press does, then replaces the editor's
    // text with the whole string. `text` must therefore not be empty. With `commit` false the
    // editor stays open, which lets a test check what OK does with an unfinished edit. A refused
    // commit is not reported here; callers look at editing() and the messages.
    static void type(UnboundTable& t, int row, int col, const char* text, bool commit = true) {
        ASSERT_TRUE(t.start_edit(row, col, text[0]));
        t.set_editor_text(QString::fromUtf8(text));
        if (commit) t.commit_edit();
    }
    // Writes a tracer table in which the listed tracers are active and everything else is zero.
    // Tracer numbers count from 1 and the table from 0, so tracers({2, 5}) sets t[1] and t[4].
    // Active is -1, the value the dialog itself stores.
    void tracers(std::initializer_list<int> active) {
        Tracer_Table t{};
        for (int n : active)
            t[static_cast<std::size_t>(n - 1)].Active = -1;
        Write_Ttc_File(file(".ttc"), t);
        // The same value that OK in the tracer dialog leaves in this cell, so the dialogs find the
        // state they would find after a real edit.
        Data_Status(10, 9) = 2;
    }
    Tracer_Table ttc() const {
        Tracer_Table t{};
        Read_Ttc_File(file(".ttc"), t);
        return t;
    }
    // Wells of period 1 at (column, row, layer) with their rates.
    void wells(const std::vector<std::tuple<int, int, int, float>>& list) {
        // Writes one rate array per layer, also for layers without a listed well, so a second call
        // replaces the wells of the first. For {2, 9, 3, -0.25f} the pass with k = 3 sets rate(2,
        // 9, 1) = -0.25 and the other passes skip it.
        auto& h = state().Model_Header;
        h.NPER = 1;
        for (std::int16_t k = 1; k <= h.NLAY; ++k) {
            VbArray<float, 3> rate({0, h.NCOL}, {0, h.NROW}, {1, 1});
            for (const auto& [c, r, l, q] : list)
                if (l == k) rate(c, r, 1) = q;
            std::int16_t ok = 0;
            Copy_Array_Data(11, 1, 1, k, rate, ok, 0);
        }
    }
    // Reads `n` four-byte floats starting at byte `from`. The caller must make sure that `bytes`
    // holds at least from + n * 4 bytes, since nothing is checked here. memcpy is used because the
    // string's data need not be aligned for float.
    static std::vector<float> floats(const std::string& bytes, std::size_t from, std::size_t n) {
        std::vector<float> v(n);
        std::memcpy(v.data(), bytes.data() + from, n * 4);
        return v;
    }
};

TEST_F(TransportDialogs, TracerTableFirstOpeningSpaceAndOK) {
    // No .ttc file has been written yet, so the grid shows its default five rows. Grid rows count
    // from 0: row 1 is tracer 2.
    run<Tracer>(&Show_Tracer, [&](Tracer& d) {
        auto& t = d.TDBGrid1();
        EXPECT_EQ(t.row_count(), 5);
        EXPECT_EQ(t.text(4, 0), "5");
        EXPECT_FALSE(t.start_edit(0, 0, '7')); // the tracer number
        t.setCurrentIndex(t.model()->index(1, 1));
        t.press_key(' ');
        EXPECT_EQ(d.Tracers[1].Active, -1);
        t.press_key('1'); // typing does nothing in the flag
        EXPECT_EQ(d.Tracers[1].Active, -1);
        // Space toggles the flag, so three presses on the inactive tracer 5 go -1, 0, -1 and leave
        // it active. The saved table is checked for that further down.
        t.setCurrentIndex(t.model()->index(4, 1));
        t.press_key(' ');
        t.press_key(' ');
        t.press_key(' ');
        // A decimal comma would be read as the whole number before it: the cell stays in editing.
        type(t, 1, 2, "10,5");
        EXPECT_EQ(ui.messages(), std::vector<std::string>{
                                     "Concentration [mmol/L]: \"10,5\" is not a number; use a point as the "
                                     "decimal sign and no thousands separator."});
        EXPECT_TRUE(t.editing());
        EXPECT_EQ(d.Tracers[1].Concentration, 0);
        // So is a number beyond the double range, which reads as none.
        t.set_editor_text("1e400");
        EXPECT_FALSE(t.commit_edit());
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Concentration [mmol/L]", "1e400", test::kTooLargeForDouble));
        EXPECT_FALSE(test::error_trap_shown(ui));
        t.set_editor_text("10");
        EXPECT_TRUE(t.commit_edit());
        // The edit is left open on purpose: OK has to commit it before saving, and the stored
        // BetaC of 0.5 proves that it did.
        type(t, 1, 3, "0.5", false); // still open at OK
        click(d, "Help");
        click(d, "OK");
    });
    // Help was pressed before OK, so this also shows that asking for help neither closes the
    // dialog nor loses the open edit.
    EXPECT_EQ(help, std::vector<int>{50});
    const Tracer_Table t = ttc();
    EXPECT_EQ(t[1].Active, -1);
    EXPECT_EQ(t[4].Active, -1);
    EXPECT_EQ(t[0].Active, 0);
    EXPECT_EQ(t[1].Concentration, 10);
    EXPECT_EQ(t[1].BetaC, 0.5);
    EXPECT_EQ(Data_Status(10, 9), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    // A hand-edited flag 1 shows as inactive; Space makes it active. Cancel writes nothing.
    Tracer_Table edited = t;
    // Active flags are written as -1. The 1 is put in directly through the file, since the
    // dialog's own toggling yields -1 or 0.
    edited[2].Active = 1;
    Write_Ttc_File(file(".ttc"), edited);
    const std::string before = read_bytes(file(".ttc"));
    run<Tracer>(&Show_Tracer, [&](Tracer& d) {
        EXPECT_EQ(d.TDBGrid1().text(2, 1), "0");
        d.TDBGrid1().setCurrentIndex(d.TDBGrid1().model()->index(2, 1));
        d.TDBGrid1().press_key(' ');
        EXPECT_EQ(d.Tracers[2].Active, -1);
        click(d, "Cancel");
    });
    EXPECT_EQ(read_bytes(file(".ttc")), before);
}

// Return in a cell of the tracer table commits it there: a typed text that is no number, or a number
// beyond the double range, is refused at once and the cell stays in editing; nothing is written.
TEST_F(TransportDialogs, TheTracerTableRefusesAtReturn) {
    // The file has to exist beforehand, so that its bytes can be compared after Cancel.
    tracers({1});
    const std::string before = read_bytes(file(".ttc"));
    run<Tracer>(&Show_Tracer, [&](Tracer& d) {
        // The test sends real key events and needs keyboard focus in the grid, so the dialog is
        // shown explicitly before typing.
        d.show();
        auto& t = d.TDBGrid1();
        // Types `text` into the concentration of tracer 1 as a user does and ends it with Return.
        auto type_and_return = [&](const std::string& text) {
            // Cleared for each text, so that the message list can be compared as a whole and an
            // extra message would fail the test.
            ui.calls.clear();
            t.setCurrentIndex(t.model()->index(0, 2));
            t.setFocus();
            // The first key goes to the grid and opens the editor; the rest goes to the editor
            // itself. Sending the whole text to the editor would double the first character, which
            // the check on editor->text() would reveal.
            QTest::keyClick(&t, text[0]);
            auto* editor = t.findChild<QLineEdit*>("cell_editor");
            ASSERT_TRUE(t.editing() && editor);
            QTest::keyClicks(editor, QString::fromUtf8(text.substr(1)));
            EXPECT_EQ(editor->text().toStdString(), text);
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents(); // the table commits a Return-ended edit through its event queue
        };
        std::vector<std::pair<std::string, std::string>> refused{{"12.5 m", test::kNotANumber}};
        for (const auto& c : test::kRefusedNumberTexts)
            refused.emplace_back(c.text, c.why);
        for (const auto& [text, why] : refused) {
            SCOPED_TRACE(text);
            type_and_return(text);
            EXPECT_EQ(ui.messages(),
                      std::vector<std::string>{test::refusal_of("Concentration [mmol/L]", text, why)});
            EXPECT_TRUE(t.editing());
            EXPECT_EQ(d.Tracers[0].Concentration, 0);
            // The refused edit must be dropped and its editor really deleted before the next text.
            // Qt deletes it later through an event, and until then findChild could return the old
            // "cell_editor" instead of the new one.
            t.cancel_edit();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
        }
        // A number is stored at Return and the edit ends.
        type_and_return("1.5e-3");
        EXPECT_TRUE(ui.messages().empty());
        EXPECT_FALSE(t.editing());
        EXPECT_EQ(d.Tracers[0].Concentration, 1.5e-3);
        // The number was accepted into d.Tracers, but Cancel follows, so the file must still equal
        // the bytes read at the start.
        click(d, "Cancel");
    });
    EXPECT_EQ(read_bytes(file(".ttc")), before);
    EXPECT_FALSE(test::error_trap_shown(ui));
}

TEST_F(TransportDialogs, IndividualDistributionChooseEditAndSave) {
    tracers({2, 4});
    std::vector<std::pair<std::string, float>> edits;
    std::int16_t dataset = 0;
    // Stands in for the array editor. It notes the title and value, and copies the dataset number
    // at the moment of the call, so the check proves that Parameter_Array_No(1) is set before the
    // editor is called.
    hooks().Edit_data_for = [&](const std::string& title, float v) {
        edits.emplace_back(title, v);
        dataset = state().Parameter_Array_No(1);
    };
    auto names = [](QListWidget& l) {
        std::vector<std::string> v;
        for (int i = 0; i < l.count(); ++i)
            v.push_back(l.item(i)->text().toStdString());
        return v;
    };
    run<TracerIndividual>(&Show_TracerIndividual, [&](TracerIndividual& d) {
        EXPECT_EQ(names(d.List2()), (std::vector<std::string>{"Tracer 2", "Tracer 4"}));
        // List rows count from 0, so row 4 of List1 is Tracer 5 and row 1 is Tracer 2.
        d.List1().setCurrentRow(4);
        d.Add_Click();
        d.List1().setCurrentRow(1);
        d.Add_Click(); // already chosen: refused
        EXPECT_EQ(names(d.List2()), (std::vector<std::string>{"Tracer 2", "Tracer 4", "Tracer 5"}));
        // Setting the current row does not count as a mouse click in Qt, so the click handler is
        // called directly to make the selection known to the dialog.
        d.List2().setCurrentRow(0);
        d.List2_Click();
        // Removing the first name moves the others up: "Tracer 2", "Tracer 4", "Tracer 5" becomes
        // "Tracer 4", "Tracer 5", and the freed slot reads as empty. Row 1, chosen next, is
        // therefore Tracer 5.
        d.Remove_Click();
        EXPECT_EQ(d.Chosen_Names[0], "Tracer 4");
        EXPECT_EQ(d.Chosen_Names[1], "Tracer 5");
        EXPECT_EQ(d.Chosen_Names[2], "");
        d.List2().setCurrentRow(1);
        d.List2_Click();
        click(d, "Edit");
        // Edit hides the form instead of unloading it, which is why the next opening still shows
        // the chosen names although nothing has been saved.
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].first, "Initial Distribution of Tracer 5 [mmol/L]");
    EXPECT_EQ(dataset, 1445);
    // The title kept in the model state has no unit, while the one passed to the hook has
    // "[mmol/L]" appended.
    EXPECT_EQ(state().Edit_Parameter_Title, "Initial Distribution of Tracer 5");
    // The menu command shows the same state again; Save asks first when the constant
    // distribution is the source, and No keeps everything.
    Data_Status(3, 14) = 2;
    const std::string before = read_bytes(file(".ttc"));
    ui.answer(MsgAnswer::No);
    run<TracerIndividual>(&Show_TracerIndividual, [&](TracerIndividual& d) {
        EXPECT_EQ(names(d.List2()), (std::vector<std::string>{"Tracer 4", "Tracer 5"}));
        click(d, "Save");
    });
    EXPECT_EQ(read_bytes(file(".ttc")), before);
    EXPECT_EQ(ui.of_kind("message").back().title, "Data Source for TERVAN input file");
    ui.answer(MsgAnswer::Yes);
    // The third opening still holds Tracer 4 and Tracer 5, since the answer No discarded nothing.
    // After Yes the file follows the list: tracer 2, active at the start, becomes 0 and tracer 5
    // becomes -1.
    run<TracerIndividual>(&Show_TracerIndividual, [&](TracerIndividual& d) { click(d, "Save"); });
    const Tracer_Table t = ttc();
    EXPECT_EQ(t[1].Active, 0);
    EXPECT_EQ(t[3].Active, -1);
    EXPECT_EQ(t[4].Active, -1);
    // The source changes hands: the cell of the constant distribution is cleared and the one for
    // the individual distribution is set. Leaving both at 2 would name two sources at once.
    EXPECT_EQ(Data_Status(3, 14), 0);
    EXPECT_EQ(Data_Status(4, 14), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    // A successful Save unloads the form, unlike Edit, so the next opening starts from the file.
    EXPECT_FALSE(TracerIndividual_Form().loaded());
}

TEST_F(TransportDialogs, IndividualSaveKeepsAConcentrationChangedWhileItWasHidden) {
    Tracer_Table t{};
    // Tracer 2 is active with concentration 3 and BetaC 0.5. The hidden form is loaded while these
    // values are in the file.
    t[1] = {-1, 3, 0.5};
    Write_Ttc_File(file(".ttc"), t);
    Data_Status(10, 9) = 2;
    hooks().Edit_data_for = [](const std::string&, float) {};
    run<TracerIndividual>(&Show_TracerIndividual, [&](TracerIndividual& d) {
        d.List2().setCurrentRow(0);
        d.List2_Click();
        click(d, "Edit"); // hidden, still loaded
    });
    ASSERT_TRUE(TracerIndividual_Form().loaded());
    run<Tracer>(&Show_Tracer, [&](Tracer& d) {
        // The tracer dialog changes the file to 10 while the other form is still loaded from the
        // time when it held 3.
        type(d.TDBGrid1(), 1, 2, "10");
        click(d, "OK");
    });
    ASSERT_EQ(ttc()[1].Concentration, 10);
    run<TracerIndividual>(&Show_TracerIndividual, [&](TracerIndividual& d) {
        // Row 3 is Tracer 4. The Save that follows must take the active flags from the list but
        // the concentrations from the current file: writing back the table as first loaded would
        // turn the 10 into 3 again.
        d.List1().setCurrentRow(3);
        d.Add_Click();
        click(d, "Save");
    });
    const Tracer_Table saved = ttc();
    EXPECT_EQ(saved[1].Concentration, 10);
    EXPECT_EQ(saved[1].BetaC, 0.5);
    EXPECT_EQ(saved[1].Active, -1);
    EXPECT_EQ(saved[3].Active, -1);
}

TEST_F(TransportDialogs, SourceConcentrationsOfAPitzerModelReachTheInputFile) {
    // A Pitzer database of three components, fluids that hold two of them, tracer 2 active.
    write_bytes(program / "PHRQPITZ.DAT", "ELEMENTS\r\n"
                                          "NA        4    22.9898       Na+\r\n"
                                          "CL        5    35.453        Cl-\r\n"
                                          "CA        6    40.08         Ca+2\r\n"
                                          "\r\n"
                                          "LOOK MIN\r\n"
                                          "END\r\n");
    std::string fluids;
    for (int n = 1; n <= 12; ++n)
        fluids += "fluid line " + std::to_string(n) + "\r\n";
    // The fluids hold NA and CL but not CA, so the table must offer the first two although the
    // database lists all three.
    write_bytes(file(".flu"), fluids + "ELEMENTS\r\nNA   4   22.9898   1.5\r\nCL   5   35.453    1.5\r\n");
    write_bytes(file(".izv"), "[Pitzer_BetaC]\r\nNA=x\t0.5\r\nCL=x\t0.25\r\n");
    tracers({2});
    Data_Status(10, 7) = 1;
    // This cell switches the reactions on; with 0 here the table would offer tracer columns alone.
    Data_Status(10, 8) = 1;
    Data_Status(10, 13) = 2;
    wells({{1, 2, 1, 0.5f}});
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        auto& t = d.TDBGrid1();
        // Five well columns, then H+, NA, CL and the one active tracer make 9.
        ASSERT_EQ(t.column_count(), 9);
        EXPECT_EQ(t.column(5).caption, "H+");
        EXPECT_EQ(t.column(6).caption, "NA");
        EXPECT_EQ(t.column(7).caption, "CL");
        EXPECT_EQ(t.column(8).caption, "Tracer 2");
        // A species column is keyed by its number in the database (NA 4, CL 5), with 1 for H+, and
        // a tracer column by its tracer number, here 2. The 0 after them marks an unused entry.
        EXPECT_EQ((std::vector<float>(d.Column_Keys.begin(), d.Column_Keys.begin() + 5)),
                  (std::vector<float>{1, 4, 5, 2, 0}));
        type(t, 0, 5, "0.001");
        type(t, 0, 6, "10");
        type(t, 0, 7, "12.5");
        type(t, 0, 8, "3");
        click(d, "OK");
    });
    EXPECT_EQ(state().Species_Count, 3);
    EXPECT_EQ(state().SCON_Count, 4);

    // The input writer counts the same species and tracers and takes the typed values.
    auto& s = state();
    // The counts set by the dialog are worked out afresh by the writer's own functions.
    // activeTracer() has to run before the sum because the sum reads Active_Tracer_Count: 3
    // species + 1 tracer = 4. A count that differed from the dialog's would not match the stored
    // table.
    s.Species_Count = static_cast<std::int16_t>(writer::activeELEMENTS());
    writer::activeTracer();
    s.SCON_Count = static_cast<std::int16_t>(s.Species_Count + s.Active_Tracer_Count);
    writer::Get_Well_Data();
    // The number of messages is taken first, so that a complaint from writer::SCON shows up as a
    // larger count.
    const std::size_t messages = ui.messages().size();
    TextOut out{std::filesystem::path(), TextOut::Mode::Output};
    writer::SCON(out);
    EXPECT_EQ(s.SCON_Count, 4);
    EXPECT_EQ(ui.messages().size(), messages) << ui.messages().back();
    // The values appear in column order, H+, NA, CL, tracer 2, and a whole number is written with
    // a trailing point: 10 becomes "10.".
    EXPECT_TRUE(out.bytes().starts_with("0.001 10. 12.5 3. ")) << out.bytes().substr(0, 60);
}

TEST_F(TransportDialogs, SourceConcentrationsWithTracersTwoAndFive) {
    tracers({2, 5});
    // Two wells in different layers, given in the order opposite to the one the table shows.
    wells({{1, 2, 1, 0.5f}, {2, 9, 3, -0.25f}});
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        auto& t = d.TDBGrid1();
        ASSERT_EQ(t.column_count(), 7);
        EXPECT_EQ(t.column(5).caption, "Tracer 2");
        EXPECT_EQ(t.column(6).caption, "Tracer 5");
        EXPECT_EQ(t.column(0).background, QColor(255, 192, 128));
        // 1100 twips cannot hold "Rate [m³/s] 1st Period": the column widens to its heading.
        EXPECT_EQ(t.columnWidth(4), qx::heading_width(*t.horizontalHeader(), 4));
        // Widths are given in twips, 15 to a pixel: 1100 / 15 is 73 pixels, and the heading needs
        // more.
        EXPECT_GT(t.columnWidth(4), 1100 / 15);
        ASSERT_EQ(t.row_count(), 2);
        // Wells in order of k then j (from the far end): layer 3 first. Row 2, layer 1 shows j 2, k 1.
        EXPECT_EQ(t.text(0, 1), "2");
        EXPECT_EQ(t.text(0, 2), "9");
        EXPECT_EQ(t.text(0, 3), "3");
        EXPECT_EQ(t.text(0, 4), "-0.25");
        EXPECT_EQ(t.text(1, 2), "2");
        EXPECT_EQ(t.text(1, 3), "1");
        EXPECT_EQ(t.text(1, 4), "0.5");
        EXPECT_FALSE(t.start_edit(0, 4, '1')); // read-only
        // A decimal comma would be read as the whole number before it: the cell stays in editing.
        type(t, 0, 5, "1,5");
        EXPECT_TRUE(t.editing());
        EXPECT_EQ(
            ui.messages().back(),
            "Tracer 2: \"1,5\" is not a number; use a point as the decimal sign and no thousands separator.");
        t.cancel_edit();
        type(t, 0, 5, "1.5");
        // Left open like the edit in the tracer test; the column width is changed while the editor
        // is open, and OK must still store 2.5.
        type(t, 1, 6, "2.5", false);
        d.ColumnWidth().setCurrentIndex(11);
        d.ColumnWidth_Click();
        // Entry 11 of the width list stands for 1800 twips, that is 120 pixels.
        EXPECT_EQ(t.columnWidth(6), 1800 / 15);
        click(d, "OK");
    });
    // The first opening found no table: the species-list message.
    EXPECT_EQ(ui.messages().at(0),
              "Species list has changed since last opening!\n\rYou have to define new values.");
    const std::string bytes = read_bytes(file(".sco"));
    // A header of 1000 bytes is followed by the table as four-byte floats: 2 wells * 7 columns * 4
    // = 56 bytes, 1056 in all.
    ASSERT_EQ(bytes.size(), 1000u + 2 * 7 * 4);
    // The header begins with the column keys, here tracers 2 and 5, followed by zeros. The keys
    // allow a later opening to notice a changed species list.
    EXPECT_EQ(floats(bytes, 0, 3), (std::vector<float>{2, 5, 0}));
    // Each row holds the running number, column, j, k, rate and then the typed values. Well 1 has
    // 1.5 for tracer 2 and 0 for tracer 5, well 2 the reverse with 2.5; cells that were not typed
    // are stored as 0.
    EXPECT_EQ(floats(bytes, 1000, 14),
              (std::vector<float>{1, 2, 9, 3, -0.25f, 1.5f, 0, 2, 1, 2, 1, 0.5f, 0, 2.5f}));
    EXPECT_EQ(Data_Status(11, 8), 2);
    // Reopened: the values are back without a message; Clear then Cancel leaves the file.
    const std::size_t messages = ui.messages().size();
    ui.answer(MsgAnswer::Yes);
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        EXPECT_EQ(d.TDBGrid1().text(0, 5), "1.5");
        // Clear empties the concentration columns and leaves the well columns, such as the rate of
        // -0.25, alone. It asks first, which uses up the Yes queued above.
        d.Clear_Click();
        EXPECT_EQ(d.TDBGrid1().text(0, 5), "0");
        EXPECT_EQ(d.TDBGrid1().text(0, 4), "-0.25");
        click(d, "Cancel");
    });
    EXPECT_EQ(ui.messages().size(), messages + 1); // the Clear question only
    EXPECT_EQ(read_bytes(file(".sco")), bytes);
    // Another well: the stored rows are not given to it.
    wells({{1, 2, 1, 0.5f}, {2, 8, 3, -0.25f}});
    // The number of wells is still two and one of them merely moved from row 9 to row 8, so
    // comparing counts would not be enough: the positions have to be compared too.
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        EXPECT_EQ(d.TDBGrid1().text(0, 5), "0");
        click(d, "Cancel");
    });
    EXPECT_EQ(ui.messages().back(),
              "The wells have changed since last opening!\n\rYou have to define new values.");
    // The status is withdrawn although the dialog was left with Cancel, because the stored values
    // no longer belong to the present wells.
    EXPECT_EQ(Data_Status(11, 8), 0);
}

TEST_F(TransportDialogs, SourceConcentrationsSpeciesVerticalAndLimits) {
    tracers({});
    Data_Status(10, 8) = 1;
    Data_Status(2, 5) = 1; // a vertical section: j is the layer, k the row
    // Replaces the lookup in the chemistry database with a fixed list, so this test needs no
    // database file. TearDown puts the real source back.
    scon_species_source() = [](bool) { return std::vector<Species_Column>{{"H+", 1}, {"Na", 12}}; };
    wells({{2, 4, 2, 1.0f}});
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        EXPECT_EQ(d.TDBGrid1().column_count(), 7);
        EXPECT_EQ(d.TDBGrid1().column(6).caption, "Na");
        EXPECT_EQ(d.Column_Keys[1], 12);
        // The well sits at column 2, row 4, layer 2. In a vertical section j shows the layer, 2,
        // and k the row, 4.
        EXPECT_EQ(d.TDBGrid1().text(0, 2), "2");
        EXPECT_EQ(d.TDBGrid1().text(0, 3), "4");
        click(d, "OK");
    });
    EXPECT_EQ(state().Species_Count, 2);
    EXPECT_TRUE(std::filesystem::exists(file(".sco")));
    // More than 100 columns: the limit is named, the well columns alone, OK writes nothing.
    scon_species_source() = [](bool) { return std::vector<Species_Column>(101, {"X", 3}); };
    Data_Status(10, 13) = 3;  // Debye-Hückel: ".dhs"
    ui.answer(MsgAnswer::No); // the database question
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) {
        // With 101 species no value column is built at all and the 5 well columns remain, so OK
        // has nothing to store.
        EXPECT_EQ(d.TDBGrid1().column_count(), 5);
        click(d, "OK");
    });
    EXPECT_NE(ui.messages().back().find("at most 100 species and tracer columns"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file(".dhs")));
    scon_species_source() = [](bool) { return std::vector<Species_Column>{}; };
    // Reactions off and no tracer.
    Data_Status(10, 8) = 0;
    // Reactions are off and the tracer table has no active entry, so no value column is left to
    // offer and the message says so.
    run<SCON_Table>(&Show_SCON_Table, [&](SCON_Table& d) { click(d, "Cancel"); });
    EXPECT_EQ(ui.messages().back(), "There is no active Tracer!\n\rYou can't edit any value.");
}

TEST_F(TransportDialogs, DispersionSignTableAndRefusals) {
    run<DiffDisp>(&Show_DiffDisp, [&](DiffDisp& d) {
        EXPECT_EQ(d.MDIFS1_Value().text(), "0.5");
        EXPECT_EQ(d.DIFTS1_Value().text(), "2.00");
        EXPECT_FALSE(d.bound_dd().isChecked());
        d.bound_dd().setChecked(true);
        click(d, "OK");
    });
    // The order is diffusion, transversal length, longitudinal length. The tick is stored as the
    // sign of the transversal length, so "2.00" becomes "-2", while the untouched values keep
    // their text.
    EXPECT_EQ(read_bytes(file(".tma")), "0.5, -2, 2.00\r\n");
    EXPECT_EQ(Data_Status(10, 10), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    // The tick alone decides the stored sign, whatever sign was typed: "-3" without the tick is
    // stored as "3", and "1.5" with it as "-1.5". Zero cannot carry a sign, so its tick is lost: "
    // 0 " with the tick is stored as "0" and opens unticked.
    const struct {
        const char* typed;
        bool on;
        const char* stored;
        bool on_next;
        const char* shown_next;
    } cases[] = {{"1.5", true, "-1.5", true, "1.5"},
                 {"1.5", false, "1.5", false, "1.5"},
                 {"-3", false, "3", false, "3"},
                 {"-3", true, "-3", true, "3"},
                 {" 0 ", true, "0", false, "0"}};
    for (const auto& c : cases) {
        run<DiffDisp>(&Show_DiffDisp, [&](DiffDisp& d) {
            d.DIFTS1_Value().setText(QString::fromLatin1(c.typed));
            d.bound_dd().setChecked(c.on);
            click(d, "OK");
        });
        // The general .typ file must come through this dialog intact; its first line is compared
        // as a sample.
        EXPECT_EQ(Read_Typ_File(file(".typ")).line(1), "-----");
        Tma_Fields f;
        Read_Tma_File(file(".tma"), f);
        EXPECT_EQ(f.Transversal, c.stored) << c.typed;
        // A second opening reads the stored sign back into the tick and shows the number without
        // it.
        run<DiffDisp>(&Show_DiffDisp, [&](DiffDisp& d) {
            EXPECT_EQ(d.bound_dd().isChecked(), c.on_next) << c.typed;
            EXPECT_EQ(d.DIFTS1_Value().text().toStdString(), c.shown_next);
            click(d, "Cancel");
        });
    }
    // Every box refuses a typed number in the one wording naming its label; the coefficient, which the
    // simulator takes with "E-08" appended, is written without an exponent.
    const std::string saved = read_bytes(file(".tma"));
    const char* const diffusion = "Molecular Diffusion Coeff. [10^-8 m²/s]";
    // Pairs each text box with the label its refusal must name. The accessors are kept as member
    // pointers, so that one loop can serve all of them.
    const struct {
        QLineEdit& (DiffDisp::*box)();
        const char* field;
    } boxes[] = {{&DiffDisp::DIFLS1_Value, "Dispersion Length [m]"},
                 {&DiffDisp::DIFTS1_Value, "Dispersion Length (transversal) [m]"},
                 {&DiffDisp::MDIFS1_Value, diffusion}};
    for (const auto& b : boxes)
        for (const auto& c : test::kRefusedNumberTexts) {
            ui.calls.clear();
            run<DiffDisp>(&Show_DiffDisp, [&](DiffDisp& d) {
                (d.*b.box)().setText(QString::fromUtf8(c.text));
                click(d, "OK");
                EXPECT_NE(d.result(), QDialog::Accepted);
            });
            EXPECT_EQ(ui.messages(), std::vector<std::string>{test::refusal_of(b.field, c.text, c.why)});
            EXPECT_FALSE(test::error_trap_shown(ui));
        }
    // "5E-1" is a proper number, 0.5, but appending "E-08" would give "5E-1E-08", which no longer
    // is one. The refusal therefore has its own wording.
    run<DiffDisp>(&Show_DiffDisp, [&](DiffDisp& d) {
        d.MDIFS1_Value().setText(QStringLiteral("5E-1"));
        click(d, "OK");
        EXPECT_NE(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(ui.messages().back(),
              std::string(diffusion) + ": \"5E-1\" must be written without an exponent.");
    // Covers all the refusals above at once: none of them may have touched the file.
    EXPECT_EQ(read_bytes(file(".tma")), saved);
}

TEST_F(TransportDialogs, ReferenceDensityLineTwenty) {
    const struct {
        const char* line20;
        bool on;
        const char* shown;
        const char* saved;
    } cases[] = {{"998.0", true, "998.0", "998.0"},
                 {"-998.0", false, "998.0", "-998.0"},
                 {"1000", true, "1000", "1000"},
                 // A line the layout cannot hold (a value typed elsewhere with a decimal comma, or in
                 // quotes) is shown as it stands and, left so, goes back as read.
                 {"998,5", true, "998,5", "998,5"},
                 {"-998,5", false, "998,5", "-998,5"},
                 {"\"998.0\"", false, "\"998.0\"", "\"998.0\""}};
    for (const auto& c : cases) {
        // Each case starts from a fresh default file, so a line saved by the previous case cannot
        // influence it.
        Typ_File typ = Default_Typ_File();
        typ.line(20) = c.line20;
        Write_Typ_File(file(".typ"), typ);
        run<RefDens>(&Show_RefDens, [&](RefDens& d) {
            EXPECT_EQ(d.Check1().isChecked(), c.on) << c.line20;
            EXPECT_EQ(d.Text1().isEnabled(), c.on);
            EXPECT_EQ(d.Text1().text().toStdString(), c.shown);
            click(d, "Save");
        });
        EXPECT_EQ(Read_Typ_File(file(".typ")).line(20), c.saved);
    }
    EXPECT_EQ(Data_Status(2, 6), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    // Such a density, its tick changed, is written with the tick's sign as it stands; the density
    // changed to another text with a comma is refused naming its box.
    Typ_File typ = Default_Typ_File();
    typ.line(20) = "998,5";
    Write_Typ_File(file(".typ"), typ);
    run<RefDens>(&Show_RefDens, [&](RefDens& d) {
        d.Check1().setChecked(false);
        click(d, "Save");
    });
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(20), "-998,5");
    const std::string comma = read_bytes(file(".typ"));
    ui.calls.clear();
    run<RefDens>(&Show_RefDens, [&](RefDens& d) {
        // The file now holds "-998,5", so the dialog opens with the tick off and the box disabled;
        // ticking it makes the typed text count.
        d.Check1().setChecked(true);
        d.Text1().setText(QStringLiteral("999,5"));
        click(d, "Save");
        EXPECT_NE(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(ui.messages(), std::vector<std::string>{test::refusal_of("Fluid Reference Density [kg/m³]",
                                                                       "999,5", test::kNotANumber)});
    EXPECT_EQ(read_bytes(file(".typ")), comma);
    // A 19-line file reads as "998.0" and is saved with 20 lines.
    std::string nineteen;
    for (int n = 1; n <= 19; ++n)
        nineteen += Default_Typ_File().line(n) + "\r\n";
    write_bytes(file(".typ"), nineteen);
    run<RefDens>(&Show_RefDens, [&](RefDens& d) {
        EXPECT_EQ(d.Text1().text(), "998.0");
        d.Check1().setChecked(false);
        click(d, "Save");
    });
    EXPECT_EQ(Read_Typ_File(file(".typ")).line(20), "-998.0");
    // Refused densities leave the file alone.
    const std::string saved = read_bytes(file(".typ"));
    const std::string positive = "Please enter a positive value.";
    // Two kinds of refusal: an empty text, zero or a negative number asks for a positive value,
    // while a text that is no number, or one too large for a double, is named together with its
    // label.
    const std::pair<const char*, std::string> refused[] = {
        {"", positive},
        {"0", positive},
        {"-5", positive},
        {"abc", test::refusal_of("Fluid Reference Density [kg/m³]", "abc", test::kNotANumber)},
        {"9,5", test::refusal_of("Fluid Reference Density [kg/m³]", "9,5", test::kNotANumber)},
        {"\"9", test::refusal_of("Fluid Reference Density [kg/m³]", "\"9", test::kNotANumber)},
        {"1e400", test::refusal_of("Fluid Reference Density [kg/m³]", "1e400", test::kTooLargeForDouble)}};
    for (const auto& [bad, message] : refused) {
        ui.calls.clear();
        run<RefDens>(&Show_RefDens, [&](RefDens& d) {
            d.Check1().setChecked(true);
            d.Text1().setText(QString::fromLatin1(bad));
            click(d, "Save");
            EXPECT_NE(d.result(), QDialog::Accepted) << bad;
        });
        EXPECT_EQ(ui.messages(), std::vector<std::string>{message}) << bad;
    }
    EXPECT_EQ(read_bytes(file(".typ")), saved);
    // A file that ends before line 19 is never rewritten.
    write_bytes(file(".typ"), "-----\r\n----\r\n");
    run<RefDens>(&Show_RefDens, [&](RefDens& d) { click(d, "Save"); });
    EXPECT_EQ(read_bytes(file(".typ")), "-----\r\n----\r\n");
}

TEST_F(TransportDialogs, MultipleContinuaDefaultsSaveAndCheck) {
    std::string check_text;
    run<Boxmodel>(&Show_Boxmodel, [&](Boxmodel& d) {
        // Without an .izv file the dialog opens switched off, with its boxes disabled and "-" for
        // no named zones. The index of a box stands for a system: 0 is A, 1 is B, 2 is C and 3 is
        // D.
        EXPECT_FALSE(d.chkBox().isChecked());
        EXPECT_FALSE(d.txtDens(2).isEnabled());
        EXPECT_EQ(d.txtPropZones().text(), "-");
        d.chkBox().setChecked(true);
        EXPECT_TRUE(d.txtDens(2).isEnabled());
        d.cmdCheck_Click();
        // Saved at once, because the refusals that follow add further messages after it.
        check_text = ui.messages().back();
        d.txtPropZones().setText(QStringLiteral("1,16"));
        click(d, "cmdOK");
        EXPECT_NE(d.result(), QDialog::Accepted);
        // Sixteen numbers do not fit the simulator's list of 15, though each is a zone.
        d.txtPropZones().setText(QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1"));
        click(d, "cmdOK");
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(ui.messages().back(), "At most 15 property zones can be named.");
        // The blanks at both ends are dropped when saving and the one after the comma stays, so
        // the file holds "2, 3".
        d.txtPropZones().setText(QStringLiteral(" 2, 3 "));
        // A decimal comma would be read as the whole number before it.
        d.txtApert(1).setText(QStringLiteral("2,5E-4"));
        click(d, "cmdOK");
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(ui.messages().back(), "Aperture [m] System B: \"2,5E-4\" is not a number; use a point as "
                                        "the decimal sign and no thousands separator.");
        d.txtApert(1).setText(QStringLiteral("250.0E-06"));
        click(d, "cmdOK");
    });
    EXPECT_EQ(check_text, "System A\n\rPorosity = 0.0005\tPermeability = 1.25E-13\n\r\r"
                          "System B\n\rPorosity = 0.001\tPermeability = 7.81E-15\n\r\r"
                          "System C\n\rPorosity = 0.002\tPermeability = 6.25E-16\n\r\r"
                          "System D\n\rPorosity = 0.01\tPermeability = 1.25E-16\n\r\r"
                          "Exchange coefficients calculated based on\n\rand unity cell length.\n\r\r"
                          "Exchange parameter A-B (m\xC2\xB2) = 0.0625\n\r"
                          "Exchange parameter B-C (m\xC2\xB2) = 0.02\n\r"
                          "Exchange parameter C-D (m\xC2\xB2) = 0.04\n\r");
    // Message 0 is the result of Check, so message 1 belongs to the first refused OK, with "1,16":
    // zone 16 lies above the highest zone, 15.
    EXPECT_EQ(ui.messages().at(1), "Property zones must be whole numbers from 1 to 15, separated by commas.");
    const std::string izv = read_bytes(file(".izv"));
    // The file holds one entry per line, with a tab between the key and the value. Values left
    // alone keep the notation shown in their box, such as "5.000E-04".
    for (const char* line :
         {"active=\t1", "P_Zones=\t2, 3", "Dens_D=\t1000", "Apert_A=\t5.000E-04", "Tort_A=\t5"})
        EXPECT_NE(izv.find(line), std::string::npos) << line;
    EXPECT_EQ(Data_Status(11, 7), 2);
    EXPECT_EQ(Data_Status(1, 2), 1);
    // Reopened: on, with the stored values; a tortuosity of 0 is named and nothing computed.
    run<Boxmodel>(&Show_Boxmodel, [&](Boxmodel& d) {
        EXPECT_TRUE(d.chkBox().isChecked());
        EXPECT_TRUE(d.txtTort(3).isEnabled());
        EXPECT_EQ(d.txtApert(0).text(), "5.000E-04");
        d.txtTort(1).setText(QStringLiteral("0"));
        d.cmdCheck_Click();
        EXPECT_EQ(ui.messages().back(), "The tortuosity of System B must not be 0.");
        d.txtTort(1).setText(QStringLiteral("10"));
        // Check takes a density that is no number as 0, which makes the permeability of System A
        // 0; this is reported instead of being carried on into the exchange coefficients.
        d.txtDens(0).setText(QStringLiteral("x"));
        d.cmdCheck_Click();
        EXPECT_NE(ui.messages().back().find("permeability of System A is 0"), std::string::npos);
        // The "x" is still in the density box of System A, yet OK goes through: with the tick off
        // the box does not block saving. The zone list is kept in the file, so switching the model
        // on again finds it.
        d.chkBox().setChecked(false);
        click(d, "cmdOK");
    });
    const std::string off = read_bytes(file(".izv"));
    EXPECT_NE(off.find("active=\t0"), std::string::npos);
    EXPECT_NE(off.find("P_Zones=\t2, 3"), std::string::npos);
    // Accepted are "-" for none, blanks around a number, both limits 1 and 15, and a list of
    // exactly 15 numbers.
    for (const char* zones : {"-", "1", "1,15", " 3 , 4", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"})
        EXPECT_TRUE(Valid_Zone_List(zones)) << zones;
    // Refused are an empty list, numbers outside 1 to 15, an empty place between or after commas,
    // another separator, letters, and a 16th number even though it repeats a valid zone.
    for (const char* zones :
         {"", "0", "16", "1,,2", "1;2", "a", "1,", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1"})
        EXPECT_FALSE(Valid_Zone_List(zones)) << zones;
}

TEST_F(TransportDialogs, MultipleContinuaFailedWriteLeavesTheCells) {
    // A directory that is not empty takes the place of the .izv file, so the write must fail.
    std::filesystem::create_directories(std::filesystem::path(file(".izv")) / "inside"); // cannot be replaced
    // Both cells start at 0, so a status set in spite of the failed write would be noticed.
    Data_Status(11, 7) = 0;
    Data_Status(1, 2) = 0;
    // Switching the model on and switching it off both write the file, so both have to report the
    // failure, stay unaccepted and leave the status cells alone.
    for (const bool on : {true, false}) {
        ui.calls.clear();
        run<Boxmodel>(&Show_Boxmodel, [&](Boxmodel& d) {
            d.chkBox().setChecked(on);
            d.txtPropZones().setText(QStringLiteral("2"));
            click(d, "cmdOK");
            EXPECT_NE(d.result(), QDialog::Accepted) << on;
        });
        ASSERT_FALSE(ui.messages().empty()) << on;
        EXPECT_NE(ui.messages().back().find("function: Save_IZV_Data"), std::string::npos) << on;
        EXPECT_EQ(Data_Status(11, 7), 0) << on;
        EXPECT_EQ(Data_Status(1, 2), 0) << on;
    }
}

} // namespace
