#pragma once
// The work of the stress-period dialog without its window: the checks and stores of its table, the
// totals, the time unit, the time parameter file ".TPR" and what OK writes.

#include "platform/ui.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx::structure {

// The table's columns.
enum Period_Column {
    Col_Period = 0,
    Col_Active,
    Col_Length,
    Col_Time_Steps,
    Col_Monitoring_Frequency,
    Col_Temperature_Shift,
    Col_Max_Transport_Steps,
    Col_Multiplier,
};

// A refused entry: its message (title empty: the application's), after a beep.
struct Period_Refusal {
    std::string text;
    MsgIcon icon = MsgIcon::Critical;
    std::string title;
};

// The largest total of time steps (the 32-bit counters of the totals and the simulator).
inline constexpr double kMaxTotalTimeSteps = 2147483647.0;

// The sum of the active periods' time steps as Count_Active_Periods forms it, in 64 bits.
double Total_Time_Steps_64();

// The caption of a column of the table.
const char* Period_Column_Caption(int col);

// The refusal of a text typed into a value column, in the one wording of typed numbers, naming the
// column: a text each comma of which read as a point would still be read as another number
// ("1.000,5"), or whose leading number lies beyond the single range of its field ("1e400" in
// "Length"). A text without a leading number passes (it reads as 0), and so does a number too large
// for the maximum number of transport steps, which the column's own range check refuses.
std::optional<std::string> Period_Cell_Number_Refusal(int col, const std::string& text);

// A value typed into a cell of a value column of `period` (1 to 100): checked, then stored with
// the totals recomputed ("," read as "."). Nothing changes when it is refused; a text that
// Period_Cell_Number_Refusal refuses is refused with its text (exclamation icon) too.
std::optional<Period_Refusal> Period_Cell_Entry(int period, int col, const std::string& text);

// A value given for a whole column (`text` as typed, `value` as the column value dialog read it):
// checked, then written into every active period with the totals recomputed.
std::optional<Period_Refusal> Period_Column_Entry(int col, float value, const std::string& text);

// Switches a period on or off; switching on is refused when the total would grow too large.
std::optional<Period_Refusal> Period_Switch(int period, bool on);

// The number of new units in one old unit (1 when either is undefined).
double Time_Unit_Factor(int old_unit, int new_unit);

// A new time unit: the factor rescales every period's length when `auto_update`; the temperature
// shift is left as it is.
void Change_Time_Unit(int new_unit, bool auto_update);

// The totals label: period number, time steps and simulation time with the unit's word.
std::string Period_Totals_Text(const std::string& unit_text);

// The unit list's entries, by code.
const char* Time_Unit_Text(int unit);

// OK: refused unless periods, steps and time are all non-zero; then the flow type, NPER, the
// cleared flags and the "edited" mark go with ".TRN" into the model file, both put in place as one
// change, and the menus follow. A failure raises with both files and the settings as they were.
std::optional<Period_Refusal> Period_OK_Check();
void Period_Save(int time_unit, bool steady_state);

// The time parameter file: the table as it is now, written whole.
void Write_TPR_File(const std::string& path);

// Reads a time parameter file into the table. A file whose first line is not the tag changes
// nothing (false, no refusal); so does one whose time steps would exceed the total (the refusal).
// At most 100 periods are read; a negative count reads none.
bool Read_TPR_File(const std::string& path, std::optional<Period_Refusal>& refusal);

} // namespace qx::structure
