#pragma once
// Installs the core's window services for the running program: the error reporters, the
// preferences dialog behind the file dialogs, and the keyboard look of long drawing for
// `main_window`.

class QWidget;

namespace qx::core {

void Install_Core_Services(QWidget* main_window);

} // namespace qx::core
