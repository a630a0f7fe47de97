#pragma once
// The mass balance over a boundary of monitoring cells (module WellLogs): the import of the
// boundary cells' monitoring files into the model's mass balance file ".fwp", and the reader of
// that file for the mass-balance window and the balance chart.
//
// ".fwp": line 1 the model path less its extension; line 2 each boundary cell's file number
// followed by ","; line 3 the direction text, "->t,dt,q," ("->t,dt,q,H+," with species), the
// species names and "Tracer n" each followed by ","; then one data line per time step, value k in
// the slot starting at column 25k + 1, each value in the print form (a blank or "-", up to 15
// significant digits, a blank). Every line end is written when the next data line starts, so the
// file ends without one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qx::viewers {

// What the import reports to its caller (the mass-balance window and its progress window). Every
// member may be left empty.
struct Balance_Import_Window {
    std::function<void(const std::string&)> caption; // the progress window's caption
    std::function<void(int, int)> bar;               // the bar's value and maximum
    std::function<void()> process_events;            // lets pending window events run (once per record)
    std::function<void()> hide_progress;             // hides the progress window
    std::function<void(bool)> view_graph_enabled;    // the window's "Variation with Time" button
};

// The flow direction as the mass-balance window's direction list shows it: its text ("X - axis",
// "Y - axis", "Z - axis") and its list index (0 x, 1 y, 2 z).
struct Balance_Direction {
    std::string text;
    int index = 0;
};

// The line count of the first boundary cell's monitoring file, set by Check_Monitoring_Length.
std::int32_t& Monitoring_Line_Count();

// Counts the lines of the monitoring file of Balance_Points(1) into Monitoring_Line_Count, the bar
// running 1 to 50 over and over. The file's run-time error (53 for a missing file) goes to the
// error dialog; false unless the whole file was counted.
bool Check_Monitoring_Length(const Balance_Import_Window& w = {});

// Imports Balance_Points(1 to Cells) into the model's ".fwp": sets Species_Count (with reactions
// simulated), Active_Tracer_Count and Tracer_No, reads each cell's monitoring file once through
// (each file stays open through the import), writes one data line per step, hides the progress
// window, shows "File <name>.fwp sucessfully written." and enables the chart button. Run-time
// errors go to the error dialog ("WellLogs", "Import_Mass_Balance_Boundary"); a left import keeps
// the earlier ".fwp" as it was (the new one is stored only after its last step) and sets the chart
// button by whether a ".fwp" exists. A monitoring file that ends before a step raises 62 with
// "<file> ends before step <s>.".
void Import_Mass_Balance_Boundary(int Cells, const Balance_Direction& direction,
                                  const Balance_Import_Window& w = {});

// A mass balance file as read back.
struct Mass_Balance_File {
    std::vector<std::string> file_numbers; // the comma-terminated items of line 2
    std::string direction;          // "X - axis", "Y - axis" or "Z - axis" found in line 3; empty when none
    std::vector<std::string> names; // the comma-terminated names of line 3 after "->" (t, dt, q, ...)
    int values_per_line = 0;        // the commas of line 3 from its second character on
    std::vector<std::vector<double>> rows; // the data lines, values_per_line values each
};

// Reads a mass balance file. A missing file raises 53; a data line with fewer values than line 3
// names raises 62. A file of only its header lines gives no rows (its readers decide).
Mass_Balance_File Read_Mass_Balance(const std::string& path);

} // namespace qx::viewers
