#pragma once
// Centring a window over its parent window, or on the screen for a window without one.

class QWidget;

namespace qx::core {

// Moves `window` (size unchanged) so that it is centred over its parent window, or over the
// available area of its screen when it has no parent.
void Center_Window(QWidget* window);

} // namespace qx::core
