/*
 * Keeps the table of 100 stress periods in core::state(): it checks and stores entries, adds up
 * time steps, converts time units, saves to the model and exchanges the table as a text file. An
 * entry goes through check_value and then store, so a refused value never reaches the table.
 * Changes to the table end with core::Count_Active_Periods, which has to run before the totals are
 * shown, tested by Period_OK_Check or copied into NPER by Period_Save. Functions that can refuse
 * return a Period_Refusal, or nothing when the change was made.
 */
#include "structure/stress_period_table.h"

#include "core/companion/free_format_fields.h"
#include "core/companion/stress_periods.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qx::structure {

namespace {

// Number of rows in the table, active or not. Write_TPR_File prints the same number as a literal,
// so the two must change together.
constexpr int kPeriods = 100;
constexpr const char* kTag = "KDWIN5000_TIME_FILE";

Period_Refusal stop(std::string text) {
    return Period_Refusal{std::move(text), MsgIcon::Critical, ""};
}

Period_Refusal too_many_steps() {
    return stop("The total number of time steps must not exceed 2147483647.");
}
Period_Refusal negative() {
    return stop("Negative values are not allowed.");
}
Period_Refusal step_limit() {
    return stop("The number of time steps must be < 100000000");
}
Period_Refusal transport_range() {
    return stop("Valid range of the maximum number of transport steps is 1 to 2147483647.");
}

// The total of time steps with period `changed` (0 for none) switched to `active` and holding
// `steps` (NaN: its own).
double total_with(int changed, bool active, double steps, int column_all = 0, double all_steps = 0) {
    // Sums in double, so a total beyond the 32-bit limit can be compared instead of overflowing.
    // The sum is rounded after each addition: two active periods of 1.5 steps give 2 and then 3.5,
    // which becomes 4. With a nonzero `column_all` every active period counts as `all_steps`,
    // which tests a whole-column entry before it is stored.
    const auto& s = core::state();
    double total = 0;
    for (int i = 1; i <= kPeriods; ++i) {
        const bool on = i == changed ? active : s.Period_Active(i) != 0;
        if (!on) continue;
        double v = s.Period_Time_Steps(i);
        if (column_all) v = all_steps;
        if (i == changed && !std::isnan(steps)) v = steps;
        total = std::nearbyint(total + v);
    }
    return total;
}

// A cell text read as the table reads it: "," taken as ".", the number at its start.
std::optional<double> cell_number(const std::string& text) {
    std::string t = text;
    // With the comma replaced, "1,5" reads as 1.5.
    std::replace(t.begin(), t.end(), ',', '.');
    try {
        return read_number(t);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// Returns a reference, so the caller can write through it. Any column not listed ends at the
// multiplier, so the transport step column, which is not a single, must be handled before the
// call, as store() does.
float& single_field(int period, int col) {
    auto& s = core::state();
    switch (col) {
    case Col_Length:
        return s.Period_Length(period);
    case Col_Time_Steps:
        return s.Period_Time_Steps(period);
    case Col_Monitoring_Frequency:
        return s.Period_Monitor_Frequency(period);
    case Col_Temperature_Shift:
        return s.Period_Temperature_Shift(period);
    default:
        return s.Period_Multiplier(period);
    }
}

// The checks a value for a column passes: a refusal, or the value to store (for the transport
// steps, the whole number).
std::optional<Period_Refusal> check_value(int col, double v, int period) {
    // Values are stored as singles, so 1e39 is refused here. The transport step column is left out
    // because it is stored as a whole number and has its own range test below.
    if (std::fabs(v) > FLT_MAX && col != Col_Max_Transport_Steps) return stop(error_text(6));
    switch (col) {
    case Col_Length:
        if (v < 0) return negative();
        break;
    case Col_Time_Steps:
        if (v >= 100000000.0) return step_limit();
        if (v < 0) return negative();
        // A positive `period` means one cell, 0 a whole column. The value is narrowed to a single
        // first, so the total is tested with the number that will be stored: 16777217 counts as
        // 16777216. An inactive period adds nothing here; its steps are tested when Period_Switch
        // turns it on.
        if (period > 0) {
            if (total_with(period, core::state().Period_Active(period) != 0, static_cast<float>(v)) >
                kMaxTotalTimeSteps)
                return too_many_steps();
        } else if (total_with(0, false, 0, col, static_cast<float>(v)) > kMaxTotalTimeSteps) {
            return too_many_steps();
        }
        break;
    case Col_Max_Transport_Steps: {
        // Rounds exactly as store() does, so the number tested is the number kept: 0.6 passes as
        // 1, while 0.4 becomes 0 and is refused.
        const double r = std::nearbyint(v);
        if (!(r >= 1 && r <= kMaxTotalTimeSteps)) return transport_range();
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Expects a value that check_value has passed. Transport steps are kept as a 32-bit integer, since
// a single cannot hold 2147483647 exactly.
void store(int period, int col, double v) {
    auto& s = core::state();
    if (col == Col_Max_Transport_Steps)
        s.Period_Max_Transport_Steps(period) = static_cast<std::int32_t>(std::nearbyint(v));
    else
        single_field(period, col) = static_cast<float>(v);
}

} // namespace

double Total_Time_Steps_64() {
    // Period 0 matches no row, so every active period counts with its own steps and the other two
    // arguments have no effect.
    return total_with(0, false, 0);
}

const char* Period_Column_Caption(int col) {
    static constexpr const char* kCaptions[] = {"Period",
                                                "Active",
                                                "Length",
                                                "Time Steps",
                                                "Monitoring Frequency",
                                                "Temperature Shift",
                                                "Max. No. of Transport Steps",
                                                "Multiplier (Transport)"};
    // The captions are indexed by the column constants, so their order must follow them; other
    // numbers give an empty text.
    return col >= Col_Period && col <= Col_Multiplier ? kCaptions[col] : "";
}

std::optional<std::string> Period_Cell_Number_Refusal(int col, const std::string& text) {
    if (col < Col_Length || col > Col_Multiplier) return std::nullopt;
    // The transport step column is checked without the single-precision type, because its valid
    // values go beyond what a single represents exactly.
    if (col == Col_Max_Transport_Steps) return cell_number_refusal(Period_Column_Caption(col), text);
    return cell_number_refusal(Period_Column_Caption(col), text, Number_Type::Single);
}

std::optional<Period_Refusal> Period_Cell_Entry(int period, int col, const std::string& text) {
    if (col < Col_Length || col > Col_Multiplier) return std::nullopt;
    // The form refuses such a text, keeping the cell in editing, before it comes here.
    if (auto refusal = Period_Cell_Number_Refusal(col, text))
        return Period_Refusal{std::move(*refusal), MsgIcon::Exclamation, ""};
    const auto v = cell_number(text);
    // Only the maximum number of transport steps comes here beyond the double range.
    if (!v) return transport_range();
    // The total is tested while the old value is still in the table, and only then is the new one
    // stored and the count renewed.
    if (auto refusal = check_value(col, *v, period)) return refusal;
    store(period, col, *v);
    core::Count_Active_Periods();
    return std::nullopt;
}

// Takes the number from `value`, except for transport steps, which are read from `text`. One check
// covers the whole column before the first write, so either all active periods change or none.
std::optional<Period_Refusal> Period_Column_Entry(int col, float value, const std::string& text) {
    if (col < Col_Length || col > Col_Multiplier) return std::nullopt;
    double v = value;
    if (col == Col_Max_Transport_Steps) {
        // The whole number is taken from the text in double precision, so 2147483647 stays itself.
        try {
            v = read_typed_number(text);
        } catch (const RuntimeError&) {
            return transport_range();
        }
    }
    if (auto refusal = check_value(col, v, 0)) return refusal;
    auto& s = core::state();
    // Inactive periods keep their values.
    for (int i = 1; i <= kPeriods; ++i)
        if (s.Period_Active(i) != 0) store(i, col, v);
    core::Count_Active_Periods();
    return std::nullopt;
}

std::optional<Period_Refusal> Period_Switch(int period, bool on) {
    auto& s = core::state();
    // NaN tells total_with to use the period's own steps while treating it as active. Switching
    // off can only lower the total, so it is not tested.
    if (on && total_with(period, true, std::nan("")) > kMaxTotalTimeSteps) return too_many_steps();
    s.Period_Active(period) = on ? -1 : 0;
    core::Count_Active_Periods();
    return std::nullopt;
}

double Time_Unit_Factor(int old_unit, int new_unit) {
    // Seconds per unit: seconds, minutes, hours, days, years (of 365.25 days).
    static constexpr double kSeconds[] = {0, 1, 60, 3600, 86400, 31557600};
    // An undefined or unknown unit gives a factor of 1, which leaves lengths unchanged and also
    // keeps the 0 entry from becoming a divisor. From days to hours the factor is 86400 / 3600 =
    // 24.
    if (old_unit < 1 || old_unit > 5 || new_unit < 1 || new_unit > 5) return 1;
    return kSeconds[old_unit] / kSeconds[new_unit];
}

void Change_Time_Unit(int new_unit, bool auto_update) {
    auto& s = core::state();
    // Must be worked out before Time_Unit is overwritten, otherwise old and new unit would be the
    // same and the factor 1.
    const double factor = Time_Unit_Factor(s.Time_Unit, new_unit);
    s.Time_Unit = static_cast<std::int16_t>(new_unit);
    // Converts all 100 periods, inactive ones too, so that a period switched on later is in the
    // same unit. Without `auto_update` the numbers stay and only their unit changes.
    if (auto_update)
        for (int i = 1; i <= kPeriods; ++i)
            s.Period_Length(i) = static_cast<float>(s.Period_Length(i) * factor);
    core::Count_Active_Periods();
}

const char* Time_Unit_Text(int unit) {
    static constexpr const char* kUnits[] = {"undefined", "seconds", "minutes", "hours", "days", "years"};
    return unit >= 0 && unit <= 5 ? kUnits[unit] : "";
}

std::string Period_Totals_Text(const std::string& unit_text) {
    const auto& s = core::state();
    return "Total Period Number =" + sign_blank(s.Total_Period_Number) +
           "\r\nTotal Time Steps =" + sign_blank(s.Total_Time_Steps) +
           "\r\nTotal Simulation Time =" + exp_pattern_text(s.Total_Simulation_Time) +
           (unit_text == "undefined" ? " time units" : " " + unit_text);
}

std::optional<Period_Refusal> Period_OK_Check() {
    const auto& s = core::state();
    // All three totals must be nonzero, so active periods whose lengths or steps add up to zero
    // are refused as well.
    if (s.Total_Simulation_Time != 0 && s.Total_Period_Number != 0 && s.Total_Time_Steps != 0)
        return std::nullopt;
    return Period_Refusal{"At least one period must be active!", MsgIcon::Exclamation, "Time Parameter"};
}

void Period_Save(int time_unit, bool steady_state) {
    auto& s = core::state();
    // Remembered so that a failed commit can put them back before the exception goes on to the
    // caller.
    const auto unit = s.Time_Unit, mode = s.Simulation_Mode;
    const auto periods = s.Model_Header.NPER;
    try {
        core::Commit_Model_Change([&](core::Model_Change& change) {
            // The new unit is in place before the .TRN bytes are built in the next statement.
            s.Time_Unit = static_cast<std::int16_t>(time_unit);
            change.add(core::Companion_File(".TRN"), core::TRN_File_Bytes());
            s.Simulation_Mode = steady_state ? 1 : 2;
            // These two statuses always hold opposite values: 2 and 1 for steady state, 1 and 2
            // for transient.
            core::Data_Status(1, 3) = steady_state ? 2 : 1;
            core::Data_Status(1, 4) = steady_state ? 1 : 2;
            s.Model_Header.NPER = s.Total_Period_Number;
            // Every flag group is cleared and the simulator input marked as differing from the model.
            core::Clear_Model_Settings(-1, -1, -1, -1);
            // Comes after Clear_Model_Settings, so that the clearing cannot undo this mark.
            core::Data_Status(1, 2) = 1;
        });
    } catch (...) {
        s.Time_Unit = unit;
        s.Simulation_Mode = mode;
        s.Model_Header.NPER = periods;
        throw;
    }
}

// Writes the tag line, then the row count and time unit, then one line per period with seven
// values. Read_TPR_File takes the values in this same order, so a change here needs the same
// change there.
void Write_TPR_File(const std::string& path) {
    const auto& s = core::state();
    TextOut out(path, TextOut::Mode::Output);
    out.print_line(kTag);
    out.print("100");
    out.zone();
    out.print_line(integer_item(s.Time_Unit));
    for (int i = 1; i <= kPeriods; ++i)
        out.print_line(
            sign_blank(s.Period_Active(i)) + " " + sign_blank_exact(s.Period_Length(i)) + " " +
            sign_blank_exact(s.Period_Time_Steps(i)) + " " + sign_blank_exact(s.Period_Monitor_Frequency(i)) +
            " " + sign_blank_exact(s.Period_Temperature_Shift(i)) + " " +
            sign_blank(s.Period_Max_Transport_Steps(i)) + " " + sign_blank_exact(s.Period_Multiplier(i)));
    out.close();
}

// A false result with `refusal` empty means that the file could not be read or lacks the tag; with
// `refusal` set, its time steps exceed the limit. In both cases the current table is unchanged.
bool Read_TPR_File(const std::string& path, std::optional<Period_Refusal>& refusal) {
    refusal.reset();
    std::string bytes;
    try {
        bytes = read_whole_file(path);
    } catch (const RuntimeError&) {
        return false;
    }
    // The whole first line must equal the tag. Either line ending works, and a file without one is
    // compared in full.
    const std::size_t eol = bytes.find_first_of("\r\n");
    if (bytes.substr(0, eol) != kTag) return false;

    auto& s = core::state();
    core::StressPeriodTable t = s; // read into a copy, taken only when the whole file passes
    // Rows the file does not supply end up inactive with these values, not with those of the table
    // being replaced.
    for (int i = 1; i <= kPeriods; ++i) {
        t.Period_Active(i) = 0;
        t.Period_Length(i) = 1;
        t.Period_Time_Steps(i) = 1;
        t.Period_Monitor_Frequency(i) = 1;
        t.Period_Temperature_Shift(i) = 0;
        t.Period_Max_Transport_Steps(i) = 50000;
        t.Period_Multiplier(i) = 1;
    }
    ErrorScope err{"Temporal_Discretization", "LoadTime_Click", Trap::Quiet};
    core::FreeFormatFields in(eol == std::string::npos ? std::string() : bytes.substr(eol));
    std::int16_t count = 0;
    err.step([&] { in.into(count); });
    err.step([&] { in.into(t.Time_Unit); });
    // A count above 100 is cut to the table size, and a count of 0 or less reads no rows.
    for (int i = 1; i <= std::min<int>(count, kPeriods); ++i) {
        err.step([&] { in.into(t.Period_Active(i)); });
        err.step([&] { in.into(t.Period_Length(i)); });
        err.step([&] { in.into(t.Period_Time_Steps(i)); });
        err.step([&] { in.into(t.Period_Monitor_Frequency(i)); });
        err.step([&] { in.into(t.Period_Temperature_Shift(i)); });
        err.step([&] { in.into(t.Period_Max_Transport_Steps(i)); });
        err.step([&] { in.into(t.Period_Multiplier(i)); });
    }
    // Repeats the rounding sum of total_with on the copy, because that function looks only at the
    // table in the state.
    double total = 0;
    for (int i = 1; i <= kPeriods; ++i)
        if (t.Period_Active(i) != 0) total = std::nearbyint(total + t.Period_Time_Steps(i));
    if (total > kMaxTotalTimeSteps) {
        refusal = too_many_steps();
        return false;
    }
    // Assigns only the period table part of the state; everything else in it stays as it was.
    static_cast<core::StressPeriodTable&>(s) = t;
    core::Count_Active_Periods();
    // Taken after the recount, so NPER matches the periods just loaded.
    s.Model_Header.NPER = s.Total_Period_Number;
    return true;
}

} // namespace qx::structure
