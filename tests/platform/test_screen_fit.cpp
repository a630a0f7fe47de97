#include "platform/qt/screen_fit.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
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

} // namespace
} // namespace qx
