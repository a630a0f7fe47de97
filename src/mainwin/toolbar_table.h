#pragma once
// The buttons of the main window's toolbar Toolbar1, by index 1 to 18.

#include <span>

namespace qx::mainwin {

enum class Button_Style { Plain, Separator, Group, Check };

struct Toolbar_Entry {
    int index;
    const char* key;
    const char* tooltip; // nullptr for a separator
    Button_Style style;
    bool down_at_start;
    int picture; // position in the toolbar's picture list, 0 for a separator
};

inline constexpr int kToolbarButtons = 18;

std::span<const Toolbar_Entry> Toolbar_Buttons();

} // namespace qx::mainwin
