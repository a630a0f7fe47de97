/*
 * Drives the three solver dialogs, NAG, BiCGStab and PLU, through their widgets and checks what an
 * OK leaves in the run settings file and in the Data_Status cells. A test prepares the global
 * state and the settings file first, then opens a dialog with a callback that edits boxes and
 * clicks OK or Quit, and afterwards reads file and cells back. The dialogs share the control words
 * in Data_Status(9, 5) and (9, 6), so one dialog's OK decides what the next one shows. Refused
 * input and failed writes are expected to leave both file and cells as they were.
 */
#include "settings/settings_fixture.h"

#include "common/typed_number_texts.h"

#include "settings/qt/solver_dialogs.h"
#include "settings/typ_settings.h"

#include <QLabel>
#include <QSlider>

namespace {

using namespace qx;
using namespace qx::settings;
using core::Data_Status;
using qx::test::SettingsFixture;
using qx::test::write_bytes;

// Adds to the settings fixture what the solver dialogs depend on: the time mode, the grid size and
// access to labels and sliders by object name. The helpers change global state, so a test calls
// them before it opens the dialog that should see the values.
struct SolverTest : SettingsFixture {
    // The callback works on the open dialog. A refused OK leaves the window up, so each callback
    // ends with an accepted OK or with Quit.
    int open(Solver_Kind kind, const std::function<void(Solver_Dialog&)>& act) {
        return show<Solver_Dialog>([kind] { Show_Solver_Dialog(kind); }, act);
    }
    // Puts the model in the state where the sliders of active processes can be moved. Without this
    // call all three weights are locked at 1, as SteadyStateLocksTheSliders shows.
    void transient() {
        Data_Status(1, 3) = 1;
        Data_Status(1, 4) = 2;
    }
    // The header holds 16-bit counts, hence the casts. The size matters here because the NAG
    // dialog derives its relaxation limit from it.
    void grid(int ncol, int nrow, int nlay) {
        auto& h = core::state().Model_Header;
        h.NCOL = static_cast<std::int16_t>(ncol);
        h.NROW = static_cast<std::int16_t>(nrow);
        h.NLAY = static_cast<std::int16_t>(nlay);
    }
    static std::string label(QWidget& d, const char* name) {
        return child<QLabel>(d, name)->text().toStdString();
    }
    static QSlider* slider(QWidget& d, const char* name) { return child<QSlider>(d, name); }
};

// The expected limits fit ((ncol-1)² + (nrow-1)² + (nlay-1)²) / 3, cut to one decimal and not
// rounded: 10 x 10 x 5 gives (81 + 81 + 16) / 3 = 59.33, so "59.3", and 2 x 2 x 1 gives 0.667, so
// "0.6".
TEST_F(SolverTest, RelaxationLimitAndProcessSwitches) {
    const struct {
        int ncol, nrow, nlay;
        const char* limit;
    } cases[] = {{1, 1, 1, "0"},    {10, 10, 5, "59.3"}, {10, 10, 1, "54"},
                 {13, 13, 1, "96"}, {19, 1, 1, "108"},   {2, 2, 1, "0.6"}};
    for (const auto& c : cases)
        EXPECT_EQ(Relaxation_Limit(c.ncol, c.nrow, c.nlay), c.limit)
            << c.ncol << " " << c.nrow << " " << c.nlay;
    // The second argument is the 1-based position in the key, and a "-" there means off: in
    // "F-S--" positions 1 and 3 are on and position 2 is off.
    EXPECT_TRUE(Process_On("F-S--", 1));
    EXPECT_FALSE(Process_On("F-S--", 2));
    EXPECT_TRUE(Process_On("F-S--", 3));
    EXPECT_TRUE(Process_On("F", 3)); // a short key leaves the process on
}

// A slider position is ten times the weight, so weights with two decimals get rounded on loading:
// 0.25 becomes 2.5 and then 2, 0.75 becomes 7.5 and then 8. The label keeps the text of the file
// until the user moves the slider, so label and position may differ.
TEST_F(SolverTest, NagLoadsWeightsAndChecksTheRelaxationLimit) {
    transient();
    grid(10, 10, 5);
    core::Typ_File t = core::Default_Typ_File();
    t.line(1) = "FI---";
    t.line(7) = "0.25";
    t.line(8) = "0.75";
    t.line(10) = "59.31";
    write_typ(t);
    // The word is read as 256 * preconditioner + 16 * termination criterion + solver. Here that is
    // 816: preconditioner 3, criterion 3, solver 0 for BiCGStab.
    Data_Status(9, 5) = 48 + 256 * 3; // a BiCGStab word with "None": the preconditioner is dropped
    Data_Status(1, 2) = 0;
    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        EXPECT_EQ(slider(d, "FlowSlider")->value(), 2); // 2.5 goes to the even neighbour
        EXPECT_EQ(label(d, "FluidFlowValue"), "0.25");
        EXPECT_EQ(slider(d, "HeatSlider")->value(), 8);
        EXPECT_FALSE(enabled(d, "TransportSlider")); // transport off
        EXPECT_EQ(slider(d, "TransportSlider")->value(), 0);
        EXPECT_EQ(label(d, "TransportValue"), "0");
        EXPECT_FALSE(enabled(d, "APARS"));
        EXPECT_TRUE(checked(d, "optFlowTerm_3"));
        // The loaded 59.31 is a plain number, so it is checked although nobody touched the box,
        // and it lies just above 59.3. The limit itself is allowed, as the accepted OK below
        // shows.
        click(d, "ExplicitSave");
        EXPECT_EQ(ui.messages().back(), "Fluid flow relaxation must be smaller or equal 59.3");
        EXPECT_EQ(ui.of_kind("message").back().title, "Over the limit");
        set_text(d, "APARF", "59.3");
        check(d, "optFlowTerm_4");
        click(d, "ExplicitSave");
    });
    const core::Typ_File saved = typ();
    EXPECT_EQ(saved.line(7), "0.2"); // OK without touching the slider
    EXPECT_EQ(saved.line(8), "0.8");
    // A process that is off in a transient model saves weight 0; in a steady state it would save
    // 1.
    EXPECT_EQ(saved.line(9), "0");
    EXPECT_EQ(saved.line(10), "59.3");
    // 65 is 16 * 4 + 1: the newly chosen criterion 4 and solver 1 for NAG. Had the preconditioner
    // been kept, the word would be 833.
    EXPECT_EQ(Data_Status(9, 5), 65); // auto, NAG
    // The criterion 3 already in this word stays, and only the solver digit is added: 16 * 3 + 1.
    EXPECT_EQ(Data_Status(9, 6), 49);
    // An OK sets its own dialog's cell to 2 and clears that of the solver used before: (10, 4)
    // belongs to NAG, (9, 4) to BiCGStab and (8, 4) to PLU.
    EXPECT_EQ(Data_Status(10, 4), 2);
    EXPECT_EQ(Data_Status(9, 4), 0);
    EXPECT_EQ(Data_Status(1, 2), 1);

    // A 1 x 1 x 1 grid refuses every positive factor; negative ones pass, texts that are no number not.
    grid(1, 1, 1);
    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        set_text(d, "APARF", "0.1");
        click(d, "ExplicitSave");
        EXPECT_EQ(ui.messages().back(), "Fluid flow relaxation must be smaller or equal 0");
        set_text(d, "APARF", "-1");
        set_text(d, "APART", "abc");
        set_text(d, "APARS", "0");
        click(d, "ExplicitSave");
        EXPECT_EQ(ui.messages().back(), test::refusal_of("Heat relaxation", "abc", test::kNotANumber));
        set_text(d, "APART", "-2");
        click(d, "ExplicitSave");
    });
    EXPECT_EQ(typ().line(11), "-2");
}

// There is no call of transient() here, so the sliders stand at 10 and the file gets "1", even for
// processes that are off.
TEST_F(SolverTest, SteadyStateLocksTheSliders) {
    write_typ(core::Default_Typ_File()); // "-----": every process off
    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        for (const char* s : {"FlowSlider", "HeatSlider", "TransportSlider"}) {
            EXPECT_EQ(slider(d, s)->value(), 10) << s;
            EXPECT_FALSE(slider(d, s)->isEnabled()) << s;
        }
        EXPECT_EQ(label(d, "HeatValue"), "1");
        click(d, "ExplicitSave");
    });
    EXPECT_EQ(typ().line(7), "1");
    EXPECT_EQ(typ().line(9), "1");
}

// setValue() does not emit actionTriggered, while triggerAction() does, as a key press or mouse
// step would. The step starts from the 5 set by code, not from the loaded position 2, and so ends
// at 6 and "0.6".
TEST_F(SolverTest, OnlyTheUsersSliderMovesTheLabel) {
    transient();
    core::Typ_File t = core::Default_Typ_File();
    t.line(1) = "F----";
    t.line(7) = "0.25";
    write_typ(t);
    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        QSlider* s = slider(d, "FlowSlider");
        s->setValue(5); // set by code: no label change
        EXPECT_EQ(label(d, "FluidFlowValue"), "0.25");
        s->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(s->value(), 6);
        EXPECT_EQ(label(d, "FluidFlowValue"), "0.6");
        click(d, "ExplicitSave");
    });
    EXPECT_EQ(typ().line(7), "0.6");
}

// A run settings file written by another program, each value as typed: a line holding a comma (a
// decimal comma) is shown as it stands, a weight in its label. OK with everything left writes every
// line back byte for byte, a grey box's and a relaxation that reads above the limit included;
// another box changed is written with every other line as read; a box changed to a text with a comma
// is refused naming its field; a weight whose slider the user moved is the slider's.
TEST_F(SolverTest, LinesHoldingACommaAreShownAsTheyStandAndKeptUntilChanged) {
    transient();
    grid(10, 10, 5);
    core::Typ_File t = core::Default_Typ_File();
    const std::pair<int, const char*> lines[] = {
        {1, "F-S--"},    {7, "0,5"},      {8, "0"},       {9, "1"},     {10, "99,5"},
        {13, "1,0E-18"}, {14, "1,0E-18"}, {16, "20,000"}, {17, "0,08"}, {20, "998,5"}};
    for (const auto& [n, text] : lines)
        t.line(n) = text;
    const std::string held = core::Typ_File_Bytes(t);
    write_bytes(typ_path(), held);
    const struct {
        const char *box, *shown, *field; // field: the refusal's; none for a grey box
    } boxes[] = {{"APARF", "99,5", "Flow relaxation"},
                 {"ERRF", "1,0E-18", "Flow convergence limit"},
                 {"ERRT", "1,0E-18", nullptr}, // heat off
                 {"NoIteration", "20,000", "Maximum Number of Iterations per time step"}};
    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        EXPECT_EQ(label(d, "FluidFlowValue"), "0,5");
        for (const auto& b : boxes) {
            SCOPED_TRACE(b.box);
            EXPECT_EQ(text(d, b.box), b.shown);
            EXPECT_EQ(enabled(d, b.box), b.field != nullptr);
            if (!b.field) continue;
            set_text(d, b.box, "3,5");
            click(d, "ExplicitSave");
            EXPECT_EQ(ui.messages().back(), test::refusal_of(b.field, "3,5", test::kNotANumber));
            EXPECT_TRUE(d.isVisible());
            // Each box gets its loaded text back before the next one is tried, otherwise the
            // following OK would still meet the bad text of this one. It also shows that
            // "unchanged" is judged by the text, not by whether the box was edited.
            set_text(d, b.box, b.shown); // as it was: kept again
        }
        EXPECT_EQ(bytes("model.typ"), held);
        click(d, "ExplicitSave");
    });
    EXPECT_EQ(bytes("model.typ"), held);
    EXPECT_EQ(Data_Status(10, 4), 2);

    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        // The new limit goes to the file as typed, "1E-9", without being reformatted.
        set_text(d, "ERRS", "1E-9");
        click(d, "ExplicitSave");
    });
    // t follows the file from one OK to the next, so the last comparison expects this change as
    // well as the new weight.
    t.line(15) = "1E-9";
    EXPECT_EQ(bytes("model.typ"), core::Typ_File_Bytes(t));

    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        // The text "0,5" gives the slider no position, so it stands at 0 and one step makes 0.1,
        // not 0.6.
        slider(d, "FlowSlider")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(label(d, "FluidFlowValue"), "0.1");
        click(d, "ExplicitSave");
    });
    t.line(7) = "0.1";
    EXPECT_EQ(bytes("model.typ"), core::Typ_File_Bytes(t));
    EXPECT_FALSE(test::error_trap_shown(ui));
}

// The three dialogs run one after the other on the same control words, so the order of the blocks
// matters: each starts from what the previous one saved, except where a word is set by hand.
TEST_F(SolverTest, BiCGStabAndPluControlWords) {
    open(Solver_Kind::BiCGStab, [&](Solver_Dialog& d) {
        for (const char* o :
             {"optFlowCond_0", "optHeatCond_0", "optTransCond_0", "optFlowTerm_3", "optTransTerm_3"})
            EXPECT_TRUE(checked(d, o)) << o;
        check(d, "optFlowCond_3");
        check(d, "optFlowTerm_4");
        click(d, "BiCGStabHelp");
        click(d, "BiCGStabSave");
    });
    // 256 * 3 + 16 * 4 + 0: preconditioner 3, criterion 4, solver 0. The other word stays at 16 *
    // 3 = 48.
    EXPECT_EQ(Data_Status(9, 5), 832);
    EXPECT_EQ(Data_Status(9, 6), 48);
    EXPECT_EQ(Data_Status(9, 4), 2);
    EXPECT_EQ(Data_Status(10, 4), 0);
    EXPECT_EQ(help, std::vector<int>{33});

    // PLU keeps the hidden preconditioner.
    open(Solver_Kind::PLU, [&](Solver_Dialog& d) {
        EXPECT_FALSE(child<QWidget>(d, "Relaxation")->isVisible());
        click(d, "PLUSave");
    });
    // Only the solver digit changes, from 0 to 3: 832 + 3. Going back to BiCGStab would therefore
    // still find preconditioner 3.
    EXPECT_EQ(Data_Status(9, 5), 835);
    EXPECT_EQ(Data_Status(8, 4), 2);
    EXPECT_EQ(Data_Status(9, 4), 0);

    // A NAG word opens BiCGStab with ILU and its criterion.
    Data_Status(9, 5) = 65;
    open(Solver_Kind::BiCGStab, [&](Solver_Dialog& d) {
        EXPECT_TRUE(checked(d, "optFlowCond_0"));
        EXPECT_TRUE(checked(d, "optFlowTerm_4"));
        click(d, "BiCGStabSave");
    });
    // The criterion 4 survives as 16 * 4, and NAG's solver digit 1 is replaced by 0.
    EXPECT_EQ(Data_Status(9, 5), 64);
}

TEST_F(SolverTest, RelaxationLinesPassThroughAndPartialReads) {
    core::Typ_File t = core::Default_Typ_File();
    t.line(10) = "  7x  ";
    write_typ(t);
    // This dialog does not check the relaxation lines as numbers: "7x" passes and loses only the
    // blanks around it.
    open(Solver_Kind::BiCGStab, [&](Solver_Dialog& d) { click(d, "BiCGStabSave"); });
    EXPECT_EQ(typ().line(10), "7x");

    // 19 lines count as read in the BiCGStab dialog too.
    write_typ_lines(19);
    open(Solver_Kind::BiCGStab, [&](Solver_Dialog& d) { click(d, "BiCGStabSave"); });
    EXPECT_TRUE(ui.of_kind("error").empty());
    EXPECT_EQ(typ().line(20), "998.0");

    // Fewer: reported through the error dialog, then refused.
    write_typ_lines(15);
    const std::string fifteen = bytes("model.typ");
    Data_Status(8, 4) = 0;
    open(Solver_Kind::PLU, [&](Solver_Dialog& d) {
        // The error is counted before any click, so it comes from loading. The OK then answers
        // with a message of its own and writes nothing.
        EXPECT_EQ(ui.of_kind("error").size(), 1u);
        click(d, "PLUSave");
        EXPECT_EQ(ui.messages().back(), Typ_Incomplete_Text);
        click(d, "PLUQuit");
    });
    EXPECT_EQ(bytes("model.typ"), fifteen);
    EXPECT_EQ(Data_Status(8, 4), 0);
}

// Every text a number box refuses is refused in one wording, naming the box as the window shows it;
// the file stays as it was and no error trap speaks.
TEST_F(SolverTest, TypedNumbersAreRefusedInOneWordingAndFailedWritesChangeNoCell) {
    const std::string before = bytes("model.typ");
    const std::string log = error_log();
    open(Solver_Kind::BiCGStab, [&](Solver_Dialog& d) {
        for (const auto& [box, field] :
             {std::pair{"ERRF", "Flow convergence limit"}, std::pair{"ERRS", "Transport convergence limit"}})
            for (const auto& c : test::kRefusedNumberTexts) {
                SCOPED_TRACE(std::string(box) + " " + c.text);
                const QString old = child<QLineEdit>(d, box)->text();
                set_text(d, box, c.text);
                click(d, "BiCGStabSave");
                EXPECT_EQ(ui.messages().back(), test::refusal_of(field, c.text, c.why));
                // The old text goes back before the next round; left in place, a bad flow limit
                // could be the one reported while the transport limit is tested.
                child<QLineEdit>(d, box)->setText(old);
            }
        // A blank counts as empty and gets a wording of its own, not the one for texts that are no
        // number.
        set_text(d, "ERRT", " ");
        click(d, "BiCGStabSave");
        EXPECT_EQ(ui.messages().back(), "Heat convergence limit is empty; a number is needed there.");
        set_text(d, "ERRT", "1.0E-18");
        // The iteration count is a whole number of 32 bits.
        const std::pair<const char*, std::string> counts[] = {
            {"20.000", test::kNotANumber},
            {"20,5", test::kNotANumber},
            {"\"20", test::kNotANumber},
            {"2.5", "is not a whole number."},
            {"2E4", "is not a whole number."},
            {"9999999999", "is too large; it takes numbers from -2147483648 to 2147483647."},
            {"1e400", "is too large; it takes numbers from -2147483648 to 2147483647."}};
        // The notation counts, not just the value: "2E4" equals 20000 but is refused for its
        // exponent, and "20.000" is called no number while "2.5" is called not whole. "1e400",
        // beyond even a double, gets the same range message as 9999999999.
        for (const auto& [text, why] : counts) {
            set_text(d, "NoIteration", text);
            click(d, "BiCGStabSave");
            EXPECT_EQ(ui.messages().back(),
                      test::refusal_of("Maximum Number of Iterations per time step", text, why));
        }
        set_text(d, "NoIteration", "20000");
        EXPECT_EQ(bytes("model.typ"), before);
        EXPECT_TRUE(d.isVisible());
        click(d, "BiCGStabQuit");
    });
    EXPECT_FALSE(test::error_trap_shown(ui));
    EXPECT_EQ(error_log(), log);
    EXPECT_EQ(Data_Status(9, 4), 0);

    open(Solver_Kind::NAG, [&](Solver_Dialog& d) {
        set_text(d, "NoIteration", "1e400");
        click(d, "ExplicitSave");
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Maximum Number of Iterations per time step", "1e400",
                                   "is too large; it takes numbers from -2147483648 to 2147483647."));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(bytes("model.typ"), before);
        EXPECT_FALSE(test::error_trap_shown(ui));
        EXPECT_EQ(error_log(), log);
        set_text(d, "NoIteration", "20000");
        set_text(d, "ERRF", "1,0E-18");
        click(d, "ExplicitSave");
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Flow convergence limit", "1,0E-18", test::kNotANumber));
        set_text(d, "ERRF", "1.0E-18");
        // The file is blocked only after every box is valid again, so that the OK gets past the
        // checks and fails in the write itself.
        block_typ();
        click(d, "ExplicitSave");
        EXPECT_NE(ui.messages().back().find("function: ExplicitSave"), std::string::npos);
        click(d, "ExplicitQuit");
    });
    // The cells may change only after the file has been written. Had the failed OK set them, (10,
    // 4) would be 2 and the word in (9, 5) would carry NAG's digit, 49 in place of 48.
    EXPECT_EQ(Data_Status(10, 4), 0);
    EXPECT_EQ(Data_Status(9, 5), 48);
}

} // namespace
