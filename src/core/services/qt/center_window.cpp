/*
 * Centres a widget within its parent, over its parent's window or on the screen, and does nothing
 * when there is no area to centre in.
 */
#include "core/services/qt/center_window.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace qx::core {

void Center_Window(QWidget* window) {
    if (!window) return;
    // A window not yet shown may not have been laid out, so its size is settled first; centring
    // would otherwise use a stale size.
    if (!window->isVisible()) {
        if (QLayout* l = window->layout()) l->activate();
        window->adjustSize();
    }
    QRect area;
    if (QWidget* parent = window->parentWidget(); parent && !window->isWindow()) {
        area = QRect(QPoint(0, 0), parent->size()); // a child control: within its parent
    } else if (parent) {
        area = parent->window()->frameGeometry();
    } else {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen) area = screen->availableGeometry();
    }
    if (area.isEmpty()) return;
    const QRect frame = window->frameGeometry();
    // Integer division drops the fraction toward zero, as the original did.
    const int left = area.left() + (area.width() - frame.width()) / 2;
    // A height of 800 and a frame of 301 give an offset of 499 / 2 = 249.
    const int top = area.top() + (area.height() - frame.height()) / 2;
    window->move(left, top);
    window->update();
}

} // namespace qx::core
