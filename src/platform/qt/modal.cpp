#include "platform/qt/modal.h"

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
    if (handler()) {
        // The handler may replace itself while it runs; keep the running one alive.
        ModalHandler h = handler();
        return h(dialog);
    }
    return dialog.exec();
}

void set_modal_handler(ModalHandler h) {
    handler() = std::move(h);
}

} // namespace qx
