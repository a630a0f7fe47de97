/*
 * Lets long work look at the keyboard without starting commands. poll puts a filter on the whole
 * application for one round of processEvents; the filter notes the main window's keys in key_ and
 * stores copies of other input in held_. A kRelease event posted to this object then waits for the
 * event loop, where event posts the held input again.
 */
#include "core/services/qt/escape_poll.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace qx::core {

namespace {
// Delivers the held input once the work is done.
const QEvent::Type kRelease = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

EscapePoll::EscapePoll(QWidget* main_window, QObject* parent) : QObject(parent), main_(main_window) {}

// Qt hands a key first to the native QWindow and then to a widget, so both kinds are matched. A
// dialog is its own window(), even with the main window as parent, so its keys do not count.
bool EscapePoll::for_main_window(QObject* o) const {
    if (!main_) return false;
    if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == main_.data();
    if (auto* win = qobject_cast<QWindow*>(o)) return win == main_->windowHandle();
    return false;
}

bool EscapePoll::held_type(int type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

int EscapePoll::poll() {
    key_ = 0;
    polling_ = true;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(this);
    polling_ = false;
    post_release();
    return key_;
}

void EscapePoll::post_release() {
    // One waiting release is enough for several polls, since event empties the whole list at once.
    if (held_.empty() || release_posted_) return;
    release_posted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kRelease));
}

bool EscapePoll::eventFilter(QObject* watched, QEvent* event) {
    if (!polling_) return false;
    if (watched == this) {
        // A release left by an earlier poll has come up during this one. Letting it through would
        // deliver the held input in the middle of the work; it is dropped, and clearing the flag
        // lets post_release queue a new one.
        if (event->type() == kRelease) {
            release_posted_ = false; // posted again when this poll ends
            return true;
        }
        return false;
    }
    const int type = event->type();
    if (type == QEvent::Timer) return true;
    const bool key_event =
        type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    if (key_event && for_main_window(watched)) {
        if (type == QEvent::ShortcutOverride) {
            // Claimed, so that no shortcut starts a command; the key press follows and is taken.
            event->accept();
            return true;
        }
        // Escape wins whatever the order: A then Escape gives 27, and so does Escape then A. Among
        // other keys the first one stays, and a code that is not positive is reported as 1 so that
        // it is not taken for "no key".
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape)
                key_ = 27;
            else if (key_ == 0)
                key_ = key > 0 ? key : 1;
        }
        return true;
    }
    if (type == QEvent::ShortcutOverride || type == QEvent::Shortcut) {
        event->accept();
        return true; // the key press itself is held
    }
    if (held_type(type)) {
        // Qt keeps ownership of the event it is delivering, so a clone is stored. The receiver may
        // be deleted before the release, hence the QPointer.
        held_.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
    return false;
}

bool EscapePoll::event(QEvent* event) {
    if (event->type() != kRelease) return QObject::event(event);
    release_posted_ = false;
    auto held = std::move(held_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    held_.clear();
    for (auto& [receiver, e] : held)
        if (receiver) QCoreApplication::postEvent(receiver.data(), e.release());
    return true;
}

} // namespace qx::core
