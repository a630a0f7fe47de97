#pragma once
// Connects the core's hooks to the main window (created on first use).

class QWidget;

namespace qx::mainwin {

void Connect_Main_Window_Hooks();
// The core's own windows for the running program, once `main_window` exists: the preferences
// dialog behind the file dialogs (Show_Browse) and the look at the keyboard during long work for
// `main_window` (Poll_Keyboard).
void Connect_Core_Window_Hooks(QWidget* main_window);

} // namespace qx::mainwin
