#pragma once
// Options > Maps: the maps dialog, then the worksheet redrawn with the new maps.

namespace qx::mainwin {

class kdwin;

void options_maps_Click();
void Connect_Maps_Command(kdwin& window);

} // namespace qx::mainwin
