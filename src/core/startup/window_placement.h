#pragma once
// Placement of the main window in the per-user settings store, section "Startup": the window
// state and its top, left, height and width in twips.

#include <optional>
#include <string>
#include <vector>

#include "core/services/hooks.h"

namespace qx::core {

using Window_Rect = Hooks::Window_Rect;

inline constexpr const char* kStartupSection = "Startup";

// A stored measure: a number with "." or "," as its decimal separator, blanks around it allowed.
// Nothing for any other text.
std::optional<double> Parse_Stored_Measure(const std::string& text);

// The rectangle itself when it overlaps one of the screens; otherwise moved (and shrunk where it
// is larger) fully onto the screen nearest to it. Without screens, unchanged.
Window_Rect Place_On_Screens(const Window_Rect& r, const std::vector<Window_Rect>& screens);

// Restores the state and placement from the store: a minimized state comes back as normal; the
// four measures are applied only to a normal window, each missing one at its default (0, 0, the
// screen's height and width) and each unreadable one at the window's current value. Every step is
// guarded: a failing one is skipped.
void Restore_Window_Placement();

// Stores the window's current state and measures, locale-free. Every step is guarded.
void Store_Window_Placement();

} // namespace qx::core
