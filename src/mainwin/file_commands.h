#pragma once
// The File menu's model commands: New Model, Open Model, the recent entries and Set File Manager
// Path, and the default state of a new model's time data.

#include <cstdint>

namespace qx::mainwin {

class kdwin;

void file_new_model_Click();
void file_open_model_Click();
void RecentUsed_Click(std::int16_t Index);
void file_SetDir_Click();

// Reads and writes back the stress-period list, puts the grid at its unplaced origin and empties
// the eight map overlays with their default colours.
void Reset_Time_Data();

// Connects the commands to the window's menu items.
void Connect_File_Commands(kdwin& w);

} // namespace qx::mainwin
