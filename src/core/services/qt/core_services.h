#pragma once
// Installs the core's window services for the running program: the preferences dialog behind the
// file dialogs and the keyboard look of long drawing for `main_window`. The error reporters are
// installed first of all, by Install_Error_Reporters.

class QWidget;

namespace qx::core {

void Install_Core_Services(QWidget* main_window);

} // namespace qx::core
