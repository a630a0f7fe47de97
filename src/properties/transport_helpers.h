#pragma once
// Small helpers of the transport dialogs: named controls, guarded events, trimming and the test of
// a whole number text.

#include "platform/guard.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <string>

namespace qx::properties::transport {

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

template <class T> T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

inline void on_clicked(QAbstractButton* b, std::function<void()> f) {
    QObject::connect(b, &QAbstractButton::clicked, b, [f = std::move(f)] { guard_event([&] { f(); }); });
}
inline void on_toggled(QAbstractButton* b, std::function<void(bool)> f) {
    QObject::connect(b, &QAbstractButton::toggled, b,
                     [f = std::move(f)](bool on) { guard_event([&] { f(on); }); });
}

std::string trim(const std::string& s);

// True when the whole text (blanks around allowed) is one number: sign, digits with an optional
// point, and, when `exponent`, an optional exponent.
bool whole_number(const std::string& text, bool exponent);

} // namespace qx::properties::transport
