#pragma once
// The four most recent models in the main window's File menu (items RecentUsed_0 to RecentUsed_3,
// entry 0 the newest, each holding its full path as the item's tag) and their display texts.

#include <cstdint>
#include <string>

namespace qx::core {

// Application name and section of the per-user settings store.
inline constexpr const char* kSettingsApplication = "KD5.0";
inline constexpr const char* kRecentSection = "Recent Used Files";

// Control name of recent entry i (0 to 3) and of the separator below the entries.
std::string Recent_Item_Name(int i);
inline constexpr const char* kRecentSeparator = "RSS";

// Display text of a path added to the list: whole up to 30 characters; otherwise cut at the last
// "/" with ".../" inserted, 30 characters in all (a name of 23 characters or more keeps only the
// first 3 characters of the path before ".../").
std::string Recent_Text_For_New_Path(const std::string& path);

// Display text of a path that shows its last `names` names whole (the file's name and the folders
// above it), cut before them as a new path's text is cut before its name: the path's first
// 26 - length characters (3 for a run of 23 characters or more), ".../" and those names. The whole
// path where nothing or no more than ".../" would be left out.
std::string Recent_Text_Showing(const std::string& path, int names);

// Display text of a path read back from the store: whole below 40 characters, otherwise its first
// 18 characters, "..." and its last 19 characters.
std::string Recent_Text_For_Stored_Path(const std::string& path);

// Puts FileName at the top of the list (an entry with exactly that path moves up, else the oldest
// is dropped), shows it and the separator, then stores the list and the window placement. Shown
// entries that would read the same (two models of one name in different folders) show as many of
// their last names as tell them apart (Recent_Text_Showing), here and when the list is loaded.
void Update_Recent_Files(const std::string& FileName);

// Removes recent entry Index (0 to 3): the entries below move up one place, the last one is emptied
// and hidden, and the separator stays visible while any entry is.
void Remove_Recent_Entry(int Index);

// Fills the recent entries whose stored file exists (when Recent is true), then restores the
// main window's placement.
void Load_Window_Settings(std::int16_t Recent);

// Stores the recent entries' paths (when Recent is true), then the main window's placement.
void Save_Window_Settings(std::int16_t Recent);

} // namespace qx::core
