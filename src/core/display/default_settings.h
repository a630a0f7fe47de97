#pragma once
// The display and editor defaults every model starts from.

namespace qx::core {

// Puts the worksheet colours and switches, the map overlay slots, the plot output, the cursor,
// layer and period positions, the editor mode, a few dialog settings and the shared constants into
// their defaults, and sets the main window's worksheet drawing properties and layer box. The first
// access to the main window creates it (its load handler runs in the middle of this procedure).
void Set_Default_Settings();

} // namespace qx::core
