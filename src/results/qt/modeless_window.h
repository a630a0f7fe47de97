#pragma once
// What the converters' modeless windows share: their buttons, and showing the one instance (loaded
// again unless it is open).

#include <QPushButton>

namespace qx::results {

// A push button named `name` with its caption and tooltip (none when empty).
QPushButton* make_button(QWidget* parent, const char* name, const char* caption, const char* tip);

// Loads the window unless it is shown, then shows it and brings it to the front.
template <class Window> void Show_Modeless(Window& w) {
    if (!w.isVisible()) w.load();
    w.show();
    w.raise();
    w.activateWindow();
}

} // namespace qx::results
