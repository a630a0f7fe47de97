#pragma once
// The two hidden commands (shown only while Feature_Flag is on): Models > Create Input TERVAN
// Suite and Tools > Export Property Zones.

namespace qx::mainwin {

class kdwin;

// The model check, the decimal-separator check, then the suite writer under the hourglass.
void mnuTervanSuite_Click();

// The model check, then the property-zone export.
void mnuExportZones_Click();

// Connects both to their menu items.
void Connect_Suite_Commands(kdwin& w);

} // namespace qx::mainwin
