#include "writer/well_sections.h"

#include "core/arrays/dataset_file.h"
#include "writer/keyword_file.h"
#include "writer_fixture.h"

#include <limits>
#include <tuple>

using namespace qx;
using namespace qx::core;
using namespace qx::writer;

namespace {

struct Well {
    int column, row, layer;
    float rate, temperature = 0;
};

struct WellSections : test::WriterFixture {
    template <class F> std::string written(F f) {
        TextOut o{std::filesystem::path(), TextOut::Mode::Output};
        f(o);
        return o.bytes();
    }
    // Stores the wells of one period in datasets 11 and 299 (every other cell 0).
    void wells(int period, const std::vector<Well>& list) {
        auto& h = state().Model_Header;
        h.NPER = std::max<std::int16_t>(h.NPER, static_cast<std::int16_t>(period));
        Data_Status(4, 3) = 2;
        for (std::int16_t k = 1; k <= h.NLAY; ++k) {
            VbArray<float, 3> rate({0, h.NCOL}, {0, h.NROW}, {1, 1}), temperature = rate;
            for (const Well& w : list)
                if (w.layer == k) {
                    rate(w.column, w.row, 1) = w.rate;
                    temperature(w.column, w.row, 1) = w.temperature;
                }
            std::int16_t ok = 0;
            Copy_Array_Data(11, 1, static_cast<std::int16_t>(period), k, rate, ok, 0);
            Copy_Array_Data(299, 1, static_cast<std::int16_t>(period), k, temperature, ok, 0);
        }
    }
    static std::string zeros(int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "0 ";
        return s;
    }
    std::vector<std::tuple<int, int, int>> union_list() {
        std::vector<std::tuple<int, int, int>> u;
        for (int m = 1; m <= state().NWELAR(0); ++m) {
            const auto& w = state().Well_Data(0, m);
            u.emplace_back(w.I, w.J, w.K);
        }
        return u;
    }
};

TEST_F(WellSections, CellNumbersOfOneWell) {
    grid(2, 1, 1);
    wells(1, {{2, 1, 1, 0.002f}});
    Get_Well_Data();
    EXPECT_EQ(written([](TextOut& o) { IWL_WELLAR(o); }),
              "1*0 1 \r\n# WELLAR\r\n0.002 9999*0. \r\n"); // runs cross from period to period
    wells(1, {{1, 1, 1, -0.01f}});
    Get_Well_Data();
    EXPECT_EQ(written([](TextOut& o) { IWL_WELLAR(o); }), "1 1*0\r\n# WELLAR\r\n-0.01 9999*0. \r\n");
    EXPECT_TRUE(errors.empty());
}

TEST_F(WellSections, ANonFiniteRateIsReportedOnceAndWrittenAsZero) {
    grid(3, 1, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    wells(1, {{2, 1, 1, nan}, {3, 1, 1, std::numeric_limits<float>::infinity()}});
    Get_Well_Data();
    EXPECT_EQ(written([](TextOut& o) { IWL_WELLAR(o); }), "1*0 1 2 \r\n# WELLAR\r\n10000*0. \r\n");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "6 Tervan Print_Well_Arrays The well array of Print_Well_Arrays holds a value that is "
              "no finite number at well 1, period 1; it is written as 0.");
    EXPECT_EQ(state().Input_Error, -1);
}

TEST_F(WellSections, WellOrderAndAWellMissingInAMiddlePeriod) {
    grid(3, 3, 2);
    // Period 1: two wells of layer 1 and one of layer 2; period 2: none; period 3: the well of row 2
    // again and a new one.
    wells(1, {{2, 3, 1, 1.5f, 40}, {1, 2, 1, 2.5f, 30}, {3, 1, 2, -1.0f, 0}});
    wells(2, {});
    wells(3, {{1, 2, 1, 3.5f, 35}, {3, 3, 1, 4.5f, 45}});
    Get_Well_Data();
    // Bottom layer first (K = 1), within a layer the last row first (J = 1), then by column.
    const std::vector<std::tuple<int, int, int>> want = {{3, 3, 1}, {2, 1, 2}, {3, 1, 2}, {1, 2, 2}};
    EXPECT_EQ(union_list(), want);
    EXPECT_EQ(written([](TextOut& o) { Set_NWELAR(o); }), "3 0 2 " + zeros(97) + "\r\n");
    EXPECT_EQ(Data_Status(4, 3), 2);
    // IWL in the simulator's order (K, J, I ascending).
    // WELLAR: well slots 1 to 100 of period 1, then of period 2 (all 0), then of period 3.
    EXPECT_EQ(written([](TextOut& o) { IWL_WELLAR(o); }),
              "8*0 1 1*0 2 3 4 5*0\r\n# WELLAR\r\n-1. 1.5 0. 2.5 198*0. 4.5 3.5 9796*0. \r\n");
    // TCON takes the temperatures; a production well has 0.
    EXPECT_EQ(written([](TextOut& o) { TCON(o); }), "0. 40. 0. 30. 198*0. 45. 35. 9796*0. \r\n");
    EXPECT_EQ(state().Work_Array.all().size(), 2u);
}

TEST_F(WellSections, VerticalSectionsListRowsUpward) {
    grid(2, 3, 2);
    Data_Status(2, 5) = 1;
    wells(1, {{1, 1, 2, 1}, {2, 3, 1, 2}, {1, 3, 2, 3}});
    Vertical_Get_Well_Data();
    // J is the layer, K counts the rows from the bottom.
    const std::vector<std::tuple<int, int, int>> want = {{2, 1, 1}, {1, 2, 1}, {1, 2, 3}};
    EXPECT_EQ(union_list(), want);
    EXPECT_EQ(written([](TextOut& o) { Vertical_IWL_WELLAR(o); }),
              "1*0 1 2 7*0 3 1*0\r\n# WELLAR\r\n2. 3. 1. 9997*0. \r\n");
}

TEST_F(WellSections, NoWellCellClearsTheDataset) {
    grid(2, 2, 1);
    wells(1, {{1, 1, 1, 0, 40}}); // a temperature without a rate is no well
    Get_Well_Data();
    EXPECT_EQ(state().NWELAR(0), 0);
    EXPECT_EQ(written([](TextOut& o) { Set_NWELAR(o); }), zeros(100) + "\r\n");
    EXPECT_EQ(Data_Status(4, 3), 0);
}

TEST_F(WellSections, MoreWellsThanTheTablesHoldKeepTheFirst) {
    grid(11, 10, 1);
    std::vector<Well> many;
    for (int j = 1; j <= 10; ++j)
        for (int i = 1; i <= 11; ++i)
            many.push_back({i, j, 1, 1});
    wells(1, many);
    Get_Well_Data();
    EXPECT_EQ(state().NWELAR(1), 100);
    EXPECT_EQ(state().NWELAR(0), 100);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"More than 100 wells in stress period 1."});
    EXPECT_EQ(state().Input_Error, -1);
    // The union list over periods is bounded as well.
    state().Input_Error = 0;
    wells(1, std::vector<Well>(many.begin(), many.begin() + 60));
    wells(2, std::vector<Well>(many.begin() + 50, many.end()));
    Get_Well_Data();
    EXPECT_EQ(state().NWELAR(2), 60);
    EXPECT_EQ(state().NWELAR(0), 100);
    EXPECT_EQ(ui.messages().back(), "More than 100 wells in stress period 2.");
    EXPECT_EQ(state().Input_Error, -1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(WellSections, InjectedConcentrationsFromTheSourceTable) {
    grid(2, 1, 1);
    wells(1, {{1, 1, 1, 1}, {2, 1, 1, 2}});
    Get_Well_Data();
    auto& s = state();
    s.SCON_Count = 2;
    // Two substances; rows of five leading values and two concentrations.
    std::vector<float> values(250 + 2 * 7, 0.0f);
    values[0] = 11;
    values[1] = 12;
    const float rows[] = {1, 1, 1, 1, 1, 0.5f, 0.25f, 2, 2, 1, 1, 2, 0.5f, 0.75f};
    std::copy(std::begin(rows), std::end(rows), values.begin() + 250);
    test::write_bytes(file(".sco"),
                      std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
    EXPECT_EQ(written([](TextOut& o) { SCON(o); }), "0.5 0.25 98*0. 0.5 0.75 9898*0. \r\n");
    EXPECT_TRUE(ui.messages().empty());
    // A table saved for another number of substances: the warning and zeros.
    s.SCON_Count = 3;
    EXPECT_EQ(written([](TextOut& o) { SCON(o); }), "10000*0.\r\n");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{
                                 "The total number of species do not coincide with the reinjected species "
                                 "concentrations\n\rAll reinjected concentrations will be set to zero in the "
                                 "input file!"});
    // The Debye-Hückel models 1 and 3 both read ".dhs".
    s.SCON_Count = 2;
    Data_Status(10, 13) = 3;
    EXPECT_EQ(written([](TextOut& o) { SCON(o); }), "10000*0.\r\n");
    test::write_bytes(file(".dhs"), test::read_bytes(file(".sco")));
    for (int model : {1, 3}) {
        Data_Status(10, 13) = static_cast<std::int16_t>(model);
        EXPECT_EQ(written([](TextOut& o) { SCON(o); }), "0.5 0.25 98*0. 0.5 0.75 9898*0. \r\n");
    }
    EXPECT_EQ(ui.messages().size(), 2u);
    // Rows saved for other wells: the concentrations are not handed to the wrong wells.
    Data_Status(10, 13) = 0;
    values[250 + 7 + 1] = 1; // the second row's column i
    test::write_bytes(file(".sco"),
                      std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
    EXPECT_EQ(written([](TextOut& o) { SCON(o); }), "10000*0.\r\n");
    EXPECT_EQ(ui.messages().back(), "The wells have changed since the injected concentrations were saved.\n\r"
                                    "All reinjected concentrations will be set to zero in the input file!");
    EXPECT_TRUE(errors.empty());
}

// The sections in the whole file: a flow and heat model with a well, recharge and a monitoring point.
TEST_F(WellSections, TheKeywordFileOfAModelWithAWellRechargeAndAMonitoringPoint) {
    complete_flow_model(); // 3 x 2 x 2
    Data_Status(10, 6) = 1;
    Data_Status(3, 15) = 2;
    dataset(".qre", {1e-9f, 1e-9f, 1e-9f, 1e-9f, 1e-9f, 1e-9f, 0, 0, 0, 0, 0, 0});
    wells(1, {{3, 1, 2, 0.001f, 25}});
    auto& bore = state().Observation_Bores(1);
    bore.active = -1;
    bore.x = 250;
    bore.y = -75;
    bore.layer = 2;
    Set_Stand_In_Reports(false);
    auto section = [](const std::string& nml, const std::string& key) {
        const std::size_t at = nml.find("# " + key + "\r\n");
        if (at == std::string::npos) return std::string("missing");
        const std::size_t start = at + key.size() + 4;
        return nml.substr(start, nml.find("\r\n", start) - start);
    };
    CreateTervanNml();
    std::string nml = test::read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "IQRE"), "RECH");
    EXPECT_EQ(section(nml, "QRE"), "6*1.E-09 6*0. ");
    EXPECT_EQ(section(nml, "NWELAR"), "1 " + zeros(99));
    EXPECT_EQ(section(nml, "IWL"), "5*0 1 6*0"); // J = 2 (row 1), K = 1 (layer 2)
    EXPECT_EQ(section(nml, "WELLAR"), "0.001 9999*0. ");
    EXPECT_EQ(section(nml, "TCON"), "25. 9999*0. ");
    EXPECT_EQ(section(nml, "PMONIX"), "3 " + zeros(99));
    EXPECT_EQ(section(nml, "PMONIY"), "1 " + zeros(99));
    EXPECT_EQ(section(nml, "PMONIZ"), "1 " + zeros(99));
    EXPECT_EQ(state().Input_Error, 0);
    EXPECT_TRUE(errors.empty());

    // The vertical-section writer of the same model: rows and layers exchanged.
    Data_Status(2, 5) = 1;
    VerticalTervanNml();
    nml = test::read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "IWL"), "11*0 1 "); // J = 2 (layer 2), K = 2 (row 1): the last cell
    EXPECT_EQ(section(nml, "QRE"), "3*1.E-09 3*0. 3*1.E-09 3*0. ");
    EXPECT_EQ(section(nml, "PMONIY"), "2 " + zeros(99));
    EXPECT_EQ(section(nml, "PMONIZ"), "1 " + zeros(99));

    // A well dataset without any well: the counts clear it and the later sections take defaults.
    Data_Status(2, 5) = 0;
    wells(1, {});
    CreateTervanNml();
    nml = test::read_bytes(file(".nml"));
    EXPECT_EQ(section(nml, "NWELAR"), zeros(100));
    EXPECT_EQ(Data_Status(4, 3), 0);
    EXPECT_EQ(section(nml, "TCON"), "10000*0.0");
    EXPECT_EQ(section(nml, "IWL"), "12*0");
    EXPECT_EQ(section(nml, "WELLAR"), "10000*0.");
}

} // namespace
