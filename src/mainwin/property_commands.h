#pragma once
// The menu commands of the rock properties: Flow > Initial Permeability / Porosity > Defined by
// Property Zones, Heat > Thermal Rock Properties and Heat > Fluid Heat Production.

namespace qx::mainwin {

class kdwin;

void mnuPermPorGS_Click();
void mnuHeatMatrix_Click();
void mnuHeatHPF_Click();

// Connects the three commands (replacing their check-only procedures).
void Connect_Property_Commands(kdwin& window);

} // namespace qx::mainwin
