#pragma once
// The menu commands that open the model structure dialogs: Grid > Layer Type, Time > Stress
// Periods and File > Model Information.

#include <functional>

namespace qx::mainwin {

class kdwin;

void grid_layer_type_Click();
void parameters_time_Click();
void file_model_information_Click();

// Connects the three commands (replacing their check-only procedures).
void Connect_Structure_Commands(kdwin& window);

// The exchanger time dialog GHE_Time of the engineering tools, shown modally for a grid of
// orientation 3 with the design dialog's defaults; a test may replace it (an empty one puts the
// dialog back).
void GHE_Time();
void set_GHE_Time_stand_in(std::function<void()> show);

} // namespace qx::mainwin
