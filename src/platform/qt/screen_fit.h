#pragma once
// No window opens larger than the screen: each window, as it is shown, is cut to the available area
// of its screen and moved inside it.

class QWidget;

namespace qx {

// Fits `window` into the available area of its screen: a side longer than the area is cut to it
// (the window's least size with it), and a window reaching past the area's edges is moved inside.
// A window that fits stays as it is.
void fit_to_screen(QWidget& window);

// From now on fits every window of the application (not menus, lists or tips) as it is shown.
void fit_windows_to_screen();

} // namespace qx
