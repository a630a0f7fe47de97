#pragma once
// The two commands that open the monitoring-point dialog: Value > Monitoring in the editors, which
// brings the worksheet up to date afterwards, and Time > Monitoring, which needs a mesh first.

namespace qx::mainwin {

class kdwin;

void Value_Boreholes_Click();
void estimation_observations_Click();

// Connects both menu items to their commands.
void Connect_Monitoring_Commands(kdwin& window);

} // namespace qx::mainwin
