#pragma once
// Connects the error traps (ErrorScope) to the program's two ways of reporting: the first style to
// Show_Error_Message, the second style to the error dialog (CallStack on entry, OnError with the
// button mask 255 in the trap).

namespace qx::core {

void Install_Error_Reporters();

} // namespace qx::core
