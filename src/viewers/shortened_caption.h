#pragma once
// The caption of the monitoring-logs window (viewers/qt/rewrite_window.h) for its result file.

#include <string>

namespace qx::viewers {

// The caption of a path: less its extension; a path longer than 100 characters shows the first 50
// and the last 50 characters of that, joined by "...".
std::string Shortened_Caption(const std::string& path);

} // namespace qx::viewers
