#pragma once
// The commands of the Tools and Reaction menus that open windows, the toggle Transport > Well >
// Re-inject Produced Water and the two hidden field tools of the Tools menu.

namespace qx::mainwin {

class kdwin;

// Transport > Well > Re-inject Produced Water: switches Data_Status (2, 2) between 2 and 0, ticks
// the item, marks the model edited and saves the model file.
void mnuTransportR_Click();

// Reaction: each after the model check and its prerequisites, with a modal window.
void mnuChemistryMatrix_Click();
void mnuChemistryMatrixIndividual_Click();
void mnuChemistryFluid_Click();
void mnuChemistryReaction_Click();

// Tools: each after the model check (and its own check), with a modeless window; the command
// ends as soon as the window shows.
void mnuToolsPermeabilityEstimation_Click();
void mnuToolsShowView_Click();
void mnuToolsShowTemp_Click();
void mnuToolsShowLog_Click();
void mnuToolsShowWeighted_Click();
void mnuToolsHistogram_Click();
void mnuToolsConvertInput_Click();
void mnuToolsConvertASCII_Click();
void mnuToolsConvertBinary_Click();
void mnuToolsConvertTecPlot_Click();
void mnuToolsConvertMayaVi_Click();
void mnuToolsConvertFormula_Click();
void mnuToolsArea_Click();

// The field tools KDFGN and KDDIS of the program folder, started with the open model's path as
// their one argument (none while no model is open); a missing program is named in a message.
void run_field_generator_Click();
void run_field_interpolator_Click();

// Connects the commands to their menu items (replacing their check-only procedures).
void Connect_Tool_Commands(kdwin& window);

} // namespace qx::mainwin
