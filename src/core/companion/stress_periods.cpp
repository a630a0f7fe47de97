/*
 * Moves the table of 100 periods between the shared state and its file, and derives the period
 * numbers and totals from it. Read_TRN_File lays down defaults and then reads value by value over
 * them, each in its own error step. Write_TRN_File and TRN_File_Bytes both draw on trn_text, so
 * they share one layout. Count_Active_Periods works from the table alone and needs no file.
 */
#include "core/companion/stress_periods.h"

#include "core/companion/free_format_fields.h"
#include "core/services/busy_pointer.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/text_file.h"

#include <optional>
#include <string>

namespace qx::core {

namespace {

constexpr int kPeriods = 100;

void set_defaults(State& s) {
    for (int i = 1; i <= kPeriods; ++i) {
        s.Period_Active(i) = 0;
        s.Period_Length(i) = 1;
        s.Period_Time_Steps(i) = 1;
        s.Period_Monitor_Frequency(i) = 1;
        s.Period_Temperature_Shift(i) = 0;
        s.Period_Max_Transport_Steps(i) = 50000;
        s.Period_Multiplier(i) = 1;
        s.Period_Number(i) = 0;
    }
    // Only the first period starts active, which agrees with the NPER of 1 set below.
    s.Period_Active(1) = -1;
    s.Time_Unit = 1;
    s.Model_Header.NPER = 1;
}

} // namespace

void Read_TRN_File() {
    BusyPointer busy;
    State& s = state();
    ErrorScope err{"TimeTable", "Read_TRN_File", Trap::Quiet};
    set_defaults(s);
    const auto path = find_nocase(Companion_File(".TRN"));
    // Without a file the defaults stand, and the totals are set to match them: one active period
    // of length 1.
    if (!path) {
        s.Total_Simulation_Time = 1;
        s.Period_Number(1) = 1;
        return;
    }
    // Cleared because the loop below adds to both; the defaults would otherwise be counted as
    // well.
    s.Model_Header.NPER = 0;
    s.Total_Simulation_Time = 0;

    // Stays empty when the read fails inside the step, which is how the failure is noticed
    // afterwards.
    std::optional<FreeFormatFields> in;
    err.step([&] { in.emplace(read_whole_file(*path)); });
    if (!in) return;
    std::int16_t count = 0;
    err.step([&] { in->into(count); });
    err.step([&] { in->into(s.Time_Unit); });
    for (int i = 1; i <= count; ++i) {
        if (i > kPeriods) {
            // Records above the table's room are read and dropped.
            for (int v = 0; v < 7; ++v)
                err.step([&] { in->next(); });
            continue;
        }
        // One step per value, so that a value that fails does not stop the ones after it. The
        // order must match the one in trn_text.
        err.step([&] { in->into(s.Period_Active(i)); });
        err.step([&] { in->into(s.Period_Length(i)); });
        err.step([&] { in->into(s.Period_Time_Steps(i)); });
        err.step([&] { in->into(s.Period_Monitor_Frequency(i)); });
        err.step([&] { in->into(s.Period_Temperature_Shift(i)); });
        err.step([&] { in->into(s.Period_Max_Transport_Steps(i)); });
        err.step([&] { in->into(s.Period_Multiplier(i)); });
        // Active periods are numbered without gaps: with only 1 and 3 active they get the numbers
        // 1 and 2, and period 2 keeps the default 0.
        if (s.Period_Active(i) != 0) {
            ++s.Model_Header.NPER; // at most 100
            s.Total_Simulation_Time += s.Period_Length(i);
            s.Period_Number(i) = s.Model_Header.NPER;
        }
    }
}

namespace {

TextOut trn_text() {
    const State& s = state();
    TextOut out(Companion_File(".TRN"), TextOut::Mode::Output);
    // The line stays open here, so that Time_Unit lands on the same line as the record count.
    out.print("100");
    out.zone();
    out.print_line(integer_item(s.Time_Unit));
    for (int i = 1; i <= kPeriods; ++i) {
        out.print_line(sign_blank(s.Period_Active(i)) + " " + sign_blank_exact(s.Period_Length(i)) + " " +
                       sign_blank_exact(s.Period_Time_Steps(i)) + " " +
                       sign_blank_exact(s.Period_Monitor_Frequency(i)));
        out.print_line(sign_blank_exact(s.Period_Temperature_Shift(i)) + " " +
                       sign_blank(s.Period_Max_Transport_Steps(i)));
        out.print_line(sign_blank_exact(s.Period_Multiplier(i)));
    }
    return out;
}

} // namespace

std::string TRN_File_Bytes() {
    return trn_text().bytes();
}

void Write_TRN_File() {
    trn_text().close();
}

void Count_Active_Periods() {
    State& s = state();
    s.Total_Period_Number = 0;
    s.Total_Simulation_Time = 0;
    s.Total_Time_Steps = 0;
    for (int i = 1; i <= kPeriods; ++i) {
        // The number of an inactive period is not touched, so Period_Number has a meaning only
        // where Period_Active is not 0.
        if (s.Period_Active(i) == 0) continue;
        ++s.Total_Period_Number;
        s.Period_Number(i) = s.Total_Period_Number;
        s.Total_Simulation_Time += s.Period_Length(i);
        // Rounding at each step can differ from rounding once: 1.5 and 1.5 give 2, then 3.5 and so
        // 4, not 3.
        s.Total_Time_Steps = to_int32(static_cast<double>(s.Total_Time_Steps) + s.Period_Time_Steps(i));
    }
}

} // namespace qx::core
