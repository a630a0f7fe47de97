#pragma once
// Help: the help file beside the program, "QX.HLP" (WinHelp format) or "QX.CHM" (compiled HTML
// help), as `Help_File` names it, shown by a viewer program: the Windows viewer's name beside the
// program ("hh" for ".CHM", "winhlp32" for ".HLP"), else for ".CHM" the first of "xchm" and
// "kchmviewer" found on the PATH. The Help
// menu's commands are procedures of kdwin (help_contents_Click, help_search_for_help_on_Click).
//
// When the help file is missing the user is told "Help is not available: <path> was not found.";
// when no viewer for its format is there, "No viewer for <path> is installed." (both with the
// information icon and the application title). A viewer is started with the help file's path as
// its one argument, never through a shell; a WinHelp viewer ("winhlp32") cannot be given the
// topic's context number on its command line, so it opens the file at its start.

#include <cstdint>

namespace qx::mainwin {

// Shows the help topic ContextID of the help file in use (every dialog's Help button). The last
// three characters of `Help_File` choose the format: "HLP" shows the program folder's "QX.HLP",
// "CHM" the program folder's "QX.CHM" at its start page; any other ending does nothing. Result 0.
std::int16_t Call_Help(std::int16_t ContextID);

} // namespace qx::mainwin
