#pragma once
// The status line's value row: what belongs to the current cell of the active worksheet editor.

namespace qx::core {

// Writes the value labels for the active editor: the column and row widths (and refinement factors
// once the mesh is defined) in the mesh editor, the cell's values in the cell editor, the picked
// zone's values in the zone editor; "---" centred where there is nothing to show.
void Status_Cell_Value_Text();

} // namespace qx::core
