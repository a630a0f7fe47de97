/*
 * Exercises the text file of stress periods and the totals computed from them. Reading starts from
 * defaults, takes a header and then seven fields for each period, and leaves the active periods
 * numbered and summed in the shared state. The tests feed it regular, loosely formatted and
 * damaged text, check the exact text written, and finally call Count_Active_Periods directly on a
 * table changed in memory.
 */
#include "core/companion/companion_fixture.h"

#include "core/companion/stress_periods.h"
#include "platform/scripted_ui.h"

namespace {

using qx::test::error_of;

using namespace qx::core;
using StressPeriods = qx::test::CompanionFixture;

TEST_F(StressPeriods, DefaultsWithoutAFileAndTheirFile) {
    auto& s = state();
    // The scripted Ui must be installed before the read, which makes the two "busy" calls counted
    // below.
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed(ui);
    Read_TRN_File();
    EXPECT_EQ(s.Model_Header.NPER, 1);
    EXPECT_EQ(s.Time_Unit, 1);
    EXPECT_EQ(s.Total_Simulation_Time, 1.0);
    EXPECT_EQ(s.Period_Active(1), -1);
    EXPECT_EQ(s.Period_Number(1), 1);
    EXPECT_EQ(s.Period_Active(100), 0);
    EXPECT_EQ(s.Period_Max_Transport_Steps(100), 50000);
    EXPECT_FALSE(exists("model.TRN"));
    ASSERT_EQ(ui.of_kind("busy").size(), 2u);

    Write_TRN_File();
    const std::string trn = bytes("model.TRN");
    const std::string head = "100" + std::string(11, ' ') + " 1 \r\n-1  1  1  1\r\n 0  50000\r\n 1\r\n";
    EXPECT_EQ(trn.substr(0, head.size()), head);
    std::size_t lines = 0;
    for (std::size_t at = trn.find("\r\n"); at != std::string::npos; at = trn.find("\r\n", at + 2))
        ++lines;
    // One header line and three lines for each of 100 periods; inactive periods are written too.
    EXPECT_EQ(lines, 301u);
    const std::string last = " 0  1  1  1\r\n 0  50000\r\n 1\r\n";
    EXPECT_EQ(trn.substr(trn.size() - last.size()), last);
}

TEST_F(StressPeriods, ReadsActivePeriodsAndRoundTrips) {
    auto& s = state();
    // Header count 5, periods 2 and 5 active.
    put("model.trn", "5 4\r\n0 1 1 1\r\n0 50000\r\n1\r\n"
                     "-1 10.5 3 1\r\n2.5 100\r\n1.5\r\n"
                     "0 1 1 1\r\n0 50000\r\n1\r\n0,1,1,1,0,50000,1\r\n"
                     "-1 20 4 2 0 7 1\r\n");
    Read_TRN_File();
    EXPECT_EQ(s.Time_Unit, 4);
    // NPER becomes the number of active periods, 2, and not the 5 of the header. Numbers are given
    // to active periods in order, so period 5 gets number 2.
    EXPECT_EQ(s.Model_Header.NPER, 2);
    EXPECT_EQ(s.Period_Number(2), 1);
    EXPECT_EQ(s.Period_Number(5), 2);
    // Only active periods add their length: 10.5 + 20.
    EXPECT_EQ(s.Total_Simulation_Time, 30.5);
    EXPECT_EQ(s.Period_Temperature_Shift(2), 2.5f);
    EXPECT_EQ(s.Period_Max_Transport_Steps(5), 7);
    EXPECT_EQ(s.Period_Active(1), 0);
    EXPECT_EQ(s.Period_Length(6), 1.0f); // after the file's records: defaults

    // Written under the existing name, read back the same.
    Write_TRN_File();
    EXPECT_FALSE(exists("model.TRN"));
    // A copy of the period table, needed because the next read overwrites the shared state.
    const StressPeriodTable table = s;
    Read_TRN_File();
    EXPECT_EQ(s.Period_Length(2), table.Period_Length(2));
    EXPECT_EQ(s.Period_Multiplier(2), 1.5f);
    EXPECT_EQ(s.Total_Simulation_Time, 30.5);

    // A short or damaged file keeps the defaults of what it does not hold or cannot be read.
    put("model.trn", "3 2\r\n-1 5 x");
    Read_TRN_File();
    // The header announces 3 periods but the text ends within the first; the others stay inactive
    // by default.
    EXPECT_EQ(s.Model_Header.NPER, 1);
    EXPECT_EQ(s.Period_Length(1), 5.0f);
    EXPECT_EQ(s.Period_Time_Steps(1), 1.0f); // "x" holds no number: passed over
    EXPECT_EQ(s.Period_Monitor_Frequency(1), 1.0f);
    put("model.trn", "1 1\r\n-1 abc 1 1\r\n0 50000\r\n1\r\n");
    Read_TRN_File();
    EXPECT_EQ(s.Period_Length(1), 1.0f);
    EXPECT_EQ(s.Total_Simulation_Time, 1.0);
    EXPECT_EQ(s.Period_Max_Transport_Steps(1), 50000); // the fields after it are read in turn
    put("model.trn", "1,,\r\n-1 12abc 1 1\r\n0 50000\r\n1\r\n");
    Read_TRN_File();
    EXPECT_EQ(s.Time_Unit, 0); // an empty field between commas reads 0
    // Leading digits are enough for a number: "12abc" gives 12, whereas "abc" above left the
    // default.
    EXPECT_EQ(s.Period_Length(1), 12.0f);
    // The count is far above the periods that follow, and 1e40 and 1e12 do not fit their fields.
    // Each such field is used up but keeps its default, so the later fields stay in step.
    put("model.trn", "32767 1e40 -1 1e40 1 1 0 1e12 1");
    Read_TRN_File();
    EXPECT_EQ(s.Time_Unit, 1);
    EXPECT_EQ(s.Period_Length(1), 1.0f);
    EXPECT_EQ(s.Period_Max_Transport_Steps(1), 50000);
}

TEST_F(StressPeriods, RealsAreWrittenSoThatTheyReadBackExactly) {
    auto& s = state();
    Read_TRN_File();
    s.Period_Length(1) = 0.1f;
    // 16777215 is 2^24 - 1 and needs all eight digits; seven would read back as another single.
    s.Period_Time_Steps(1) = 16777215.0f;
    s.Period_Monitor_Frequency(1) = 1.0000001f;
    s.Period_Temperature_Shift(1) = -2.5e-7f;
    s.Period_Multiplier(1) = 1.2f;
    Write_TRN_File();
    const std::string trn = bytes("model.TRN");
    EXPECT_NE(trn.find("\r\n-1  .1  1.6777215E+07  1.0000001\r\n-2.5E-07  50000\r\n 1.2\r\n"),
              std::string::npos);
    const StressPeriodTable table = s;
    Read_TRN_File();
    EXPECT_EQ(s.Period_Time_Steps(1), table.Period_Time_Steps(1));
    EXPECT_EQ(s.Period_Monitor_Frequency(1), table.Period_Monitor_Frequency(1));
    EXPECT_EQ(s.Period_Temperature_Shift(1), table.Period_Temperature_Shift(1));
}

TEST_F(StressPeriods, CountActivePeriodsRoundsTheRunningSum) {
    auto& s = state();
    Read_TRN_File();
    s.Period_Active(1) = 0;
    s.Period_Active(3) = -1;
    // Any nonzero flag is meant to count as active here: 1 as well as the usual -1.
    s.Period_Active(4) = 1;
    s.Period_Time_Steps(3) = 2.5f;
    s.Period_Time_Steps(4) = 3.5f;
    s.Period_Length(4) = 0.5f;
    s.Period_Number(1) = 42;
    Count_Active_Periods();
    EXPECT_EQ(s.Total_Period_Number, 2);
    // Halves go to the even number. Rounding them up would give 3 and then 6.5 -> 7.
    EXPECT_EQ(s.Total_Time_Steps, 6); // 2.5 -> 2, 2 + 3.5 -> 6
    // Period 3 has the default length 1, period 4 has 0.5.
    EXPECT_EQ(s.Total_Simulation_Time, 1.5);
    EXPECT_EQ(s.Period_Number(3), 1);
    EXPECT_EQ(s.Period_Number(4), 2);
    // Period 1 is inactive, so its old number is left alone and not cleared.
    EXPECT_EQ(s.Period_Number(1), 42);

    // The running sum 2 + 3e9 is past 2147483647, and error 6 is raised instead of a wrapped
    // total.
    s.Period_Time_Steps(4) = 3e9f;
    EXPECT_EQ(error_of([] { Count_Active_Periods(); }), 6);
}

} // namespace
