#pragma once
// Connects the core's hooks to the main window (created on first use).

namespace qx::mainwin {

void Connect_Main_Window_Hooks();

} // namespace qx::mainwin
