#pragma once
// Bookkeeping after an editor is left with its changes saved, and the layer box's pending entry.

#include <cstdint>

namespace qx::core {

class Model_Change;

// Marks the edited dataset as defined in the status table, clears the sibling format's package
// flags that depend on it, rebuilds the initial permeability and porosity arrays when the zone map
// was saved (those the user did not set cell by cell: as built files of `change` when given, which
// raises what the build raises; else in place, each failure reported), and (when Flag is true)
// refreshes the menus, which writes the model file.
void Select_Parameter_Files(std::int16_t& Flag, Model_Change* change = nullptr);

// True while the current-layer box holds a typed value not yet taken over (Layer_Text_Changed).
std::int16_t Get_State_Flag();

} // namespace qx::core
