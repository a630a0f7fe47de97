#pragma once
// Small helpers of the transport dialogs: named controls and guarded events (trimming and the test
// of a whole number text come with properties/transport_helpers.h).

#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "platform/error_scope.h"
#include "platform/guard.h"
#include "platform/qt/modal.h"
#include "properties/transport_helpers.h"

#include <QAbstractButton>
#include <QDialog>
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

// Shows a new form of its kind modally, loaded first.
template <class Form> void show_loaded() {
    Form form;
    form.load();
    exec_modal(form);
}

inline void on_toggled(QAbstractButton* b, std::function<void(bool)> f) {
    QObject::connect(b, &QAbstractButton::toggled, b,
                     [f = std::move(f)](bool on) { guard_event([&] { f(on); }); });
}

} // namespace qx::properties::transport
