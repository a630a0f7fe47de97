/*
 * Sends a print into a PDF file when no printer is installed and words the messages about it. The
 * path returned by Print_Into_Pdf_Without_Printer ties the three functions together: passed on to
 * the other two, an empty one means that a printer was used.
 */
#include "core/services/qt/pdf_without_printer.h"

#include "core/state/state.h"
#include "platform/qt/printer.h"
#include "platform/runtime_error.h"
#include "platform/ui.h"

#include <QString>

#include <filesystem>

namespace qx::core {

std::string Print_Into_Pdf_Without_Printer(const std::string& ending) {
    if (Printer::has_printer()) return {};
    std::string stem;
    // Without a model name the stem stays empty, and the file is named by `ending` alone in the
    // current folder.
    try {
        stem = Model_Stem();
    } catch (const RuntimeError&) {
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(stem + ending, ec);
    // If no absolute path can be worked out, the name is used as it stands.
    const std::string pdf = ec ? stem + ending : full.string();
    const QString file = QString::fromStdString(pdf);
    if (printer().output_file() != file) printer().set_output_file(file);
    return pdf;
}

void Tell_Pdf_Written(const std::string& pdf, const std::string& title) {
    if (pdf.empty()) return;
    ui().message_box("No printer is installed; the page was written to " + pdf + ".", MsgButtons::OK,
                     MsgIcon::Information, title);
}

std::string Print_Failure_Text(const std::string& printer_name, const std::string& pdf) {
    if (!pdf.empty()) return "The file " + pdf + " cannot be written.";
    return "The printer " + (printer_name.empty() ? std::string() : printer_name + " ") +
           "reported an error; nothing was printed.";
}

} // namespace qx::core
