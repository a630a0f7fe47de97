#pragma once
// The main window's menu items for tests without the window: setting an item's tick, enabled
// state, visibility or caption does nothing.

#include "core/services/hooks.h"

#include <string>

namespace qx::test {

inline void ignore_menu_updates() {
    Hooks& h = hooks();
    h.set_menu_checked = [](const std::string&, bool) {};
    h.set_menu_enabled = [](const std::string&, bool) {};
    h.set_menu_visible = [](const std::string&, bool) {};
    h.set_menu_caption = [](const std::string&, const std::string&) {};
}

} // namespace qx::test
