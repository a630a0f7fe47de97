#pragma once
// The main window's menu tree as one table: the thirteen menus in order, each followed by its
// items; an item of level 2 belongs to the submenu of the level-1 item above it.

#include <span>

namespace qx::mainwin {

struct Menu_Entry {
    int level;            // 0 a menu of the menu bar, 1 its item, 2 an item of a submenu
    const char* name;     // control name (RecentUsed(i) is "RecentUsed_i")
    const char* caption;  // nullptr for a separator
    const char* shortcut; // "Ctrl+B", "F1", or nullptr
    bool hidden;          // not visible when the window loads
    bool ticked;          // carries a check mark when the window loads
    int help_context;     // 0 when none
};

std::span<const Menu_Entry> Menu_Tree();

} // namespace qx::mainwin
