#pragma once
// Value menu commands on the whole current layer of the cell editor: Array (the array browser),
// Reset Array, Search And Modify and the hidden Results Extractor.

namespace qx::mainwin {

class kdwin;

void value_matrix_browse_Click();
void value_matrix_reset_Click();
void Values_Results_Extractor_Click();
// Value > Search And Modify: the search-and-modify dialog, then its table applied to the layer with
// the hits coloured on the worksheet (Escape ends the search between columns).
void value_trace_Click();

// Connects the four menu items to their commands.
void Connect_Array_Commands(kdwin& window);

} // namespace qx::mainwin
