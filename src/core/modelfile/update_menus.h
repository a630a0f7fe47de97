#pragma once
// The menu refresh: the main window's model menus follow the status table, the layer count and the
// flow regime; then the model file is written.

namespace qx::core {

// Sets captions, visibility, ticks and enabled states of the model menu items (through the main
// window's hooks), then calls Write_Model_File. Errors pass to the caller.
void Update_Menus();

} // namespace qx::core
