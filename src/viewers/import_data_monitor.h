#pragma once
// The monitoring-log import (module WellLogs): a result file (".nlo") becomes the log file ".cal"
// beside it, one block per active monitoring point with a cell, one row per layer (per worksheet row
// on non-horizontal grids) of the point's grid column.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace qx::viewers {

// What the import reports to the monitoring-logs window and its progress window.
struct Monitor_Import_Window {
    std::function<void(const std::string&)> caption; // the progress window's caption
    std::function<void(int, int)> bar;               // the bar's value and maximum
    std::function<void(bool)> view_graph_enabled;    // the Show Log button
    std::optional<std::tm> now;                      // the date and time of line 2 (the clock's when empty)
};

// The column titles that follow the time on line 2 of the log.
std::string Log_Titles(int nSubs, int nMins);

// Reads the counts (with transport or reactions simulated) and every field of `result_file` in one
// forward pass and writes `result_file` less its last four characters plus ".cal" for the points
// located last (Monitor_X, Monitor_Y): Depth from the layer file ".l" on horizontal grids, from
// DELC otherwise. Errors go to the error dialog ("WellLogs", "Import_Data_Monitor"); the log is
// stored also after a trapped error, and the closing message tells which way it went. `title` is
// not used.
void Import_Data_Monitor(const std::string& result_file, const std::string& title, const Monitor_Import_Window& w);

} // namespace qx::viewers
