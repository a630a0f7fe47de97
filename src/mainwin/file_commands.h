#pragma once
// The File menu's model commands: New Model, Open Model, the recent entries and Set File Manager
// Path, and the default state of a new model's time data.

#include <cstdint>

namespace qx::mainwin {

class kdwin;

// Asks for the new model file (and whether a model file or KD model file of the name may be
// replaced), undoes what a crash left of a change to the files of that name, and builds the new model
// in place of the stem's files. Where that recovery made a model file stand again at the name, of
// which the dialog asked nothing, it is replaced only on the user's Yes; No ends the command.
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
