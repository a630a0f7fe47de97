#pragma once
// Value menu commands on the whole current layer of the cell editor: Array (the array browser),
// Reset Array and the hidden Results Extractor.

namespace qx::mainwin {

class kdwin;

void value_matrix_browse_Click();
void value_matrix_reset_Click();
void Values_Results_Extractor_Click();

// Connects the three menu items to their commands.
void Connect_Array_Commands(kdwin& window);

} // namespace qx::mainwin
