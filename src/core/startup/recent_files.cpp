#include "core/startup/recent_files.h"

#include "core/services/file_services.h"
#include "core/services/hooks.h"
#include "core/startup/window_placement.h"
#include "platform/error_scope.h"
#include "platform/settings_store.h"
#include "platform/text_units.h"

#include <vector>

namespace qx::core {

namespace {

constexpr int kEntries = 4;

std::string trim_blanks(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string numbered_caption(int number, const std::string& text) {
    return "&" + std::to_string(number) + " " + text;
}

// Display text of an entry: its caption without "&n ".
std::string caption_text(int entry) {
    const std::string caption = hooks().menu_caption(Recent_Item_Name(entry));
    return caption.substr(utf8_prefix_bytes(caption, 3));
}

} // namespace

std::string Recent_Item_Name(int i) {
    return "RecentUsed_" + std::to_string(i);
}

std::string Recent_Text_For_New_Path(const std::string& path) {
    const std::size_t length = utf8_length(path);
    if (length <= 30) return path;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t name_length = utf8_length(name);
    const std::size_t keep = name_length >= 23 ? 3 : 26 - name_length;
    return utf8_left(path, keep) + ".../" + name;
}

std::string Recent_Text_For_Stored_Path(const std::string& path) {
    if (utf8_length(path) < 40) return path;
    return utf8_left(path, 18) + "..." + utf8_right(path, 19);
}

void Update_Recent_Files(const std::string& FileName) {
    Hooks& h = hooks();
    int found = -1;
    for (int i = 0; i < kEntries && found < 0; ++i)
        if (h.menu_tag(Recent_Item_Name(i)) == FileName) found = i;

    std::string text;
    int from = kEntries - 1;
    if (found >= 0) {
        text = caption_text(found);
        from = found;
    } else {
        text = Recent_Text_For_New_Path(FileName);
    }
    for (int j = from; j >= 1; --j) {
        const std::string older = Recent_Item_Name(j - 1), entry = Recent_Item_Name(j);
        const std::string older_text = caption_text(j - 1);
        h.set_menu_tag(entry, h.menu_tag(older));
        h.set_menu_visible(entry, h.menu_visible(older));
        h.set_menu_caption(entry, numbered_caption(j + 1, older_text));
    }
    const std::string first = Recent_Item_Name(0);
    h.set_menu_tag(first, FileName);
    h.set_menu_caption(first, numbered_caption(1, text));
    h.set_menu_visible(first, true);
    h.set_menu_visible(kRecentSeparator, true);

    Save_Window_Settings(-1);
}

void Remove_Recent_Entry(int Index) {
    Hooks& h = hooks();
    for (int i = Index; i < kEntries - 1; ++i) {
        const std::string entry = Recent_Item_Name(i), below = Recent_Item_Name(i + 1);
        h.set_menu_caption(entry, numbered_caption(i + 1, caption_text(i + 1)));
        h.set_menu_tag(entry, h.menu_tag(below));
        h.set_menu_visible(entry, h.menu_visible(below));
    }
    const std::string last = Recent_Item_Name(kEntries - 1);
    h.set_menu_caption(last, "");
    h.set_menu_tag(last, "");
    h.set_menu_visible(last, false);
    bool any = false;
    for (int i = 0; i < kEntries; ++i)
        any = any || h.menu_visible(Recent_Item_Name(i));
    h.set_menu_visible(kRecentSeparator, any);
}

void Load_Window_Settings(std::int16_t Recent) {
    if (!Recent) return;
    Hooks& h = hooks();
    ErrorScope err{"Startup", "Load_Window_Settings", Trap::Quiet};
    for (int i = 0; i < kEntries; ++i) {
        err.step([&] {
            const std::string path = trim_blanks(
                GetSetting(kSettingsApplication, kRecentSection, "File#" + std::to_string(i + 1)));
            if (!File_Exists(path)) return;
            const std::string entry = Recent_Item_Name(i);
            h.set_menu_tag(entry, path);
            h.set_menu_visible(entry, true);
            h.set_menu_visible(kRecentSeparator, true);
            h.set_menu_caption(entry,
                               numbered_caption(i + 1, trim_blanks(Recent_Text_For_Stored_Path(path))));
        });
    }
    Restore_Window_Placement();
}

void Save_Window_Settings(std::int16_t Recent) {
    ErrorScope err{"Startup", "Save_Window_Settings", Trap::Quiet};
    if (Recent) {
        for (int i = 0; i < kEntries; ++i)
            err.step([&] {
                SaveSetting(kSettingsApplication, kRecentSection, "File#" + std::to_string(i + 1),
                            hooks().menu_tag(Recent_Item_Name(i)));
            });
    }
    Store_Window_Placement();
}

} // namespace qx::core
