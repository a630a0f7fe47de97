#pragma once
// Small builders shared by the simulation control dialogs: named controls (control-array elements
// are named "<array>_<index>") and event connections that run through guard_event.

#include "platform/guard.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>

#include <functional>
#include <string>

namespace qx::settings {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

template <class T> T* named(T* w, const std::string& name) {
    w->setObjectName(qs(name));
    return w;
}

inline QPushButton* make_button(QWidget* parent, const std::string& name, const char* caption) {
    auto* b = named(new QPushButton(QString::fromUtf8(caption), parent), name);
    b->setAutoDefault(false);
    return b;
}

// A check box or option button's toggled signal, with the new state.
inline void on_toggled(QAbstractButton* b, std::function<void(bool)> f) {
    QObject::connect(b, &QAbstractButton::toggled, b,
                     [f = std::move(f)](bool on) { guard_event([&] { f(on); }); });
}
// An option button's Click: runs when it becomes selected.
inline void on_selected(QAbstractButton* b, std::function<void()> f) {
    on_toggled(b, [f = std::move(f)](bool on) {
        if (on) f();
    });
}
inline void on_clicked(QAbstractButton* b, std::function<void()> f) {
    QObject::connect(b, &QAbstractButton::clicked, b, [f = std::move(f)] { guard_event([&] { f(); }); });
}
// A slider moved by the user (click, drag, keys): never by code.
inline void on_user_slide(QSlider* s, std::function<void()> f) {
    QObject::connect(s, &QSlider::actionTriggered, s, [s, f = std::move(f)](int) {
        // actionTriggered comes before the new position is applied: take it first.
        s->setValue(s->sliderPosition());
        guard_event([&] { f(); });
    });
}

} // namespace qx::settings
