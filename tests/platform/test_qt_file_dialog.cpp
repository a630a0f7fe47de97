/*
 * Drives the open and save dialogs without a user. Each dialog test sets a modal handler, then
 * calls open_file or save_file; the handler receives the dialog, reads or changes its widgets, and
 * returns the result code that decides whether a path comes back. What it sees is kept in the
 * test's locals and checked after the call. The widgets are found by class or by the object names
 * Qt gives them, so these tests need Qt's own dialog, not the desktop's.
 */
#include "common/test_support.h"
#include "platform/qt/modal.h"
#include "platform/qt/qt_ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx {
namespace {

using test::TempDir;
using test::write_bytes;

// The handler outlasts the test that sets it and refers to that test's locals, so it must be
// cleared.
struct QtFileDialog : ::testing::Test {
    TempDir dir;
    QtUi ui;
    void TearDown() override { set_modal_handler(nullptr); }

    // The names the dialog lists in its folder once the folder has been read.
    static QStringList listed(QFileDialog& d) {
        // QFileSystemModel reads a folder in the background, so its rows are not there at once;
        // the wait gives up after 5 s. A folder that shows no entries therefore costs the full
        // wait and gives an empty list.
        auto* model = d.findChild<QFileSystemModel*>();
        const QModelIndex root = model->index(d.directory().absolutePath());
        (void)QTest::qWaitFor([&] { return model->rowCount(root) > 0 && !model->canFetchMore(root); }, 5000);
        QStringList names;
        for (int r = 0; r < model->rowCount(root); ++r)
            names << model->index(r, 0, root).data().toString();
        return names;
    }
};

// The text alternates descriptions and patterns, split at '|', and each pair becomes one Qt
// filter.
TEST(QtNameFilters, TheCallersTextIsShown) {
    EXPECT_EQ(qt_name_filters("QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5"),
              (QStringList{"QX models (*.qx1)", "KD models (*.kd5)"}));
    // A description without its patterns gets them in Qt's form.
    EXPECT_EQ(qt_name_filters("Models|*.qx1;*.kd5"), QStringList{"Models (*.qx1 *.kd5)"});
    // Patterns joined by ';' are not in Qt's form, so the spaced form is added even though the
    // description already names them.
    EXPECT_EQ(qt_name_filters("Models (*.qx1;*.kd5)|*.qx1;*.kd5"),
              QStringList{"Models (*.qx1;*.kd5) (*.qx1 *.kd5)"});
    EXPECT_TRUE(qt_name_filters("").isEmpty());
}

TEST_F(QtFileDialog, OpenListsAModelInAnyCaseUnderTheCallersFilter) {
    write_bytes(dir / "BASIN.QX1", "");
    write_bytes(dir / "notes.txt", "");
    QStringList filters, names;
    // Takes the place of the dialog's event loop: accept() sets the result, and returning it ends
    // the call.
    set_modal_handler([&](QDialog& dlg) {
        auto& d = static_cast<QFileDialog&>(dlg);
        filters = d.nameFilters();
        names = listed(d);
        d.selectFile(QStringLiteral("BASIN.QX1"));
        dlg.accept();
        return dlg.result();
    });
    FileDialogRequest r;
    r.title = "Open Model";
    r.filter = "QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5";
    r.initial_folder = dir.path().string();
    const auto chosen = ui.open_file(r);
    EXPECT_EQ(filters, (QStringList{"QX models (*.qx1)", "KD models (*.kd5)"}));
    // notes.txt is filtered out, while the capital .QX1 still matches *.qx1.
    EXPECT_EQ(names, QStringList{"BASIN.QX1"});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (dir / "BASIN.QX1").string());
}

TEST_F(QtFileDialog, ChangingTheFilterInASaveDialogGivesACleanExtension) {
    QString typed;
    int selected = 0;
    set_modal_handler([&](QDialog& dlg) {
        auto& d = static_cast<QFileDialog&>(dlg);
        d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("model.qx1"));
        auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        types->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is sent by hand.
        emit types->activated(1);
        typed = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        dlg.accept();
        return dlg.result();
    });
    FileDialogRequest r;
    r.filter = "QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5";
    r.initial_folder = dir.path().string();
    r.default_extension = "qx1";
    r.selected_filter_index = &selected;
    const auto chosen = ui.save_file(r);
    // The new extension replaces the old one, not "model.qx1.kd5", and the default extension qx1
    // does not override the chosen filter.
    EXPECT_EQ(typed, "model.kd5");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (dir / "model.kd5").string());
    // The index handed back counts from 1, so the combo box's entry 1 is reported as 2.
    EXPECT_EQ(selected, 2);
}

TEST_F(QtFileDialog, TheOpenDialogShowsTheDemoModelsRowWhole) {
    const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
    // The examples are copied, so the dialog works on a temporary folder and not on the source
    // tree.
    for (const auto& e : std::filesystem::directory_iterator(examples))
        if (e.is_regular_file()) std::filesystem::copy_file(e.path(), dir / e.path().filename());
    // Faults are gathered and reported together, so one run shows every column that is cut.
    std::vector<std::string> faults;
    set_modal_handler([&](QDialog& dlg) {
        auto& d = static_cast<QFileDialog&>(dlg);
        // The dialog must be shown and its pending events handled before the cells have their real
        // sizes.
        d.show();
        EXPECT_TRUE(listed(d).contains(QStringLiteral("demo.qx1")));
        QApplication::processEvents();
        auto* view = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        // The search uses the view's own model, since visualRect needs indexes of that model.
        const QModelIndexList found =
            view->model()->match(view->model()->index(0, 0, view->rootIndex()), Qt::DisplayRole,
                                 QStringLiteral("demo.qx1"), 1, Qt::MatchExactly);
        if (found.isEmpty()) {
            faults.push_back("no row of demo.qx1");
            // Both returns are cast to int because a lambda with a deduced type needs the same one
            // throughout.
            return int(QDialog::Rejected);
        }
        // A cell's text with the margins of a table cell (and its icon) fits the cell, and the cell
        // lies within the list.
        const int margin =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
        const QFontMetrics fm(view->font());
        // The four columns of QFileSystemModel are name, size, type and date.
        for (int c = 0; c < 4; ++c) {
            const QModelIndex cell = found.first().siblingAtColumn(c);
            const QString text = cell.data().toString();
            const int icon = cell.data(Qt::DecorationRole).isNull() ? 0 : view->iconSize().width() + 4;
            const QRect shown = view->visualRect(cell);
            if (text.isEmpty()) faults.push_back("column " + std::to_string(c) + " is empty");
            // With a frame margin of 2 the allowance is 2 * (2 + 1) + 2 = 8 px, so a 60 px text
            // beside a 16 px icon (20 with its gap) needs 88 px. right() is the last pixel inside
            // the cell, so in a list 400 px wide it may be 399 at most.
            if (fm.horizontalAdvance(text) + margin + icon > shown.width() ||
                shown.right() >= view->viewport()->width())
                faults.push_back("\"" + text.toStdString() + "\" cut: " + std::to_string(shown.width()) +
                                 " px from " + std::to_string(shown.left()) + " in " +
                                 std::to_string(view->viewport()->width()));
        }
        d.hide();
        return int(QDialog::Rejected);
    });
    FileDialogRequest r;
    r.title = "Open model";
    r.filter = "QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5";
    r.initial_folder = dir.path().string();
    // The dialog is rejected on purpose, so the answer is not used.
    ui.open_file(r);
    std::string all;
    for (const std::string& f : faults)
        all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
}

} // namespace
} // namespace qx
