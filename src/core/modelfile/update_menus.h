#pragma once
// The menu refresh: the main window's model menus follow the status table, the layer count and the
// flow regime; then the model file is written.

namespace qx {
class ErrorScope;
}

namespace qx::core {

// Sets captions, visibility, ticks and enabled states of the model menu items (through the main
// window's hooks), then calls Write_Model_File. Errors pass to the caller.
void Update_Menus();

// The menu part of Update_Menus alone: the model file is not written.
void Set_Menu_Items();

// The close of a dialog whose OK saved model data: the menus follow the status table, the
// simulator input is marked as differing from the model (cell (1,2)), and the model file is
// written. Both calls run as steps of the dialog's own trap.
void Refresh_After_Save(ErrorScope& err);

} // namespace qx::core
