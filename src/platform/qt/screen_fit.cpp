/*
 * Catches Show events through one filter on the application object and fits each top-level window,
 * dialog or tool window to its screen before the event goes on. Fitting cuts the size first and
 * then reads the geometry again, because the move depends on the size that is left.
 */
#include "platform/qt/screen_fit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace qx {

void fit_to_screen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame round the window, once the window system has given it one.
    const QSize frame = window.frameGeometry().size() - window.size();
    const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
    if (window.width() > room.width() || window.height() > room.height()) {
        // The minimum is lowered first, since resize() does not go below it.
        window.setMinimumSize(window.minimumSize().boundedTo(room));
        window.resize(window.size().boundedTo(room));
    }
    const QRect g = window.frameGeometry();
    QPoint to = g.topLeft();
    if (g.right() > area.right()) to.rx() -= g.right() - area.right();
    if (g.bottom() > area.bottom()) to.ry() -= g.bottom() - area.bottom();
    // Left and top are checked last, so they win when the window still cannot fit whole.
    if (to.x() < area.left()) to.setX(area.left());
    if (to.y() < area.top()) to.setY(area.top());
    if (to != g.topLeft()) window.move(to);
}

namespace {

class ScreenFit final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool))
                fit_to_screen(*w);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void fit_windows_to_screen() {
    // The QPointer turns null when the application deletes the filter, so a later application
    // object can get its own.
    static QPointer<ScreenFit> fit;
    if (fit || !qApp) return;
    fit = new ScreenFit(qApp);
    qApp->installEventFilter(fit);
}

} // namespace qx
