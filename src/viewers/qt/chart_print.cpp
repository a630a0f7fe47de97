/*
 * Settles the output target before the print callback runs, because the PDF name it yields decides
 * whether a failure ends in a message box (name present) or in a raised 482 (name empty).
 */
#include "viewers/qt/chart_print.h"

#include "core/services/qt/pdf_without_printer.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QWidget>

namespace qx::viewers {

void Print_Chart_Page(const QWidget& window, const std::string& ending, const std::function<bool()>& print) {
    const std::string pdf = core::Print_Into_Pdf_Without_Printer(ending);
    const std::string title = window.windowTitle().toStdString();
    if (!print()) {
        if (pdf.empty()) qx::raise(482, "Printer error: the chart could not be printed.");
        ui().message_box(core::Print_Failure_Text({}, pdf), MsgButtons::OK, MsgIcon::Exclamation, title);
        return;
    }
    core::Tell_Pdf_Written(pdf, title);
}

} // namespace qx::viewers
