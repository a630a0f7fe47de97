/*
 * Backs the core's window hooks with plain members, so a test can set menu entries, window state
 * and placement before a call and inspect them after it. The constructor installs lambdas that
 * hold this object's address, and the destructor resets the hooks before that address goes stale.
 */
#pragma once
// A main window stand-in for the core's hooks: recent entries, the separator and the placement.

#include "core/services/hooks.h"

#include <map>
#include <string>
#include <vector>

namespace qx::test {

struct FakeMainWindow {
    struct Item {
        std::string caption = "Recent";
        std::string tag;
        bool visible = false;
    };
    std::map<std::string, Item> items;
    int state = 0;
    // Order is Top, Left, Height, Width, with 15 units to a pixel: 1080 pixels make 16200.
    Hooks::Window_Rect rect{100, 200, 3000, 4000};
    std::vector<Hooks::Window_Rect> screens{{0, 0, 16200, 28800}}; // 1920 x 1080 pixels
    int rect_sets = 0;

    FakeMainWindow() {
        // Only these names exist. The hooks look them up with at(), which throws for another name
        // instead of adding an entry.
        for (const char* n : {"RecentUsed_0", "RecentUsed_1", "RecentUsed_2", "RecentUsed_3", "RSS"})
            items[n];
        Hooks& h = hooks();
        h.menu_caption = [this](const std::string& n) { return items.at(n).caption; };
        h.set_menu_caption = [this](const std::string& n, const std::string& c) { items.at(n).caption = c; };
        h.menu_tag = [this](const std::string& n) { return items.at(n).tag; };
        h.set_menu_tag = [this](const std::string& n, const std::string& t) { items.at(n).tag = t; };
        h.menu_visible = [this](const std::string& n) { return items.at(n).visible; };
        h.set_menu_visible = [this](const std::string& n, bool on) { items.at(n).visible = on; };
        h.window_state = [this] { return state; };
        h.set_window_state = [this](int s) { state = s; };
        h.window_rect = [this] { return rect; };
        h.set_window_rect = [this](const Hooks::Window_Rect& r) {
            // Counted as well as stored, so a test can tell an untouched window from one set to
            // the same place.
            rect = r;
            ++rect_sets;
        };
        h.screen_count = [this] { return static_cast<int>(screens.size()); };
        h.screen_rect = [this](int i) { return screens.at(i); };
    }
    ~FakeMainWindow() { reset_hooks(); }
    const Item& entry(int i) const { return items.at("RecentUsed_" + std::to_string(i)); }
};

} // namespace qx::test
