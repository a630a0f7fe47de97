/*
 * Checks how the dialog for the chemical thresholds and the reaction frequency refuses and stores
 * its entries. The dialog is built and loaded but not run as a modal one; the tests find its
 * controls by object name, set their text and send the focus events themselves. A field is checked
 * once when it is left, which puts its table value back, and again by OK, which names the field,
 * moves the focus there and writes nothing. When the fields pass, OK writes Demo.izv and closes
 * the dialog. The table entry for the frequency has to be set before load(), as the fields are
 * filled from there.
 */
#include "chemistry/chemical_options.h"
#include "chemistry/chemistry_fixture.h"
#include "chemistry/qt/secret_dialog.h"
#include "common/typed_number_texts.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"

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
    // Zero is an integer but lies below the smallest frequency of 1. Setting the text does not
    // count as leaving the field, so the focus event is sent by hand.
    freq->setText("0");
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(freq, &out);
    EXPECT_EQ(freq->text(), "1");
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].text, "Value must be an integer (>= 1).");

    // The click unchecks the box and disables its group, yet OK still checks the threshold and
    // refuses 2.5. Switching the box off is no way round a bad entry.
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
    // -4 is a valid power of ten, so the refusal has to move on to the next bad field. The box was
    // switched on again first because Qt gives no focus to a widget inside a disabled group.
    dlg.findChild<QLineEdit*>("IZV97_Value")->setText("-4");
    auto* concentration = dlg.findChild<QLineEdit*>("IZV98_Value");
    concentration->setText("x");
    dlg.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(ui.of_kind("message").back().text,
              "Concentration threshold (mantissa): Value must be an integer (>= 0).");
    EXPECT_EQ(dlg.focusWidget(), concentration);
    concentration->setText("1");
    // The box is off again at the OK that succeeds, and the thresholds are written all the same.
    box->click();

    dlg.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The four numbers are mantissa and power for temperature, then for concentration: 1 and -4, 1
    // and -3. A number without a minus sign gets a blank in its place.
    EXPECT_NE(bytes("Demo.izv").find("THRESHOLDS= 1,-4, 1,-3"), std::string::npos);
    EXPECT_EQ(core::Data_Status(11, 15), 1);
}

// "1e400" gets the field's own message and "40000" the refusal of a number too large for the entry,
// when the field is left and at OK: the field returns to its table value, nothing is written and no
// error trap speaks. "1e400" held by ".izv" loads as it stands and OK refuses it as typed.
TEST_F(SecretDialog, ANumberTooLargeForItsEntryIsRefusedWithoutAnErrorTrap) {
    // The arrays here run in parallel, one entry per field in the order of the dialog: four
    // thresholds, then the frequency. A new field needs an entry in each of them and a higher loop
    // limit.
    static const char* const names[] = {"IZV96_Value", "IZV97_Value", "IZV98_Value", "IZV99_Value",
                                        "IZV100_Value"};
    static const char* const fields[] = {
        "Temperature threshold (mantissa)", "Temperature threshold (power of ten)",
        "Concentration threshold (mantissa)", "Concentration threshold (power of ten)",
        "Frequency of Chemical Reaction Modeling per Transport step"};
    static const char* const own[] = {"Value must be an integer (>= 0).", "Value must be an integer.",
                                      "Value must be an integer (>= 0).", "Value must be an integer.",
                                      "Value must be an integer (>= 1)."};
    // The upper end is that of a signed 16-bit number, so 40000 is a proper integer that still
    // does not fit. The lower end follows the field's own rule: 0 for a mantissa, 1 for the
    // frequency.
    static const char* const ranges[] = {"from 0 to 32767", "from -32768 to 32767", "from 0 to 32767",
                                         "from -32768 to 32767", "from 1 to 32767"};
    core::state().IZV_Table(0, 100) = 1;
    Secret dlg;
    dlg.load();
    for (int i = 0; i < 5; ++i) {
        auto* field = dlg.findChild<QLineEdit*>(names[i]);
        ASSERT_TRUE(field);
        // Kept so that the field can be put right after its cases. Otherwise OK would stop at this
        // field again when the next one is tested.
        const QString loaded = field->text();
        const std::string too_large =
            std::string(fields[i]) + ": \"40000\" is too large; it takes numbers " + ranges[i] + ".";
        // On leaving the field "1e400" gets the bare message, while OK puts the field's name in
        // front. The refusal of "40000" names the field both times.
        const struct {
            const char* typed;
            std::pair<std::string, std::string> refusals; // when the field is left, at OK
            bool stored = false;                          // held by ".izv" and loaded instead of typed
        } cases[] = {
            {"1e400", {own[i], std::string(fields[i]) + ": " + own[i]}},
            {"40000", {too_large, too_large}},
            // Loaded from ".izv": shown as stored without an error trap, and refused by OK as typed.
            {"1e400", {"", std::string(fields[i]) + ": " + own[i]}, true},
        };
        for (const auto& [typed, refusals, stored] : cases) {
            SCOPED_TRACE(std::string(names[i]) + " " + typed + (stored ? " stored" : ""));
            if (stored) {
                // The bad text takes the place of one threshold, or of the frequency when i is 4,
                // and the other entries stay valid, so the refusal can come from this field alone.
                std::string thresholds[] = {" 1", "-2", " 1", "-3"};
                if (i < 4) thresholds[i] = std::string(" ") + typed;
                ASSERT_TRUE(core::Save_IZV_Data("NOCHEM", "THRESHOLDS",
                                                thresholds[0] + "," + thresholds[1] + "," + thresholds[2] +
                                                    "," + thresholds[3]));
                ASSERT_TRUE(
                    core::Save_IZV_Data("CHEMISTRY", "FREQUENCY", i == 4 ? std::string(" ") + typed : " 1"));
                // Taken after both entries are stored, so the comparison below shows that the
                // refused OK did not touch the file.
                const std::string izv = bytes("Demo.izv");
                dlg.load();
                EXPECT_EQ(field->text().toStdString(), typed);
                EXPECT_FALSE(test::error_trap_shown(ui));
                dlg.findChild<QPushButton*>("OK")->click();
                EXPECT_EQ(dlg.result(), QDialog::Rejected);
                EXPECT_EQ(ui.of_kind("message").back().text, refusals.second);
                EXPECT_EQ(ui.of_kind("message").back().title, "Error");
                EXPECT_EQ(dlg.focusWidget(), field);
                EXPECT_EQ(bytes("Demo.izv"), izv);
                // Without the file, load() brings back the table values. This also keeps the
                // stored text out of the next field's cases and lets the last check find no
                // Demo.izv.
                std::filesystem::remove(model / "Demo.izv");
                dlg.load();
                continue;
            }
            field->setText(QString::fromLatin1(typed));
            QFocusEvent out(QEvent::FocusOut);
            QCoreApplication::sendEvent(field, &out);
            EXPECT_EQ(ui.of_kind("message").back().text, refusals.first);
            EXPECT_EQ(ui.of_kind("message").back().title, "Error");
            // The function counts the fields from 0 to 4, in the same order as `names`.
            EXPECT_EQ(field->text().toStdString(), Chemical_Option_Table_Text(i));
            // Typed a second time, because leaving the field has just replaced the text and OK
            // would find nothing to refuse.
            field->setText(QString::fromLatin1(typed));
            dlg.findChild<QPushButton*>("OK")->click();
            EXPECT_EQ(dlg.result(), QDialog::Rejected);
            EXPECT_EQ(ui.of_kind("message").back().text, refusals.second);
            EXPECT_EQ(dlg.focusWidget(), field);
        }
        field->setText(loaded);
    }
    // Neither a settings file nor an error log may be left after the refusals of all five fields,
    // and the model's state is still 0.
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.izv"));
    EXPECT_FALSE(std::filesystem::exists(model / "error.log"));
    EXPECT_EQ(core::Data_Status(1, 2), 0);
    EXPECT_FALSE(test::error_trap_shown(ui));
}

} // namespace
} // namespace qx::chemistry
