#include "platform/qt/screen_fit.h"

#include "platform/qt/fit_captions.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace qx {
namespace {

QRect available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(ScreenFit, AWindowLargerThanTheScreenOpensAsLargeAsItsAvailableArea) {
    fit_windows_to_screen();
    const QRect area = available();
    // A layout whose least size exceeds the screen's area both ways.
    QDialog big;
    auto* layout = new QVBoxLayout(&big);
    auto* content = new QWidget(&big);
    content->setMinimumSize(area.size() + QSize(400, 300));
    layout->addWidget(content);
    big.move(area.topLeft() - QPoint(50, 50));
    big.show();
    QApplication::processEvents();
    EXPECT_LE(big.frameGeometry().width(), area.width());
    EXPECT_LE(big.frameGeometry().height(), area.height());
    EXPECT_TRUE(area.contains(big.frameGeometry()))
        << big.frameGeometry().x() << "," << big.frameGeometry().y();
    big.hide();
    big.show(); // shown again: still within the area
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(big.frameGeometry()));
}

TEST(ScreenFit, AWindowThatFitsKeepsItsSizeAndPlaceAndMenusAreLeftAlone) {
    fit_windows_to_screen();
    const QRect area = available();
    QWidget small;
    small.resize(200, 100);
    small.move(area.topLeft() + QPoint(30, 40));
    small.show();
    QApplication::processEvents();
    EXPECT_EQ(small.size(), QSize(200, 100));
    EXPECT_EQ(small.pos(), area.topLeft() + QPoint(30, 40));
    // A pop-up may stand where it is put.
    QWidget popup(nullptr, Qt::Popup);
    popup.resize(area.size() + QSize(100, 100));
    popup.show();
    EXPECT_EQ(popup.size(), area.size() + QSize(100, 100));
    popup.hide();
}

// A window that follows its table's columns grows with a wider column up to the screen's width,
// moving left to stay on the screen, and narrows again with the column.
TEST(ScreenFit, AWindowFollowingItsColumnsStaysWithinTheScreen) {
    const QRect area = available();
    QDialog window;
    auto* table = new QTableWidget(3, 3, &window);
    table->setHorizontalHeaderLabels({"One", "Two", "Three"});
    (new QVBoxLayout(&window))->addWidget(table);
    fit_table_to_columns(*table);
    window_follows_columns(*table);
    window.move(area.right() - 400, area.top() + 10);
    window.show();
    QApplication::processEvents();
    const int opened = window.width();
    QHeaderView& h = *table->horizontalHeader();
    const int first = h.sectionSize(0);
    h.resizeSection(0, first + 100);
    QApplication::processEvents();
    EXPECT_EQ(window.width(), opened + 100);
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    h.resizeSection(0, area.width() * 2);
    QApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().width(), area.width());
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    h.resizeSection(0, first);
    QApplication::processEvents();
    EXPECT_EQ(window.width(), opened);
}

} // namespace
} // namespace qx
