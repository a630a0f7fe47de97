#include "platform/qt/modal.h"

#include "platform/command_scope.h"

#include <QDialog>
#include <QWidget>

namespace qx {

namespace {
ModalHandler& handler() {
    static ModalHandler h;
    return h;
}
} // namespace

int exec_modal(QDialog& dialog) {
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    // The user answered (or the dialog ended by an exception): the command that waited checks the
    // held folder again at its next open.
    struct Waiting {
        ~Waiting() { user_waited(); }
    } const waiting;
    int result = 0;
    if (handler()) {
        // The handler may replace itself while it runs; keep the running one alive.
        ModalHandler h = handler();
        result = h(dialog);
    } else {
        result = dialog.exec();
    }
    return result;
}

void set_modal_handler(ModalHandler h) {
    handler() = std::move(h);
}

} // namespace qx
