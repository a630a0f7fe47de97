// The reaction dialog driven by the names of its controls.
#include "chemistry/chemistry_fixture.h"
#include "chemistry/dialog_controls.h"
#include "chemistry/qt/reaction_dialog.h"
#include "common/typed_number_texts.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/text_file.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace qx::chemistry {
namespace {

using core::Data_Status;
using test::at;
using test::child;
using test::crlf;

struct ReactionWindow : test::ChemistryFixture {
    void SetUp() override {
        ChemistryFixture::SetUp();
        std::vector<std::string> lines;
        for (int n = 1; n <= 14; ++n)
            lines.push_back("line " + std::to_string(n));
        lines.push_back("LOOK MIN");
        for (const char* name : {"HALITE", "CALCITE", "QUARTZ"})
            lines.push_back(at(name, 11, "1."));
        test::write_bytes(model / "Demo.mco", crlf(lines));
        // The seventh line starts with "Imbalance", which the Charge box has to show when the
        // dialog opens.
        std::vector<std::string> flu(6, "Title");
        flu.push_back(at("Imbalance", 15, "pH"));
        test::write_bytes(model / "Demo.flu", crlf(flu));
        // The ion names stand at column 31, below a header line. Two of them are cations and two
        // are anions, which is where the count of 2 in the Cation box comes from.
        std::vector<std::string> db{"header"};
        for (const char* s : {"NA+", "K+", "CL-", "SO4-2"})
            db.push_back(at("x", 31, s));
        test::write_bytes(model / "Phrqpitz.dat", crlf(db));
        test::write_bytes(model / "pitzer.dat", "x");
        Data_Status(10, 8) = 1;
    }
    // The handlers may hold a pointer to this fixture, so they are taken away before the base
    // class clears up.
    void TearDown() override {
        set_modal_handler({});
        ChemistryFixture::TearDown();
    }
};

TEST_F(ReactionWindow, MolarVolumesAndANeutralPairAreSavedAndShownAgain) {
    // The handler plays the user: it is called with the open dialog when Show_Reaction runs, and
    // what it returns is the dialog's result. It has to be set before that call.
    set_modal_handler([this](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Reaction");
        auto* grid1 = child<UnboundTable>(d, "TDBGrid1");
        auto* grid2 = child<UnboundTable>(d, "TDBGrid2");
        EXPECT_EQ(grid1->row_count(), 3);
        EXPECT_EQ(grid1->text(0, 0), "HALITE");
        // In the first grid column 1 is Active, column 2 the saturation index and column 3 the
        // molar volume. In the second, column 1 is Kinetic, column 2 the portion and column 3 the
        // rate. Rows count from 0 in the order of the file.
        EXPECT_EQ(grid1->text(0, 2), "0.0");
        EXPECT_TRUE(grid2->isHidden()); // kinetic reactions not chosen
        EXPECT_FALSE(child<QLabel>(d, "Label1")->isHidden());
        EXPECT_FALSE(child<QRadioButton>(d, "optPeVar")->isEnabled());

        // One molar volume for all, then one typed; text that is no number is refused in its cell.
        ui.answer(std::string("0.00004"));
        // The header click asks its question at once, so the answer has to be waiting before it.
        grid1->click_header(3);
        EXPECT_EQ(ui.of_kind("input").back().text, "Enter average molar volume [m³/mol] for all minerals");
        EXPECT_EQ(grid1->text(2, 3), "4E-05");
        // CALCITE gets a value of its own after the common one, so that later checks can tell a
        // change of one cell from a change of the whole column. "3.70E-05" loses its needless zero
        // on commit.
        EXPECT_TRUE(grid1->start_edit(1, 3, '3'));
        grid1->set_editor_text("3.70E-05");
        EXPECT_TRUE(grid1->commit_edit());
        EXPECT_EQ(grid1->text(1, 3), "3.7E-05");
        // Refused with a word naming field, mineral and text; the cell shows its number again.
        for (const char* typed : {"x1", "1.000,5", "12,5", ""}) {
            SCOPED_TRACE(typed);
            // Both counts are taken anew for each text, so the checks below prove exactly one beep
            // and one message per refusal, and not just some earlier one.
            const int beeps = ui.beeps();
            const auto shown = ui.messages().size();
            EXPECT_TRUE(grid1->start_edit(0, 2, 'x'));
            grid1->set_editor_text(typed);
            grid1->commit_edit();
            EXPECT_EQ(ui.beeps(), beeps + 1);
            EXPECT_EQ(ui.messages().size(), shown + 1);
            // An empty cell is refused in words of its own, as there is no typed text to quote.
            EXPECT_EQ(
                ui.messages().back(),
                *typed ? test::refusal_of("Saturation Index [log(IAP/K)] of mineral HALITE", typed,
                                          test::kNotANumber)
                       : std::string("Saturation Index [log(IAP/K)] of mineral HALITE is empty; a number is "
                                     "needed there."));
            EXPECT_EQ(grid1->text(0, 2), "0.0");
        }
        // So is one molar volume for all that is no number: every molar volume stays.
        ui.answer(std::string("3,5E-05"));
        grid1->click_header(3);
        EXPECT_EQ(ui.messages().back(),
                  test::refusal_of("Molar Volume [m³/mol] for all minerals", "3,5E-05", test::kNotANumber));
        EXPECT_EQ(grid1->text(2, 3), "4E-05");
        EXPECT_EQ(grid1->text(1, 3), "3.7E-05");

        // Unchecking Active with the mouse clears Kinetic too; the space key only Active.
        grid1->click_cell(0, 1);
        EXPECT_EQ(grid1->text(0, 1), "0");
        EXPECT_EQ(grid2->text(0, 1), "0");
        // CALCITE goes from -1 to 0 by the click and back to -1 by the space key, so it is saved
        // as active.
        grid1->click_cell(1, 1);
        grid1->press_key(' ');
        EXPECT_EQ(grid1->text(1, 1), "-1");

        auto* charge = child<QComboBox>(d, "Charge");
        auto* cation = child<QComboBox>(d, "Cation");
        auto* anion = child<QComboBox>(d, "Anion");
        EXPECT_EQ(charge->currentText(), "Imbalance");
        EXPECT_FALSE(cation->isEnabled());
        // Index 2 is "NEUTRAL", as the second opening shows. Cation and Anion can be used from
        // then on.
        charge->setCurrentIndex(2);
        EXPECT_TRUE(cation->isEnabled());
        EXPECT_EQ(cation->count(), 2);
        // The names are set as edit text, the way a user would type them, and not picked from the
        // list.
        cation->setEditText("NA+");
        anion->setEditText("CL-");
        child<QRadioButton>(d, "optRateLaw_3")->setChecked(true);
        child<QPushButton>(d, "OK")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return d.result();
    });
    Show_Reaction();
    EXPECT_EQ(Data_Status(10, 15), 2);
    const auto mco = read_lines(bytes("Demo.mco"));
    ASSERT_EQ(mco.size(), 35u);
    // Index 160 is column 161, so the 27 characters run from the Active flag to column 187: "0",
    // then "0.0" at column 171 and "4E-05" at 181, with two blanks behind it.
    EXPECT_EQ(mco[15].substr(160, 27), at(at("0", 11, "0.0"), 21, "4E-05  "));
    EXPECT_EQ(mco[16].substr(180, 7), "3.7E-05");
    // The pair takes 6 characters and 8 blanks fill it up to column 15, where the old "pH" still
    // stands.
    EXPECT_TRUE(read_lines(bytes("Demo.flu"))[6].starts_with("NA+CL-        pH"));

    // The second opening reads the files just written. The joined "NA+CL-" has to come apart again
    // into its cation and its anion, and Cancel ends the dialog without another save.
    set_modal_handler([](QDialog& d) {
        EXPECT_EQ(child<QComboBox>(d, "Charge")->currentText(), "NEUTRAL");
        EXPECT_EQ(child<QComboBox>(d, "Cation")->currentText(), "NA+");
        EXPECT_EQ(child<QComboBox>(d, "Anion")->currentText(), "CL-");
        EXPECT_TRUE(child<QRadioButton>(d, "optRateLaw_3")->isChecked());
        auto* grid1 = child<UnboundTable>(d, "TDBGrid1");
        EXPECT_EQ(grid1->text(2, 3), "4E-05");
        EXPECT_EQ(grid1->text(0, 1), "0");
        child<QPushButton>(d, "Cancel")->click();
        return d.result();
    });
    Show_Reaction();
}

// A typed number its field of the file cannot hold as the very number typed, or that is too large or
// no number, is refused with its field named; when OK commits it, nothing is written and the dialog
// stays open.
TEST_F(ReactionWindow, ATypedNumberIsRefusedNeverRoundedAlsoWhenOkCommitsIt) {
    // Taken before the dialog opens, to be compared byte for byte at the end.
    const std::string before = bytes("Demo.mco");
    set_modal_handler([this](QDialog& d) {
        auto* grid1 = child<UnboundTable>(d, "TDBGrid1");
        // The first case is a number too long for a field of 10 characters; the shared list of
        // refused texts follows, each with its own reason.
        std::vector<std::pair<std::string, std::string>> cases{
            {test::kOverLongNumber, "is too long; its field of the file takes 10 characters."}};
        for (const auto& c : test::kRefusedNumberTexts)
            cases.emplace_back(c.text, c.why);
        for (const auto& [typed, why] : cases) {
            SCOPED_TRACE(typed);
            // The edit is left open on purpose: there is no commit_edit, so it is the click on OK
            // that has to commit the cell, meet the refusal and stay in the dialog.
            EXPECT_TRUE(grid1->start_edit(1, 3, typed[0]));
            grid1->set_editor_text(QString::fromStdString(typed));
            child<QPushButton>(d, "OK")->click();
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_EQ(ui.messages().back(),
                      test::refusal_of("Molar Volume [m³/mol] of mineral CALCITE", typed, why));
            // The setup gives CALCITE no molar volume, so the value the cell falls back to is an
            // empty text. That makes the next case start from the same state.
            EXPECT_EQ(grid1->text(1, 3), "");
        }
        child<QPushButton>(d, "Cancel")->click();
        return d.result();
    });
    Show_Reaction();
    EXPECT_EQ(bytes("Demo.mco"), before);
    EXPECT_EQ(Data_Status(10, 15), 0);
    EXPECT_FALSE(test::error_trap_shown(ui));
}

TEST_F(ReactionWindow, ClearHelpAndARefusedPair) {
    set_modal_handler([this](QDialog& d) {
        auto* grid2 = child<UnboundTable>(d, "TDBGrid2");
        // Clear asks before it acts, so the Yes has to be waiting. It also fills in the molar
        // volumes; without them the OK further down would stop at the missing volumes and not get
        // as far as the ion pair.
        ui.answer(MsgAnswer::Yes);
        child<QPushButton>(d, "Clear")->click();
        // Three minerals share the whole, which gives 1/3 in the ten characters of the field.
        EXPECT_EQ(grid2->text(0, 2), "0.33333333");
        EXPECT_EQ(grid2->text(0, 3), "1.0E-03");
        // The help text ends in a question of its own, and No keeps any further help from opening.
        // Its second button is the default.
        ui.answer(MsgAnswer::No);
        child<QPushButton>(d, "Help")->click();
        const auto help = ui.of_kind("message").back();
        EXPECT_EQ(help.title, "Help");
        EXPECT_EQ(help.default_button, 2);
        EXPECT_TRUE(help.text.ends_with("  Quartz 2.27E-05\n\r\rDo you want more help?"));

        auto* charge = child<QComboBox>(d, "Charge");
        charge->setCurrentIndex(2);
        // "AL+3" has 4 characters and "B(OH)4-" has 7, so the pair comes to 11 where 9 are
        // allowed.
        child<QComboBox>(d, "Cation")->setEditText("AL+3");
        child<QComboBox>(d, "Anion")->setEditText("B(OH)4-");
        const std::string flu = bytes("Demo.flu");
        child<QPushButton>(d, "OK")->click();
        // Rejected is also the result of a dialog that has not been closed yet, so this shows that
        // OK did not accept. The Cancel below is still needed to end it.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(ui.messages().back(), "The cation-anion pair AL+3B(OH)4- is longer than 9 characters.");
        EXPECT_EQ(bytes("Demo.flu"), flu);
        child<QPushButton>(d, "Cancel")->click();
        return d.result();
    });
    Show_Reaction();
    EXPECT_EQ(Data_Status(10, 15), 0);
}

} // namespace
} // namespace qx::chemistry
