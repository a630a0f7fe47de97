#pragma once
// Progress of long drawing with a look at the keyboard.

#include <cstdint>

namespace qx::core {

// Moves the main window's progress bar and looks for Escape, at steps of at least 5: when
// `current` is below `last` + 5 nothing happens. Otherwise `current` is cut to 100, the bar shows
// it, `last` becomes `current`, and the key presses waiting for the main window are taken: true when
// Escape was among them; any other key beeps. Every other input waits until the work is done.
bool Check_Escape_Progress(std::int16_t& last, std::int16_t& current);

} // namespace qx::core
