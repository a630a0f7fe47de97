/*
 * Drives the fluids composition dialog through its named controls and checks what reaches the
 * grids, the shared core state and the model's Demo.flu. Each test passes a callback to the
 * fixture's open, which installs it as the modal handler, so the callback plays the user while
 * Show_Fluids is running. Files and status cells are mostly checked after open returns, when the
 * dialog is gone. Pages count from 0 in control names and grids but from 1 in the texts shown, so
 * page 2 is Solution 3.
 */
#include "chemistry/chemistry_fixture.h"
#include "chemistry/dialog_controls.h"
#include "chemistry/qt/fluids_dialog.h"
#include "core/formats/flu_file.h"
#include "core/services/settings_files.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

namespace qx::chemistry {
namespace {

using test::at;
using test::child;
using test::crlf;
using test::type;

// A pick from the unit box's list, as the mouse makes it: the text changes, then the item is chosen.
void pick_unit(Fluids& d, int s, int item) {
    auto* box = child<QComboBox>(d, "Units_" + std::to_string(s));
    box->setCurrentIndex(item);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand; without it a handler bound to activated would not run.
    emit box->activated(item);
}

struct FluidsDialog : test::ChemistryFixture {
    std::vector<int> helps;

    void SetUp() override {
        ChemistryFixture::SetUp();
        ship("PHRQPITZ.DAT");
        hooks().Call_Help = [this](int id) { helps.push_back(id); };
    }
    void TearDown() override {
        // The handler set by open holds references to locals of a call that has ended, so it is
        // dropped before the next test can show a dialog.
        set_modal_handler({});
        ChemistryFixture::TearDown();
    }
    // Opens the dialog as the menu command does and lets `act` drive it; the dialog's result.
    int open(const std::function<void(Fluids&)>& act) {
        // Neither Rejected (0) nor Accepted (1), so a handler that never ran can be told from
        // both.
        int result = -1;
        set_modal_handler([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), "Fluids");
            EXPECT_EQ(Open_Fluids(), &d);
            // The cast has no run-time check; it relies on this being the dialog that Show_Fluids
            // opened, which the two lines above test.
            act(static_cast<Fluids&>(d));
            result = d.result();
            return result;
        });
        Show_Fluids();
        EXPECT_EQ(Open_Fluids(), nullptr);
        return result;
    }
};

TEST_F(FluidsDialog, TwoSolutionsAUnitPickAndOkComeBackOnReopening) {
    const int result = open([&](Fluids& d) {
        auto* tabs = child<QTabWidget>(d, "Composition");
        // A failed ASSERT returns from this callback only; open still reads the result and the
        // checks after it still run.
        ASSERT_EQ(tabs->count(), 6);
        EXPECT_EQ(tabs->tabText(0), "Formation Water");
        EXPECT_EQ(tabs->tabText(5), "Solution 6");
        EXPECT_EQ(d.windowTitle(), "Fluids Composition (Pitzer-Equations)");
        UnboundTable* g1 = d.grid(0);
        UnboundTable* g3 = d.grid(2);
        ASSERT_EQ(g1->row_count(), 8);
        EXPECT_EQ(g1->text(0, 0), "CA");
        EXPECT_EQ(g1->text(0, 1), "0.");
        EXPECT_EQ(g1->text(0, 3).trimmed(), "40.078");
        EXPECT_EQ(child<QLineEdit>(d, "Description_2")->text(), "Title Solution 3");
        EXPECT_EQ(child<QComboBox>(d, "Units_2")->currentText(), "mmol/L");

        type(g1, 0, 1, "2.5");
        child<QLineEdit>(d, "Description_0")->setText("Brine of the reservoir");
        tabs->setCurrentIndex(2);
        EXPECT_EQ(d.Current_Solution(), 2);
        type(g3, 0, 1, "2.5");
        type(g3, 4, 1, "10");
        // Only the concentrations are edited on this page; the BetaC belongs to the first.
        EXPECT_FALSE(g3->start_edit(0, 0, 'x'));
        EXPECT_FALSE(g3->start_edit(0, 4, '1'));
        pick_unit(d, 2, 1); // mg/L: times the molar weight
        // 2.5 mmol/L times the molar weight 40.078 gives 100.195, shown as 100.2. Row 4 goes from
        // 10 to 354.5 in the same way, and the first page keeps its own 2.5 because a pick
        // converts just its own page.
        EXPECT_EQ(g3->text(0, 1), "100.2");
        EXPECT_EQ(g3->text(4, 1), "354.5");
        EXPECT_EQ(g1->text(0, 1), "2.5");
        EXPECT_EQ(child<QComboBox>(d, "Units_2")->currentText(), "mg/L");
        child<QPushButton>(d, "FluidsSave")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(core::Data_Status(10, 12), 2);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
    const core::Flu_File f = core::Read_Flu_File((model / "Demo.flu").string());
    EXPECT_EQ(f.title[0], "Brine of the reservoir");
    // The grid has eight rows, but only the two that were given a concentration on some page come
    // back from the file.
    ASSERT_EQ(f.rows.size(), 2u);
    EXPECT_EQ(f.rows[0].name, "CA");
    // conc is indexed by page: 0 holds the text typed on the first page, 2 the converted value of
    // the third.
    EXPECT_EQ(f.rows[0].conc[0], "2.5");
    EXPECT_EQ(f.rows[0].conc[2], "100.2");

    open([&](Fluids& d) {
        EXPECT_EQ(d.grid(2)->text(0, 1).trimmed(), "100.2");
        // Row 4 was filled on the third page alone, so its line in the file reads back as "0." for
        // the first.
        EXPECT_EQ(d.grid(0)->text(4, 1).trimmed(), "0.");
        EXPECT_EQ(child<QComboBox>(d, "Units_2")->currentText().trimmed(), "mg/L");
        EXPECT_EQ(child<QLineEdit>(d, "Description_0")->text(), "Brine of the reservoir");
        EXPECT_EQ(core::state().Unit_Code(2), 2); // the unit text read runs the lookup alone
        // Still 354.5: restoring the unit from the file must not multiply by the molar weight a
        // second time.
        EXPECT_EQ(d.grid(2)->text(4, 1).trimmed(), "354.5");
        child<QPushButton>(d, "Cancel")->click();
    });
    EXPECT_TRUE(errors().empty());
}

// The BetaC is one value per element, not per page, so a single edit must reach all six grids and
// the stored Pitzer_BetaC entry.
TEST_F(FluidsDialog, ABetaCEditedOnTheFormationWaterShowsOnEveryPage) {
    open([&](Fluids& d) {
        type(d.grid(0), 1, 4, "0.25");
        auto* tabs = child<QTabWidget>(d, "Composition");
        for (int s = 1; s < 6; ++s) {
            tabs->setCurrentIndex(s);
            EXPECT_EQ(d.grid(s)->text(1, 4), "0.25") << s;
        }
        child<QPushButton>(d, "FluidsHelp")->click();
        child<QPushButton>(d, "FluidsSave")->click();
    });
    // Comparing the whole vector also proves that the button called the hook exactly once.
    EXPECT_EQ(helps, std::vector<int>{58});
    EXPECT_EQ(core::Get_IZV_Data("Pitzer_BetaC", "MG"), "5\t0.25");
    open([&](Fluids& d) {
        EXPECT_EQ(d.grid(4)->text(1, 4), "0.25");
        child<QPushButton>(d, "Cancel")->click();
    });
}

TEST_F(FluidsDialog, AZeroDensityKeepsTheUnitAndARefusedOkKeepsTheDialog) {
    const int result = open([&](Fluids& d) {
        type(d.grid(1), 0, 1, "3");
        child<QLineEdit>(d, "Density_1")->setText("0");
        pick_unit(d, 1, 2); // ppm divides by the density
        // The pick has already changed the box when the conversion is refused, so the unit text,
        // the cell and the unit code must all end up at their old values.
        EXPECT_EQ(child<QComboBox>(d, "Units_1")->currentText(), "mmol/L");
        EXPECT_EQ(d.grid(1)->text(0, 1), "3");
        EXPECT_EQ(core::state().Unit_Code(1), 1);
        ASSERT_EQ(ui.of_kind("message").size(), 1u);
        // Typing a unit name changes the code only.
        auto* units = child<QComboBox>(d, "Units_1");
        units->lineEdit()->setText("pp");
        // The last letter is a real key press, because setText does not send the signals that Qt
        // keeps for a user's typing.
        QTest::keyClicks(units->lineEdit(), "m");
        EXPECT_EQ(core::state().Unit_Code(1), 3);
        // The density is still 0, yet ppm is accepted here: no value is converted, so nothing has
        // to be divided.
        EXPECT_EQ(d.grid(1)->text(0, 1), "3");

        child<QLineEdit>(d, "pH_4")->setText("seven");
        // Drops the density message recorded above, so that the count after the click covers the
        // refused save alone.
        ui.calls.clear();
        child<QPushButton>(d, "FluidsSave")->click();
        ASSERT_EQ(ui.of_kind("message").size(), 1u);
        EXPECT_NE(ui.of_kind("message")[0].text.find("pH of Solution 5"), std::string::npos);
    });
    // The callback ends with the refused dialog still open, so the result read by open is not
    // Accepted, and neither file nor status cell has changed.
    EXPECT_NE(result, QDialog::Accepted);
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
    EXPECT_EQ(core::Data_Status(10, 12), 0);
}

TEST_F(FluidsDialog, ATypedDecimalCommaIsRefusedAtOkAndASmallEIsSavedAsTheWriterTakesIt) {
    const int result = open([&](Fluids& d) {
        child<QTabWidget>(d, "Composition")->setCurrentIndex(1);
        type(d.grid(1), 0, 1, "12,5");
        child<QPushButton>(d, "FluidsSave")->click();
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{"The concentration of CA of Solution 2: \"12,5\" is not "
                                           "a number; use a point as the decimal sign and no "
                                           "thousands separator."});
        EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
        EXPECT_EQ(d.grid(1)->text(0, 1), "12,5"); // kept for correction
        type(d.grid(1), 0, 1, "1.5e-3");
        child<QPushButton>(d, "FluidsSave")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const core::Flu_File f = core::Read_Flu_File((model / "Demo.flu").string());
    ASSERT_EQ(f.rows.size(), 1u);
    // The value belongs to page 1 and keeps its digits; only the exponent letter becomes upper
    // case.
    EXPECT_EQ(f.rows[0].conc[1], "1.5E-3");
}

TEST_F(FluidsDialog, LoadTakesACompositionFileWholeAndAnInputFileIntoTheCurrentPage) {
    // A composition file: every page changes.
    std::vector<std::string> lines(6, "Loaded");
    lines.push_back("pH");
    // Units lie 15 columns apart, one per page: "ppm" gives page 0 code 3 and "mg/L" gives page 1
    // code 2, as checked after the load.
    lines.push_back(at("ppm", 15, "mg/L"));
    lines.push_back("30");
    std::string hplus;
    for (int s = 0; s < 6; ++s)
        hplus = at(hplus, static_cast<std::size_t>(core::Flu_Hplus_Column(s)), "0.01");
    lines.push_back(hplus);
    lines.push_back("4");
    lines.push_back("1.1");
    lines.push_back("ELEMENTS");
    // The same 15-column step holds here: 1.5 at column 25 is for page 0 and 2.5 at column 40 for
    // page 1.
    lines.push_back(at(at("NA", 25, "1.5"), 40, "2.5"));
    std::ofstream(model / "in.flu", std::ios::binary) << crlf(lines);
    // A PHRQPITZ input file with sodium (number 6) at 0.75; only a lower-case "flu" names a
    // composition file.
    std::ofstream(model / "w.FLU", std::ios::binary)
        << crlf({"title", " 1", "", "From input", at(at("", 6, " 3"), 11, "6.5"),
                 at(at("", 3, " 6"), 6, "      0.75"), "END"});
    // Answers are used in the order queued: the first Load click gets the composition file, the
    // second the input file.
    ui.answer((model / "in.flu").string()).answer((model / "w.FLU").string());
    open([&](Fluids& d) {
        child<QPushButton>(d, "FluidsLoad")->click();
        EXPECT_EQ(ui.of_kind("open")[0].text, "Load Fluid Composition");
        EXPECT_EQ(child<QLineEdit>(d, "Description_5")->text(), "Loaded");
        // The 0.01 written for H+ fits this when taken as mmol/L: it is 1E-5 mol/L, hence pH 5.0.
        EXPECT_EQ(child<QLineEdit>(d, "pH_0")->text(), "5.0");
        EXPECT_EQ(d.grid(1)->text(2, 1).trimmed(), "2.5");
        EXPECT_EQ(core::state().Unit_Code(0), 3);
        EXPECT_EQ(core::state().Unit_Code(1), 2);

        child<QTabWidget>(d, "Composition")->setCurrentIndex(3);
        child<QPushButton>(d, "FluidsLoad")->click();
        EXPECT_EQ(d.grid(3)->text(2, 1), "      0.75");
        EXPECT_EQ(d.grid(3)->text(0, 1), "0.");
        EXPECT_EQ(child<QLineEdit>(d, "Description_3")->text(), "From input");
        EXPECT_EQ(child<QComboBox>(d, "Units_3")->currentText(), "ppm");
        EXPECT_EQ(child<QComboBox>(d, "Charge_3")->currentText(), "pH");
        EXPECT_EQ(d.grid(1)->text(2, 1).trimmed(), "2.5"); // the other pages keep theirs
        child<QPushButton>(d, "Cancel")->click();
    });
    // Loading twice changed the dialog only; after Cancel there is still no model file.
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.flu"));
    EXPECT_TRUE(errors().empty());
}

} // namespace
} // namespace qx::chemistry
