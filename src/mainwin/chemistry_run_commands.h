#pragma once
// The Models menu's Bucket Chemistry commands: MIRTAL writes one input file per Pitzer fluid and
// starts the program; PHREEQC writes "dhinput.in", removes an older "dhinput.out", starts the
// program and, 3 s later, shows its output "dhinput.out" in the desktop's text viewer. Before
// either program starts, the links of the folder that lead out and bear a name one of the
// programs writes become empty files (core/companion/program_outputs.h).

#include <filesystem>
#include <functional>

namespace qx::mainwin {

class kdwin;

// Models > Bucket Chemistry > MIRTAL.
void mnuMirtal_Click();

// Models > Bucket Chemistry > PHREEQC: refuses while the fluids are not defined.
void mnuPhreeqc_Click();

// The text viewer that shows a file (the desktop's, through its URL handler; tests replace it).
std::function<void(const std::filesystem::path&)>& Text_Viewer();

// The wait before the output is shown, in milliseconds (3000; tests shorten it).
int& Phreeqc_Output_Delay();

// The tick of that wait: shows the folder's "dhinput.out" when it is a regular file (no link),
// or says that PHREEQC has written none yet.
void Show_Phreeqc_Output(const std::filesystem::path& folder);

void Connect_Chemistry_Run_Commands(kdwin& w);

} // namespace qx::mainwin
