/*
 * Checks the exact text that the section writers for periods, cell sizes and layer thicknesses put
 * out, down to blanks and line ends. A test sets the shared state and the model's companion files
 * through the fixture, runs a reading step where one is needed, and compares the bytes left in a
 * TextOut. Read_Periods comes before Time_Parameter and PMONIFR, and read_grid_size_for_Tervan
 * before a look at DELX_List and DELY_List, because the period table and the lists are shared
 * between calls. Failures show up as recorded errors and as Input_Error -1.
 */
#include "writer/grid_time_sections.h"

#include "writer/monitoring_sections.h"
#include "writer_fixture.h"

using namespace qx;
using namespace qx::core;
using namespace qx::writer;
using qx::test::write_bytes;

namespace {

struct GridTimeSections : test::WriterFixture {
    template <class F> std::string written(F f) {
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        f(o);
        return o.bytes();
    }
    // n copies of `token`.
    static std::string times(int n, const std::string& token) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += token;
        return s;
    }
};

TEST_F(GridTimeSections, SteadyOrTransient) {
    for (auto [mode, want] : {std::pair{0, "STAT\r\n"}, {1, "STAT\r\n"}, {2, "INST\r\n"}}) {
        state().Simulation_Mode = static_cast<std::int16_t>(mode);
        EXPECT_EQ(written([](TextOut& o) { Transient_or_SteadyState(o); }), want) << mode;
    }
}

TEST_F(GridTimeSections, ActivePeriodsMoveToTheFrontAndTheListsAreInSeconds) {
    // Flags -1, 0, -1 (and a flag 1, which is no active period), unit days.
    periods(4, {{-1, 10, 10, 1, 2}, {0, 99, 3, 7, 9}, {-1, 5, 5, 5, 0.5}, {1, 4, 4, 4, 4}});
    // Closes the gap between the active periods: record 3 goes to slot 2, over the inactive
    // record's 7, and slot 3 is left with 0. Record 4 is not moved, so the frequencies 1, 7, 5, 4
    // become 1, 5, 0, 4.
    Read_Periods();
    EXPECT_EQ(Writer_Periods().Active_Period_Count, 2);
    const std::string lists = written([](TextOut& o) { Time_Parameter(o); });
    // TMAXAR holds running end times: 10 days are 864000 s, and 5 more make 15 days or 1296000 s.
    // DELTAR is length over steps, 10 / 10 and 5 / 5 days, so 86400 s twice. Zeros fill each list
    // up to 100 values.
    EXPECT_EQ(lists, "# DELTATMP\r\n2.0 0.5 " + times(98, "0.0 ") + "\r\n# TMAXAR\r\n864000.0 1296000.0 " +
                         times(98, "0.0 ") + "\r\n# DELTAR\r\n86400.0 86400.0 " + times(98, "0.0 ") + "\r\n");
    // The frequencies in slot order: the moved period leaves 0, an inactive record keeps its own.
    EXPECT_EQ(written([](TextOut& o) { PMONIFR(o); }), "1 5 0 4 " + times(96, "1 ") + "\r\n");
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(GridTimeSections, TimeUnits) {
    periods(5, {{-1, 1, 1, 1, 0}});
    Read_Periods();
    std::string lists = written([](TextOut& o) { Time_Parameter(o); });
    EXPECT_NE(lists.find("# TMAXAR\r\n31536000.0 0.0 "), std::string::npos); // 365 days

    // An undefined unit: the message, lists of zeros, and the run fails.
    periods(0, {{-1, 10, 2, 1, 0}});
    Read_Periods();
    lists = written([](TextOut& o) { Time_Parameter(o); });
    EXPECT_NE(lists.find("# TMAXAR\r\n" + times(100, "0.0 ") + "\r\n# DELTAR\r\n" + times(100, "0.0 ")),
              std::string::npos);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Please define first the time unit in: |Time|Periods"});
    EXPECT_EQ(ui.of_kind("message").back().title, "Missing Data");
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(GridTimeSections, AnActivePeriodWithoutTimeStepsIsADivisionByZero) {
    periods(1, {{-1, 10, 0, 1, 0}, {-1, 10, 5, 1, 0}});
    Read_Periods();
    const std::string lists = written([](TextOut& o) { Time_Parameter(o); });
    // Unit 1 needs no conversion, so 10 / 5 gives 2.0. The 10 / 0 before it is reported as error
    // 11 and written as 0.0, and the next period is still worked out.
    EXPECT_NE(lists.find("# DELTAR\r\n0.0 2.0 0.0 "), std::string::npos);
    EXPECT_EQ(errors, std::vector<std::string>{"11 Tervan Time_Parameter"});
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(GridTimeSections, AMissingPeriodFileIsReportedAndCountsNothing) {
    Read_Periods();
    EXPECT_EQ(Writer_Periods().Active_Period_Count, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 22), "53 Tervan Read_Periods");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(GridTimeSections, CellSizesJoinEqualNeighboursAlongTheirAxes) {
    grid(3, 3, 3);
    xy({50, 100, 100}, {5, 5, 10});
    layers({0, 0, 0}, {10, 20, 30});
    Data_Status(1, 1) = 1;
    read_grid_size_for_Tervan();
    EXPECT_EQ(DELX_List(), "50. 2*100. ");
    // Rows are listed from the last to the first, so 5, 5, 10 becomes 10. 2*5., while the columns
    // keep their order.
    EXPECT_EQ(DELY_List(), "10. 2*5. ");
    EXPECT_EQ(written([](TextOut& o) { Dicke_Layer(o); }), "30. 20. 10. \r\n");
    Data_Status(2, 5) = 1;
    // In the vertical section the layer thicknesses move to DELY, in model order instead of last
    // to first, and the row sizes move to DELZ, still reversed.
    EXPECT_EQ(written([](TextOut& o) { vertical_grid_size(o); }),
              "# DELX\r\n50. 2*100. \r\n# DELY\r\n10. 20. 30. \r\n# DELZ\r\n10. 2*5. \r\n");
    // Equal thicknesses stay one token each; no layer source leaves DELY without a value line.
    layers({0, 0, 0}, {10, 10, 10});
    EXPECT_EQ(written([](TextOut& o) { Dicke_Layer(o); }), "10. 10. 10. \r\n");
    Data_Status(1, 1) = 2;
    EXPECT_EQ(written([](TextOut& o) { vertical_grid_size(o); }),
              "# DELX\r\n50. 2*100. \r\n# DELY\r\n# DELZ\r\n10. 2*5. \r\n");
    grid(1, 1, 3);
    xy({25}, {40});
    read_grid_size_for_Tervan();
    EXPECT_EQ(DELX_List(), "25. ");
    EXPECT_EQ(DELY_List(), "40. ");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GridTimeSections, MeanThicknessesOfTheElevations) {
    grid(2, 1, 2);
    // Layer 1: tops 100 and 90, bottoms 80 and 80; layer 2 lies upside down (top below bottom).
    dataset(".top", {100, 90, 50, 50});
    dataset(".bot", {80, 80, 60, 56});
    // Layer 1 averages 100 - 80 and 90 - 80 to 15. Layer 2 has differences of -10 and -6 and still
    // comes out as a positive 8. The last layer is written first.
    EXPECT_EQ(written([](TextOut& o) { Top_Bottom_Layer(o); }), "8. 15. \r\n");
    Data_Status(1, 1) = 0;
    Data_Status(2, 5) = 1;
    xy({10}, {10});
    EXPECT_EQ(written([](TextOut& o) { vertical_grid_size(o); }),
              "# DELX\r\n2*10. \r\n# DELY\r\n15. 8. \r\n# DELZ\r\n10. \r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GridTimeSections, AGridFileOfAnotherGridOrMissingIsReported) {
    grid(3, 2, 2);
    // The header claims 4 columns where the model has 3, so the file must be refused rather than
    // read into the wrong cells.
    write_bytes(file(".xy"), "4 2 2\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n");
    DELX_List() = "50. "; // an earlier model's list does not stay
    read_grid_size_for_Tervan();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 35), "9 Tervan read_grid_size_for_Tervan ");
    EXPECT_NE(errors[0].find("4 x 2 x 2"), std::string::npos);
    EXPECT_EQ(DELX_List(), "");
    std::filesystem::remove(file(".xy"));
    EXPECT_EQ(written([](TextOut& o) { vertical_grid_size(o); }), ""); // none of its sections
    EXPECT_EQ(errors.back().substr(0, 36), "53 TervanVertical vertical_grid_size");
    EXPECT_EQ(state().Input_Error, -1);
    // A missing layer file is reported and its layers written as zeros.
    errors.clear();
    EXPECT_EQ(written([](TextOut& o) { Dicke_Layer(o); }), "0. 0. \r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 21), "53 Tervan Dicke_Layer");
}

} // namespace
