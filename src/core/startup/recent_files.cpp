/*
 * Keeps the list of recent models in the menu items themselves: an item's tag is the full path,
 * its caption the numbered text, its visibility whether the entry is in use. Adding or removing an
 * entry copies these three from item to item; the store is read when the settings load and written
 * when they are saved. After an entry is added or the list is loaded, tell_entries_apart compares
 * the shown captions and lengthens those that could be confused. It has to run after the entries
 * are in place, as it works on the finished list.
 */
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

// Sizes the arrays and bounds the loops here. The store's keys count from 1 and the items from 0,
// so File#1 belongs to RecentUsed_0. The number in a caption must stay one digit, as caption_text
// cuts a fixed three characters.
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

// Shown entries that read the same, or of which one reads as the other would by the rule of a new
// path (two models of one name in different folders), show more of their paths: each such group
// (with the entries that so read as its members) its last names, as few as tell every two of them
// apart; a text that is its whole path says all it can. An entry that reads as no other keeps its
// text.
void tell_entries_apart() {
    Hooks& h = hooks();
    struct Entry {
        bool shown = false;
        std::string path, text, as_new;
    };
    Entry e[kEntries];
    for (int i = 0; i < kEntries; ++i) {
        e[i].shown = h.menu_visible(Recent_Item_Name(i));
        if (!e[i].shown) continue;
        e[i].path = h.menu_tag(Recent_Item_Name(i));
        e[i].text = caption_text(i);
        e[i].as_new = Recent_Text_For_New_Path(e[i].path);
    }
    // Entries with one and the same path are not confused, as no longer text could separate them.
    // Comparing with as_new too catches a caption made by another rule, such as a path of 35
    // characters that stands whole after loading.
    const auto confused = [&e](int i, int j) {
        return e[i].path != e[j].path &&
               (e[i].text == e[j].text || e[i].text == e[j].as_new || e[j].text == e[i].as_new);
    };
    bool changed[kEntries] = {};
    // A text made here could read as another entry's: the groups are looked at again, as often as
    // there are entries.
    for (int round = 0; round < kEntries; ++round) {
        int group_of[kEntries];
        for (int i = 0; i < kEntries; ++i)
            group_of[i] = i;
        for (int i = 0; i < kEntries; ++i)
            for (int j = i + 1; j < kEntries; ++j)
                if (e[i].shown && e[j].shown && confused(i, j)) {
                    // The whole group is relabelled, not just j, so that confusion carries over:
                    // if 0 is confused with 2 and then 1 with 2, entries 0 and 2 both take label
                    // 1.
                    const int from = group_of[j], to = group_of[i];
                    for (int& g : group_of)
                        if (g == from) g = to;
                }
        bool any = false;
        for (int g = 0; g < kEntries; ++g) {
            std::vector<int> group;
            for (int i = 0; i < kEntries; ++i)
                if (e[i].shown && group_of[i] == g) group.push_back(i);
            if (group.size() < 2) continue;
            std::vector<std::string> texts(group.size());
            // Starts at two names because a new path's text already shows one. It ends at the
            // latest when names exceeds the number of slashes in the group's paths, since
            // Recent_Text_Showing then returns whole paths.
            for (int names = 2;; ++names) {
                bool apart = true, whole = true;
                for (std::size_t k = 0; k < group.size(); ++k) {
                    texts[k] = Recent_Text_Showing(e[group[k]].path, names);
                    whole = whole && texts[k] == e[group[k]].path;
                    for (std::size_t m = 0; m < k; ++m)
                        apart = apart && texts[m] != texts[k];
                }
                if (apart || whole) break;
            }
            for (std::size_t k = 0; k < group.size(); ++k) {
                Entry& entry = e[group[k]];
                // A text that stays the same does not count as a change, so the rounds stop as
                // soon as no group alters anything.
                if (entry.text == texts[k]) continue;
                entry.text = texts[k];
                changed[group[k]] = any = true;
            }
        }
        if (!any) break;
    }
    for (int i = 0; i < kEntries; ++i)
        if (changed[i]) h.set_menu_caption(Recent_Item_Name(i), numbered_caption(i + 1, e[i].text));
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
    // A name of 10 characters keeps 16 of the path: 16 + 4 + 10 = 30. The fixed 3 for long names
    // also keeps the unsigned subtraction from wrapping above 26.
    const std::size_t keep = name_length >= 23 ? 3 : 26 - name_length;
    return utf8_left(path, keep) + ".../" + name;
}

std::string Recent_Text_Showing(const std::string& path, int names) {
    std::size_t cut = path.size(); // the "/" before the names shown
    for (int n = 0; n < names; ++n) {
        // Without this test cut - 1 would wrap and the search would start again from the end. For
        // "/a/b/c.qx1" and two names cut goes 10, 4, 2, which leaves "b/c.qx1".
        if (cut == 0) return path;
        cut = path.rfind('/', cut - 1);
        if (cut == std::string::npos) return path;
    }
    const std::string shown = path.substr(cut + 1);
    const std::size_t length = utf8_length(shown);
    const std::size_t keep = length >= 23 ? 3 : 26 - length;
    // For "b/c.qx1" out of "/a/b/c.qx1" the cut text would need 19 + 4 + 7 = 30 characters against
    // the path's 10, so the path is returned.
    if (keep + 4 + length >= utf8_length(path)) return path;
    return utf8_left(path, keep) + ".../" + shown;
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
        // Read before the shift below, which overwrites this caption.
        text = caption_text(found);
        from = found;
    } else {
        text = Recent_Text_For_New_Path(FileName);
    }
    // Runs from the bottom up so that an entry is copied before it is overwritten. With the path
    // found at 2, entry 1 goes to 2 and 0 to 1 while 3 stays.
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
    tell_entries_apart();

    // A nonzero argument stores the list as well as the placement.
    Save_Window_Settings(-1);
}

void Remove_Recent_Entry(int Index) {
    Hooks& h = hooks();
    // Runs from the top down, as entries move up here. For Index 3 it does not run and the last
    // entry is just cleared.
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
    // With 0 the function ends here, so the window placement is not restored either.
    if (!Recent) return;
    Hooks& h = hooks();
    ErrorScope err{"Startup", "Load_Window_Settings", Trap::Quiet};
    for (int i = 0; i < kEntries; ++i) {
        err.step([&] {
            const std::string path = trim_blanks(
                GetSetting(kSettingsApplication, kRecentSection, "File#" + std::to_string(i + 1)));
            // Ends this entry's step only. The next stored path does not move up into the place,
            // so the numbers shown may have gaps.
            if (!File_Exists(path)) return;
            const std::string entry = Recent_Item_Name(i);
            h.set_menu_tag(entry, path);
            h.set_menu_visible(entry, true);
            h.set_menu_visible(kRecentSeparator, true);
            h.set_menu_caption(entry,
                               numbered_caption(i + 1, trim_blanks(Recent_Text_For_Stored_Path(path))));
        });
    }
    err.step([] { tell_entries_apart(); });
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
