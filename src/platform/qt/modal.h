#pragma once
// Modal dialogs: exec_modal runs QDialog::exec() in the program; a test installs a handler that
// acts on the dialog (fills fields, clicks cmdOK by name) and returns its result, so no test runs
// a nested event loop.

#include <functional>

class QDialog;

namespace qx {

using ModalHandler = std::function<int(QDialog&)>;

// Runs `dialog` modally and returns its result. Any mouse grab is released first. Once it is closed,
// the command that waited checks the held folder again at its next open (command_scope.h).
int exec_modal(QDialog& dialog);

// Installs a handler for every later exec_modal (an empty one removes it).
void set_modal_handler(ModalHandler handler);

} // namespace qx
