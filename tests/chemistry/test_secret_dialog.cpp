#include "chemistry/chemistry_fixture.h"
#include "chemistry/qt/secret_dialog.h"
#include "core/modelfile/status_table.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace qx::chemistry {
namespace {

using SecretDialog = test::ChemistryFixture;

TEST_F(SecretDialog, ARefusedFieldReturnsToItsTableValueAndOkKeepsTheDialogUntilAllPass) {
    core::state().IZV_Table(0, 100) = 1;
    Secret dlg;
    dlg.load();
    auto* freq = dlg.findChild<QLineEdit*>("IZV100_Value");
    auto* box = dlg.findChild<QCheckBox*>("chkNOCHEM");
    ASSERT_TRUE(freq && box);
    EXPECT_EQ(freq->text(), "1");
    EXPECT_TRUE(box->isChecked());
    freq->setText("0");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(freq, &out);
    EXPECT_EQ(freq->text(), "1");
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].text, "Value must be an integer (>= 1).");

    dlg.findChild<QLineEdit*>("IZV97_Value")->setText("2.5");
    box->click();
    EXPECT_FALSE(dlg.findChild<QGroupBox*>("frmNOCHEM")->isEnabled());
    dlg.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.izv"));

    EXPECT_EQ(ui.of_kind("message").back().text,
              "Temperature threshold (power of ten): Value must be an integer.");

    // The refusal of OK names the field and puts the focus there.
    box->click();
    dlg.findChild<QLineEdit*>("IZV97_Value")->setText("-4");
    auto* concentration = dlg.findChild<QLineEdit*>("IZV98_Value");
    concentration->setText("x");
    dlg.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ui.of_kind("message").back().text,
              "Concentration threshold (mantissa): Value must be an integer (>= 0).");
    EXPECT_EQ(dlg.focusWidget(), concentration);
    concentration->setText("1");
    box->click();

    dlg.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NE(bytes("Demo.izv").find("THRESHOLDS= 1,-4, 1,-3"), std::string::npos);
    EXPECT_EQ(core::Data_Status(11, 15), 1);
}

} // namespace
} // namespace qx::chemistry
