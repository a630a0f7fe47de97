#pragma once
// Options > Environment: the environment options dialog, then the worksheet redrawn as the editor
// state and the dialog's outcome ask.

namespace qx::mainwin {

class kdwin;

void options_environment_Click();
void Connect_Environment_Command(kdwin& window);

} // namespace qx::mainwin
