#pragma once
// A chart window's Print: the chart goes to the printer, or without one into a PDF file of the
// window's own beside the model, and the user is told where it went.

#include <functional>
#include <string>

class QWidget;

namespace qx::viewers {

// Prints through `print` (true when the page went out). Without a printer the page goes into the
// model's stem followed by `ending` ("_time.pdf"), and an information message under `window`'s
// caption names the file; a file that cannot be written is named in a message of its own. A printer
// that fails raises 482 for the window's error trap.
void Print_Chart_Page(const QWidget& window, const std::string& ending, const std::function<bool()>& print);

} // namespace qx::viewers
