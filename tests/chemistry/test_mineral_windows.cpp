// The rock-composition dialogs driven by the names of their controls.
#include "chemistry/chemistry_fixture.h"
#include "chemistry/dialog_controls.h"
#include "chemistry/mineral_files.h"
#include "chemistry/qt/mineral_dialog.h"
#include "chemistry/qt/mineral_individual_dialog.h"
#include "common/typed_number_texts.h"
#include "core/arrays/dataset_numbers.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/text_file.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace qx::chemistry {
namespace {

using core::Data_Status;
using test::at;
using test::child;
using test::crlf;
using test::type;

// Chooses a mineral as a user does, by the cell's button and a double click in the list. It
// returns void because the ASSERT macros need that, so a failure ends this helper but not the
// handler that called it.
void pick(QDialog& d, int row, const QString& name) {
    auto* table = child<UnboundTable>(d, "TDBGrid1");
    auto* list = child<QListWidget>(d, "List1");
    table->click_cell(row, 0); // the name column's button
    // isVisibleTo asks whether the list would show if the dialog did, so the check also works in
    // handlers that never call show.
    ASSERT_TRUE(list->isVisibleTo(&d));
    const auto items = list->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << name.toStdString();
    list->setCurrentItem(items.front());
    // The item is made current first and the signal is then sent by hand, which gives the dialog
    // the same state as a real double click; taking the name closes the list again.
    emit list->itemDoubleClicked(list->currentItem());
    EXPECT_FALSE(list->isVisibleTo(&d));
}

// Starts with both composition statuses at 0 and a Demo.mco without minerals, so each test sets
// just the status it needs.
struct MineralWindows : test::ChemistryFixture {
    void SetUp() override {
        ChemistryFixture::SetUp();
        ship("PHRQPITZ.DAT");
        Data_Status(10, 11) = 0;
        Data_Status(11, 11) = 0;
        test::write_bytes(model / "Demo.mco", test::Mco_Text({}));
    }
    void TearDown() override {
        // Some handlers capture the test object, so none may stay installed after it is gone.
        set_modal_handler({});
        ChemistryFixture::TearDown();
    }
};

TEST_F(MineralWindows, ZoneContentsPickedTypedSavedAndShownAgainSortedOnDebyeHueckel) {
    std::filesystem::copy_file(test::shipped_data() / "mirtaldh.dat", model / "mirtaldh.dat");
    Data_Status(10, 13) = 1;
    set_modal_handler([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Mineral");
        EXPECT_EQ(d.windowTitle(), "Rock Composition");
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        EXPECT_EQ(table->row_count(), 20);
        // The name and 15 zones; the reaction fields behind them are kept in the input but not
        // shown in the table.
        EXPECT_EQ(table->column_count(), 16);
        pick(d, 0, "Quartz");
        pick(d, 1, "Halite");
        EXPECT_EQ(table->text(0, 1), "0.");
        type(table, 0, 1, "12.5");
        // Column 15 is the last zone, which tests the far end of the line in the file.
        type(table, 1, 15, "3");
        child<QPushButton>(d, "MineralSave")->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        return d.result();
    });
    Show_Mineral();
    EXPECT_EQ(Data_Status(10, 11), 2);
    const auto lines = read_lines(bytes("Demo.dhm"));
    ASSERT_EQ(lines.size(), 35u);
    // Halite was picked in the second row and comes first in the file, because the save sorts the
    // names.
    EXPECT_TRUE(lines[15].starts_with("Halite    0."));
    // Zone 15 starts at offset 150, ten characters for the name and ten for each of the 14 zones
    // before it.
    EXPECT_EQ(lines[15].substr(150, 1), "3");
    EXPECT_TRUE(lines[16].starts_with("Quartz    12.5"));

    set_modal_handler([](QDialog& d) {
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        EXPECT_EQ(table->text(0, 0), "Halite");
        EXPECT_EQ(table->text(0, 15), "3");
        EXPECT_EQ(table->text(1, 0), "Quartz");
        EXPECT_EQ(table->text(1, 1), "12.5");
        // Cancel writes nothing.
        type(table, 1, 1, "99");
        child<QPushButton>(d, "Cancel")->click();
        return d.result();
    });
    // Read after the first save and before the second dialog, so the comparison shows whether
    // Cancel touched the file.
    const std::string before = bytes("Demo.dhm");
    Show_Mineral();
    EXPECT_EQ(bytes("Demo.dhm"), before);
}

// A typed name is one of the pick list's, taken without regard to case in the list's spelling; any
// other text is refused in its cell, which stays in editing, and OK waits for it. A name read from
// the file is kept as it is. The list opens from the cell's button or a double click.
TEST_F(MineralWindows, TypedNamesAreThePickListsAndThePickListOpensFromButtonOrDoubleClick) {
    // Zeolite is not in the pick list. The status at 2 on the next line makes the dialog load this
    // row, which shows that a name from the file passes unchecked.
    test::write_bytes(model / "Demo.mco", test::Mco_Text({"Zeolite"}));
    Data_Status(10, 11) = 2;
    set_modal_handler([this](QDialog& d) {
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        auto* list = child<QListWidget>(d, "List1");
        // The mouse events below go to positions within cells, so the table has to be shown and
        // laid out first.
        d.show();
        EXPECT_EQ(table->text(0, 0), "Zeolite");
        // Keys typed on a name cell start a text edit; the pick list stays hidden.
        table->setCurrentIndex(table->model()->index(1, 0));
        // The key that starts the edit is also its first character: "h" and the later "alite" make
        // "halite".
        QTest::keyClick(table, 'h');
        EXPECT_FALSE(list->isVisibleTo(&d));
        auto* editor = table->findChild<QLineEdit*>("cell_editor");
        if (!table->editing() || !editor) {
            ADD_FAILURE() << "a typed key did not start an edit of the name";
            // ASSERT cannot be used in a handler that returns an int, so the failure is recorded
            // and the handler left by hand; 0 is Rejected.
            return 0;
        }
        QTest::keyClicks(editor, "alite");
        EXPECT_EQ(table->editor_text(), "halite");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the table commits a Return-ended edit through its event queue
        EXPECT_FALSE(table->editing());
        EXPECT_EQ(table->text(1, 0), "HALITE");
        // A click beside the button selects; a double click or the button opens the list.
        const QRect cell = table->visualRect(table->model()->index(2, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
        EXPECT_FALSE(list->isVisibleTo(&d));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, UnboundTable::button_rect(cell).center());
        EXPECT_TRUE(list->isVisibleTo(&d));
        // Hidden by hand, so that the next check can only pass if the double click opens the list
        // itself.
        list->hide();
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, 3));
        EXPECT_TRUE(list->isVisibleTo(&d));
        // A name that is no mineral of the list: refused at Return, and by OK.
        for (const char* typed : {"1.000,5", "Calcite", "HALIT"}) {
            EXPECT_TRUE(table->start_edit(2, 0, typed[0]));
            table->set_editor_text(QString::fromUtf8(typed));
            EXPECT_FALSE(table->commit_edit()) << typed;
            EXPECT_TRUE(table->editing());
            EXPECT_EQ(ui.messages().back(),
                      "Minerals of row 3: \"" + std::string(typed) + "\" is not a mineral of the list.");
            // OK is pressed while the refused text is still in its editor; the result must stay
            // Rejected, and cancel_edit then frees the cell for the next round.
            child<QPushButton>(d, "MineralSave")->click();
            EXPECT_EQ(d.result(), QDialog::Rejected);
            table->cancel_edit();
        }
        // Blanks around a typed name are dropped, and the list's spelling replaces the typed one.
        type(table, 2, 0, " gypsum ");
        EXPECT_EQ(table->text(2, 0), "GYPSUM");
        child<QPushButton>(d, "MineralSave")->click();
        return d.result();
    });
    const std::string before = bytes("Demo.mco");
    Show_Mineral();
    EXPECT_FALSE(test::error_trap_shown(ui));
    const auto lines = read_lines(bytes("Demo.mco"));
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[15], "Zeolite" + std::string(223, ' '));
    // A typed name leaves the zones blank, whereas a pick sets them to "0.": six letters and 224
    // blanks make the 230 characters.
    EXPECT_EQ(lines[16], "HALITE" + std::string(224, ' '));
    EXPECT_EQ(lines[17], "GYPSUM" + std::string(224, ' '));
}

TEST_F(MineralWindows, ClearAsksAndAWideValueKeepsTheDialogOpen) {
    set_modal_handler([this](QDialog& d) {
        auto* table = child<UnboundTable>(d, "TDBGrid1");
        pick(d, 0, "HALITE");
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        ui.answer(MsgAnswer::No);
        child<QPushButton>(d, "MineralClear")->click();
        EXPECT_EQ(table->text(0, 0), "HALITE");
        EXPECT_EQ(ui.of_kind("message").back().text, "This will clear the Table of Minerals. Continue?");
        // Thirteen characters for a ten-character field: the table accepts them and the save
        // refuses them, so the dialog stays open for correction.
        type(table, 0, 2, "1234567890123");
        child<QPushButton>(d, "MineralSave")->click();
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(ui.messages().back(),
                  "Zone 2 of mineral HALITE: \"1234567890123\" is too long; its field of "
                  "the file takes 10 characters.");
        ui.answer(MsgAnswer::Yes);
        child<QPushButton>(d, "MineralClear")->click();
        EXPECT_EQ(table->text(0, 0), "");
        // The same button now succeeds, since clearing also removed the value that was too wide.
        child<QPushButton>(d, "MineralSave")->click();
        return d.result();
    });
    Show_Mineral();
    const auto lines = read_lines(bytes("Demo.mco"));
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[15], std::string(230, ' '));
}

TEST_F(MineralWindows, IndividualEditHidesTheDialogAndItComesBackWithItsLists) {
    Data_Status(11, 11) = 2;
    test::write_bytes(model / "Demo.mco", test::Mco_Text({at("CALCITE", 11, "1."), at("GYPSUM", 11, "2.")}));
    std::string status;
    set_modal_handler([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "MineralIndividual");
        auto* available = child<QListWidget>(d, "List1");
        auto* current = child<QListWidget>(d, "List2");
        auto* add = child<QPushButton>(d, "Add");
        auto* edit = child<QPushButton>(d, "Edit");
        EXPECT_EQ(current->count(), 2);
        // Add needs a choice in the left list and Edit one in the right; at the start neither list
        // has one.
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(edit->isEnabled());
        const auto halite = available->findItems("HALITE", Qt::MatchExactly);
        if (halite.isEmpty()) {
            ADD_FAILURE() << "HALITE is not offered";
            return 0;
        }
        available->setCurrentItem(halite.front());
        EXPECT_TRUE(add->isEnabled());
        add->click();
        EXPECT_EQ(current->count(), 3);
        current->setCurrentRow(1);
        EXPECT_EQ(child<QLineEdit>(d, "EditMineral")->text(), "GYPSUM");
        EXPECT_TRUE(edit->isEnabled());
        // Edit ends this showing of the dialog, and its title text becomes the return value of
        // Show_MineralIndividual.
        edit->click();
        return d.result();
    });
    status = Show_MineralIndividual(true);
    EXPECT_EQ(status, "Initial GYPSUM Distribution [mol/m³]");
    // Datasets are numbered by position from 1411, so GYPSUM in the second place has 1412.
    EXPECT_EQ(core::state().Parameter_Array_No(1), 1412);
    EXPECT_EQ(core::state().Mineral_Edit_Active, -1);

    // Shown again: the lists as they were; the new mineral cannot be edited before Save.
    set_modal_handler([this](QDialog& d) {
        auto* current = child<QListWidget>(d, "List2");
        EXPECT_EQ(current->count(), 3);
        EXPECT_EQ(current->item(2)->text(), "HALITE");
        current->setCurrentRow(2);
        // HALITE was added but never saved, so it has no dataset yet: Edit only shows the message,
        // and the dialog stays open until Cancel.
        child<QPushButton>(d, "Edit")->click();
        EXPECT_EQ(ui.messages().back(), kSaveBeforeEdit);
        child<QPushButton>(d, "Cancel")->click();
        return d.result();
    });
    // With false the dialog shows the unsaved lists of the first run again. It returns an empty
    // text as no edit follows, and Mineral_Edit_Active goes from -1 back to 0.
    EXPECT_EQ(Show_MineralIndividual(false), "");
    EXPECT_EQ(core::state().Mineral_Edit_Active, 0);
    // 15 header lines and two minerals, as set up; a save would have written 35 lines.
    EXPECT_EQ(read_lines(bytes("Demo.mco")).size(), 17u); // Cancel wrote nothing
}

TEST_F(MineralWindows, IndividualMineralRemovedAndAddedAgainKeepsItsLineAndDataset) {
    // The composition counts as defined by zones, so saving it cell by cell has to ask before
    // overwriting.
    Data_Status(10, 11) = 2;
    const std::string gypsum = at(at(at("GYPSUM", 11, "1."), 161, "-1"), 171, "0.5");
    const std::string halite = at(at(at("HALITE", 11, "2."), 161, "-1"), 171, "0.7");
    test::write_bytes(model / "Demo.mco", test::Mco_Text({gypsum, halite}));
    const auto dataset = [](int n) { return *core::dataset_new_file_name(static_cast<std::int16_t>(n)); };
    test::write_bytes(dataset(1411), "gypsum cells");
    test::write_bytes(dataset(1412), "halite cells");
    set_modal_handler([this](QDialog& d) {
        auto* available = child<QListWidget>(d, "List1");
        auto* current = child<QListWidget>(d, "List2");
        const auto add = [&](const QString& name) {
            // value(0) gives a null item when the name is not found, where indexing an empty list
            // would be out of range.
            available->setCurrentItem(available->findItems(name, Qt::MatchExactly).value(0));
            child<QPushButton>(d, "Add")->click();
        };
        current->setCurrentRow(0);
        child<QPushButton>(d, "Remove")->click();
        add("GYPSUM");
        add("HALITE");
        // Two at the start, one removed, two added. The order is now the old HALITE, the returned
        // GYPSUM and a second HALITE.
        EXPECT_EQ(current->count(), 3);
        ui.answer(MsgAnswer::Yes); // the composition by zones is overwritten
        child<QPushButton>(d, "Save")->click();
        return d.result();
    });
    Show_MineralIndividual(true);

    const auto lines = read_lines(bytes("Demo.mco"));
    ASSERT_EQ(lines.size(), 35u);
    EXPECT_EQ(lines[15], halite);
    EXPECT_EQ(lines[16], gypsum); // its zone contents and reaction fields are back
    // The old HALITE line is already used by the first of the two, so the second gets a new line
    // with zeros and no reaction fields.
    EXPECT_EQ(lines[17],
              "HALITE    0.        0.        0.        0.        0.        0.                            ");
    // The two datasets exchange their numbers, so neither may overwrite the other while they are
    // being moved.
    EXPECT_EQ(test::read_bytes(dataset(1411)), "halite cells");
    EXPECT_EQ(test::read_bytes(dataset(1412)), "gypsum cells"); // moved with its mineral
    // The second HALITE is new and has no cell values, so its position gets no dataset file.
    EXPECT_FALSE(std::filesystem::exists(dataset(1413)));
}

} // namespace
} // namespace qx::chemistry
