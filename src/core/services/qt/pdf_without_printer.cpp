#include "core/services/qt/pdf_without_printer.h"

#include "core/state/state.h"
#include "platform/qt/printer.h"
#include "platform/runtime_error.h"

#include <QString>

namespace qx::core {

void Print_Into_Pdf_Without_Printer(const std::string& ending) {
    if (Printer::has_printer()) return;
    std::string stem;
    try {
        stem = Model_Stem();
    } catch (const RuntimeError&) {
    }
    const QString pdf = QString::fromStdString(stem + ending);
    if (printer().output_file() != pdf) printer().set_output_file(pdf);
}

} // namespace qx::core
