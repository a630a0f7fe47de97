#pragma once
// Printing on a machine without a printer: the page goes into a PDF file beside the model, and the
// user is told where it went.

#include <string>

namespace qx::core {

// Without a printer installed, sends the run's printer into the PDF file named by the model's stem
// followed by `ending` (".pdf" gives "demo.pdf" beside "demo.qx1") and returns that file's full
// path; with a printer, leaves its output as the printer dialog set it up and returns an empty
// text. A command that prints calls this before it begins, so each writes its own file.
std::string Print_Into_Pdf_Without_Printer(const std::string& ending);

// After a page went into `pdf` because no printer is installed, says so in an information message
// titled `title` (the printing window's caption). Nothing for an empty `pdf` (a printer printed).
void Tell_Pdf_Written(const std::string& pdf, const std::string& title);

// The message of a print that failed: the PDF file that could not be written, or else the printer
// that failed (a printer without a name is left out of the sentence).
std::string Print_Failure_Text(const std::string& printer_name, const std::string& pdf);

} // namespace qx::core
