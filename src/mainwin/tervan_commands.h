#pragma once
// The Models menu's simulator commands: Create TERVAN Inputfile and Run TERVAN.

namespace qx::mainwin {

class kdwin;

// Models > Create TERVAN Inputfile: the model check, the decimal-separator check, then the input
// writer under the hourglass; a success asks whether to run the simulator (Run TERVAN).
void mnuTervanCreate_Click();

// Models > Run TERVAN: needs the ".nml" file and an unedited model; makes the chemistry databases
// ready and starts the program folder's simulator in the model folder, and the time-information
// tool at run-time information level 5. Never waits. A program that is not found is reported with
// error 53 naming the path looked for.
void mnuTervanRun_Click();

// Connects both to their menu items.
void Connect_Tervan_Commands(kdwin& w);

} // namespace qx::mainwin
