/*
 * Tests the dialog that chooses the model folder and the help format and keeps both in qx.ini in
 * the program folder. load() takes the folder and format from that file, or uses the program
 * folder and Windows when it is missing. OK writes both keys and sets state().Help_File to match,
 * while Cancel leaves file and state alone. Most tests load the form directly; those that go
 * through Show_Browse need a modal handler that presses a button, since no user is there to do it.
 */
#include "core/services/qt/browse.h"

#include "core/core_fixture.h"
#include "core/services/file_dialogs.h"
#include "core/services/settings_files.h"

#include <QComboBox>
#include <QFileSystemModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace qx::core {
namespace {

using test::read_bytes;
using test::write_bytes;

struct BrowseTest : test::CoreFixture {
    Browse& form = Browse_Form();
    // The path is built from the fixture's program folder, so the tests do not touch a real
    // settings file.
    std::string ini() const { return (program / "qx.ini").string(); }
    template <class T> T* child(const char* name) { return form.findChild<T*>(name); }
};

TEST_F(BrowseTest, WithoutQxIniOpensOnTheProgramFolderAndOkWritesBothKeys) {
    form.load();
    EXPECT_EQ(form.Dir1_Path(), program.string());
    EXPECT_EQ(form.File1_Path(), program.string());
    EXPECT_TRUE(child<QRadioButton>("optWindows")->isChecked());
    EXPECT_EQ(form.windowTitle(), "Set File Manager Path");
    child<QPushButton>("OK")->click();
    // The whole file is compared, so section order, CRLF line ends and the absence of other keys
    // are checked together with the values.
    EXPECT_EQ(read_bytes(ini()),
              "[PATH]\r\nMODELPATH=" + program.string() + "\r\n[HELP]\r\nFORMAT=Windows\r\n");
    EXPECT_EQ(state().Help_File, (program / "QX.HLP").string());
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(BrowseTest, HtmlFormatIsPreselectedAndKept) {
    // The folder has to exist before the load, because a missing one is reported as error 76.
    std::filesystem::create_directories(dir / "models");
    const std::string text =
        "[PATH]\r\nMODELPATH=" + (dir / "models").string() + "\r\n[HELP]\r\nFORMAT=Html\r\n";
    write_bytes(ini(), text);
    form.load();
    EXPECT_EQ(form.Dir1_Path(), (dir / "models").string());
    EXPECT_TRUE(child<QRadioButton>("optHtml")->isChecked());
    child<QPushButton>("OK")->click();
    // Pressing OK without a change must give back the same bytes.
    EXPECT_EQ(read_bytes(ini()), text);
    EXPECT_EQ(state().Help_File, (program / "QX.CHM").string());
}

TEST_F(BrowseTest, CancelChangesNothing) {
    write_bytes(ini(), "[HELP]\r\nFORMAT=Html\r\n");
    state().Help_File = "unchanged";
    // -1 is neither Accepted, 1, nor Rejected, 0, so a handler that never ran would be noticed.
    int result = -1;
    set_modal_handler([&](QDialog& d) {
        // A different format is chosen before Cancel, so the test would notice if the choice were
        // stored at once.
        d.findChild<QRadioButton*>("optWindows")->setChecked(true);
        d.findChild<QPushButton*>("Cancel")->click();
        result = d.result();
        return result;
    });
    Show_Browse();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(read_bytes(ini()), "[HELP]\r\nFORMAT=Html\r\n");
    EXPECT_EQ(state().Help_File, "unchanged");
}

TEST_F(BrowseTest, AMissingModelFolderIsReportedForEachList) {
    write_bytes(ini(), "[PATH]\r\nMODELPATH=" + (dir / "gone").string() + "\r\n");
    form.load();
    // The folder list and the file list each fail on the missing folder and report it separately
    // with the same text. The load still returns normally.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0], "module: Browse\r\nfunction: Form_Load\r\n\r\n76: Path not found");
    EXPECT_EQ(ui.messages()[1], ui.messages()[0]);
}

TEST_F(BrowseTest, TheFolderTreeShowsTheChosenFolderOnceItHasLoaded) {
    // The dialog showed a folder before that is gone now, and the chosen one is new beside it: the
    // tree hears late that their parent folder changed, and may drop the chosen folder's row and
    // add it again meanwhile.
    std::optional<test::TempDir> earlier(std::in_place);
    write_bytes(ini(), "[PATH]\r\nMODELPATH=" + earlier->path().string() + "\r\n");
    form.load();
    earlier.reset();
    const test::TempDir fresh;
    // Many sibling folders, so the chosen one lies far below the tree's first rows.
    const auto holder = fresh / "models";
    for (int i = 0; i < 120; ++i) {
        char name[8];
        // Three digits make the name order equal the number order, f000 to f119, so f100 comes
        // after a hundred siblings. Four characters and the terminator fit the eight bytes.
        std::snprintf(name, sizeof name, "f%03d", i);
        std::filesystem::create_directories(holder / name);
    }
    const auto chosen = holder / "f100";
    write_bytes(ini(), "[PATH]\r\nMODELPATH=" + chosen.string() + "\r\n");
    form.load();
    form.show();
    auto* tree = child<QTreeView>("Dir1");
    auto* model = static_cast<QFileSystemModel*>(tree->model());
    // The index is looked up anew on each call, because one kept from before is no longer valid
    // once its row is dropped and added again. A parent with 120 rows means the siblings have all
    // arrived; the row must then be laid out, lie wholly inside the viewport and be current.
    const auto shown = [&] {
        const QModelIndex index = model->index(QString::fromStdString(chosen.string()));
        const QRect r = tree->visualRect(index);
        return index.isValid() && model->rowCount(index.parent()) == 120 && r.isValid() &&
               tree->viewport()->rect().contains(r) && tree->currentIndex() == index;
    };
    // The model reads folders in the background, so the test keeps events running until the
    // condition holds or ten seconds have passed.
    EXPECT_TRUE(QTest::qWaitFor(shown, 10000));
    // Rows still arriving elsewhere in the tree (other folders of the same parents) keep it in view.
    QTest::qWait(200);
    EXPECT_TRUE(QTest::qWaitFor(shown, 2000));
    EXPECT_EQ(tree->currentIndex(), model->index(QString::fromStdString(chosen.string())));
    // The form is hidden here because the fixture holds just a reference and does not destroy it.
    form.hide();
}

TEST_F(BrowseTest, AnotherDriveMovesTheListsToIt) {
    form.load();
    auto* drives = child<QComboBox>("Drive1");
    // -1 means that no second drive was found. Otherwise the loop ends with the last entry that is
    // not the current one.
    int other = -1;
    for (int i = 0; i < drives->count(); ++i)
        if (i != drives->currentIndex()) other = i;
    if (other < 0) GTEST_SKIP() << "only one volume is mounted";
    // Changing the index in code makes the combo box emit its change signal, just as a choice by
    // the user would, and both lists follow it.
    drives->setCurrentIndex(other);
    EXPECT_EQ(form.Dir1_Path(), drives->itemText(other).toStdString());
    EXPECT_EQ(form.File1_Path(), drives->itemText(other).toStdString());
}

TEST_F(BrowseTest, HelpCallsTheHelpHookWithContext85) {
    form.load();
    // An error inside the click is turned into a message naming the hook and does not leave the
    // click as an exception.
    child<QPushButton>("Help")->click(); // not connected yet: its error is shown
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("Call_Help"), std::string::npos);
    int context = 0;
    hooks().Call_Help = [&](int c) { context = c; };
    child<QPushButton>("Help")->click();
    EXPECT_EQ(context, 85);
}

TEST_F(BrowseTest, TheOpenDialogShowsItWhenThereIsNoQxIni) {
    // The open dialog reaches this form only through the hook, so the test has to connect it.
    hooks().Show_Browse = [] { Show_Browse(); };
    std::vector<std::string> shown;
    set_modal_handler([&](QDialog& d) {
        shown.push_back(d.objectName().toStdString());
        d.findChild<QPushButton*>("OK")->click();
        return d.result();
    });
    // The answer for the file dialog is queued in advance, as the scripted UI has nobody to ask.
    ui.answer(std::string("/x/a.qx1"));
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 0;
    Show_Open_Dialog(name, title, "qx1", "Open", "QX models (*.qx1)|*.qx1", chosen, index);
    // The form was shown exactly once, and its OK created qx.ini. The open dialog then went on by
    // itself to the file choice, which is the last call recorded.
    EXPECT_EQ(shown, std::vector<std::string>{"Browse"});
    EXPECT_EQ(ui.calls.back().kind, "open");
    EXPECT_TRUE(Settings_File_Exists(ini()));
    EXPECT_TRUE(chosen);
}

} // namespace
} // namespace qx::core
