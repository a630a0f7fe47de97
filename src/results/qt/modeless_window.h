#pragma once
// What the converters' modeless windows share: their buttons and labels, the choice of a result
// file, and showing the one instance (loaded again unless it is open).

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace qx {
class ErrorScope;
}

namespace qx::results {

inline QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A push button named `name` with its caption and tooltip (none when empty).
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip);

// A label named `name` with its text, its lines wrapped when `wrap` is set.
QLabel* make_label(QWidget* parent, const char* name, const char* text, bool wrap = true);

// Clears a group of radio buttons (which clears only without its exclusivity).
void clear_options(std::initializer_list<QRadioButton*> options);

// Asks for a result file to open ("Open *.nlo Result File"); empty when none was chosen. A failure of
// the dialog goes to `err`.
std::string Browse_Result_File(ErrorScope& err, std::int16_t& filter);

// Loads the window unless it is shown, then shows it and brings it to the front.
template <class Window> void Show_Modeless(Window& w) {
    if (!w.isVisible()) w.load();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace qx::results
