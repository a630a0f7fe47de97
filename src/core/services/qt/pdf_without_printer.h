#pragma once
// Printing on a machine without a printer: the page goes into a PDF file beside the model.

#include <string>

namespace qx::core {

// Without a printer installed, sends the run's printer into the PDF file named by the model's stem
// followed by `ending` (".pdf" gives "demo.pdf" beside "demo.qx1"); with a printer, leaves its
// output as the printer dialog set it up. A command that prints calls this before it begins, so
// each writes its own file.
void Print_Into_Pdf_Without_Printer(const std::string& ending);

} // namespace qx::core
