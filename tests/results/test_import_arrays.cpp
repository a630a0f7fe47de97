// The import's array keys, zones and wells: datasets and marks, sign flags, face fluxes, the zone
// map and the zone block chosen for a file without one, the property-zone file and the wells.

#include "core/formats/mco_file.h"
#include "import_fixture.h"
#include "results/get_key.h"
#include "results/import_zones.h"

namespace qx::test {
namespace {

using core::Data_Status;

struct ImportArrays : ImportFixture {
    // The ".mco" line n.
    std::string mco_line(int n) { return core::Read_Mco_File(core::Companion_File(".mco")).line(n); }
    // The field of zone z on ".mco" line n, by its columns.
    std::string mco_field(int n, int z) {
        return core::Mco_Field(core::Read_Mco_File(core::Companion_File(".mco")), n, z);
    }
    static std::string zoned_model(const std::string& key, const std::string& bases) {
        return grid_keys(2, 2, 2) + "# KEY\r\n" + key + "\r\n" + bases + widths_keys(2, 2, 2) +
               "# GEOLOGY\r\n1 2 2 3\r\n3 3 1 1\r\n";
    }
};

TEST_F(ImportArrays, ZoneMapPorosityAndPermeabilityWithTheirQuestions) {
    const std::string text = zoned_model("FI---", "# BASET\r\nWSD\r\n") +
                             "# POR\r\n0.1 -0.2 0.3 0.4\r\n0.5 0.6 0.7 0.8\r\n"
                             "# PERM\r\n1E-12 2E-12 3E-12 4E-12\r\n4*5E-12\r\n"
                             "# RHOCM\r\n2400000 0 0 0\r\n4*1\r\n# PHI\r\n1 2 3 4 5 6 7 8\r\n";
    ui.answer(MsgAnswer::Yes).answer(MsgAnswer::No);
    ASSERT_TRUE(import(source_text(text)));
    auto& st = results::Import();
    // Zone map: the source's K = 1 is the bottom layer, J = 1 the last row.
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_EQ(st.Import_Zone_Count, 3);
    EXPECT_FLOAT_EQ(cell(1403, 1, 2, 2), 1);
    EXPECT_FLOAT_EQ(cell(1403, 2, 1, 2), 3);
    EXPECT_FLOAT_EQ(cell(1403, 1, 2, 1), 3);
    EXPECT_EQ(st.Zone_Table(3).Column, 2);
    EXPECT_EQ(st.Zone_Table(3).Row, 2);
    EXPECT_EQ(st.Zone_Table(3).Layer, 1);
    EXPECT_EQ(property_zones_shown, 0);
    // The questions, without a beep.
    const auto asked = ui.of_kind("message");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Import Porosity Data");
    EXPECT_EQ(asked[0].text,
              "Do you want Porosity to be read as individual data?\n\r(otherwise it will be be "
              "defined via Property Zones)\n\r\rPress 'Yes' for individual or 'No' for Property "
              "Zones.");
    EXPECT_EQ(asked[1].title, "Import Permeability Data");
    EXPECT_TRUE(ui.of_kind("beep").empty());
    // Yes: porosity per cell as absolute values; the heat base flags from its signs with "WSD".
    EXPECT_FLOAT_EQ(cell(6, 2, 2, 2), 0.2f);
    EXPECT_EQ(Data_Status(3, 3), 2);
    EXPECT_FLOAT_EQ(cell(1405, 2, 2, 2), -1);
    EXPECT_FLOAT_EQ(cell(1405, 1, 2, 2), 2);
    EXPECT_FLOAT_EQ(cell(1405, 1, 2, 1), 1);
    EXPECT_EQ(Data_Status(3, 8), 2);
    // No: permeability per zone into the "Perm" row, fields 20 columns wide.
    EXPECT_FALSE(dataset_exists(1401));
    EXPECT_EQ(Data_Status(3, 2), 0);
    EXPECT_EQ(Data_Status(2, 1), 2);
    const std::string perm = mco_line(3);
    EXPECT_EQ(perm.substr(0, 4), "Perm");
    EXPECT_EQ(perm.substr(10, 5), "1E-12");
    EXPECT_EQ(perm.substr(30, 5), "2E-12");
    EXPECT_EQ(perm.substr(50, 5), "4E-12");
    EXPECT_EQ(perm.substr(70, 3), "0.0");
    EXPECT_EQ(perm.substr(290), "0.0");
    // The flow base without "FLO": only -1 and 1.
    EXPECT_FLOAT_EQ(cell(5, 1, 2, 2), 1);
    EXPECT_EQ(Data_Status(2, 8), 2);
    // Capacity in mega-units; a zone value 0 is "0".
    EXPECT_EQ(mco_field(10, 1), "2.4");
    EXPECT_EQ(mco_field(10, 2), "0");
    EXPECT_EQ(mco_field(10, 4), "0");
    EXPECT_EQ(core::Read_Mco_File(core::Companion_File(".mco")).lines_read, 35);
    // The initial potential with flow simulated.
    EXPECT_FLOAT_EQ(cell(10, 1, 2, 2), 1);
    EXPECT_EQ(Data_Status(3, 9), 2);
}

TEST_F(ImportArrays, GeologyAboveFifteenZonesAndZonesOfZeroOrBelow) {
    const std::string text = zoned_model("-I---", "") + "# POR\r\n8*0.1\r\n";
    std::string t = text;
    t.replace(t.find("1 2 2 3\r\n3 3 1 1"), 16, "0 -1 2 2\r\n2 16 1 17");
    ASSERT_TRUE(import(source_text(t)));
    const auto messages = ui.of_kind("message");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "Building Property Zones not possible -> More than 15 potential Property Zones.");
    EXPECT_EQ(messages[0].title, "Built Property Zones from Model Import");
    EXPECT_EQ(ui.of_kind("beep").size(), 1u);
    EXPECT_EQ(Data_Status(3, 12), 0);
    EXPECT_TRUE(dataset_exists(1403)); // the zone map stays written
    auto& st = results::Import();
    EXPECT_EQ(st.Import_Zone_Count, 1); // zone 2 only: 0 and -1 have no entry
    EXPECT_EQ(st.Zone_Table(2).Column, 1);
    EXPECT_EQ(st.Zone_Table(2).Row, 2);
    EXPECT_EQ(st.Zone_Table(1).Column, 0);
    // Without the zone map, porosity is taken per cell without a question.
    EXPECT_FLOAT_EQ(cell(6, 1, 1, 1), 0.1f);
}

TEST_F(ImportArrays, AFileWithoutZoneMapZonesTheChosenBlockWhereverItStands) {
    property_zones = [] { results::Import().Zone_Block_Key = "# POR"; };
    const std::string text = grid_keys(2, 2, 1) +
                             "# KEY\r\nF----\r\n# DELX\r\n1. 1.\r\n# DELY\r\n1. 1.\r\n"
                             "# POR\r\n0.2 0.3 0.2 -0.3\r\n# DELZ\r\n5.\r\n# PERM\r\n1 2 3 4\r\n";
    ui.answer(MsgAnswer::Yes);
    ASSERT_TRUE(import(source_text(text)));
    EXPECT_EQ(property_zones_shown, 1);
    auto& st = results::Import();
    EXPECT_EQ(st.Import_Zone_Count, 2); // 0.2 and |−0.3| = 0.3
    EXPECT_EQ(st.Zone_Table(2).Column, 2);
    EXPECT_FLOAT_EQ(cell(1403, 1, 2, 1), 1);
    EXPECT_FLOAT_EQ(cell(1403, 2, 1, 1), 2);
    EXPECT_EQ(Data_Status(3, 12), 2);
    // "# POR" before "# DELZ" met an empty model: taken per cell; "# PERM" then asked.
    EXPECT_FLOAT_EQ(cell(6, 2, 1, 1), 0.3f);
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Import Permeability Data");
    EXPECT_FLOAT_EQ(cell(1401, 1, 2, 1), 1);
}

TEST_F(ImportArrays, SixteenDistinctValuesBuildNoZones) {
    property_zones = [] { results::Import().Zone_Block_Key = "# PERM"; };
    std::string values;
    for (int v = 1; v <= 16; ++v)
        values += std::to_string(v) + " ";
    const std::string text = grid_keys(4, 4, 1) + widths_keys(4, 4, 1) + "# PERM\r\n" + values + "\r\n";
    ASSERT_TRUE(import(source_text(text)));
    EXPECT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_FALSE(dataset_exists(1403));
    EXPECT_EQ(Data_Status(3, 12), 0);
}

TEST_F(ImportArrays, VerticalSectionsAndTheFlowBase) {
    orientation = vertical;
    // I0 = 2, J0 = 3 cross-sections, K0 = 2 rows.
    const std::string text = grid_keys(2, 3, 2) + "# KEY\r\nF----\r\n# BASEF\r\nFLO\r\n" +
                             widths_keys(2, 3, 2) + "# PERM\r\n1 -2 3 4 5 6\r\n7 8 9 10 11 12\r\n";
    ASSERT_TRUE(import(source_text(text)));
    // Cross-section J, row NROW - K + 1.
    EXPECT_FLOAT_EQ(cell(1401, 2, 2, 1), 2);
    EXPECT_FLOAT_EQ(cell(1401, 1, 1, 3), 11);
    // Every bottom-row cell holds 2, the others their sign flag.
    EXPECT_FLOAT_EQ(cell(5, 2, 2, 1), 2);
    EXPECT_FLOAT_EQ(cell(5, 1, 2, 3), 2);
    EXPECT_FLOAT_EQ(cell(5, 1, 1, 2), 1);
}

TEST_F(ImportArrays, FaceFluxesAndTheBasalHeatFlow) {
    results::New_Import();
    auto& st = results::Import();
    auto& h = core::state().Model_Header;
    h.NCOL = st.Import_I0 = 4;
    h.NROW = st.Import_J0 = 2;
    h.NLAY = st.Import_K0 = 1;
    auto run = [&](const std::string& key, const std::string& values) {
        TextStream in = TextStream::from_bytes(values, "values");
        std::string k = key;
        results::GetKey(st, k, in);
    };
    run("# QRELR", "1 2 3 4\r\n");
    EXPECT_FLOAT_EQ(cell(1433, 1, 2, 1), 1);
    EXPECT_FLOAT_EQ(cell(1433, 4, 2, 1), 2);
    EXPECT_FLOAT_EQ(cell(1433, 1, 1, 1), 3);
    EXPECT_FLOAT_EQ(cell(1433, 2, 1, 1), 0);
    EXPECT_EQ(Data_Status(5, 15), 2);
    run("# QRE", "16*0\r\n");
    EXPECT_FLOAT_EQ(cell(1407, 1, 1, 1), 0);
    EXPECT_EQ(Data_Status(3, 15), 0);
    run("# QREVH", "1 2 3 4 5 6 7 8\r\n");
    EXPECT_FLOAT_EQ(cell(1432, 3, 2, 1), 3); // face J = 1 in the last row
    EXPECT_FLOAT_EQ(cell(1432, 3, 1, 1), 7); // face J = J0 in the first
    EXPECT_EQ(Data_Status(4, 15), 2);
    run("# QBASAL", "0.0\r\n");
    EXPECT_EQ(core::state().Typ_Extra_Value, "0.0");
    EXPECT_FALSE(dataset_exists(1437));
    EXPECT_EQ(Data_Status(11, 10), 0);
    run("# QBASAL", " 0.06\r\n");
    EXPECT_FLOAT_EQ(cell(1437, 3, 2, 1), 0.06f);
    EXPECT_EQ(Data_Status(11, 10), 2);
}

TEST_F(ImportArrays, EditMcoPlacesEveryZoneInItsColumns) {
    results::New_Import();
    auto& st = results::Import();
    st.Zone_Table(1).Value = 0.25f;
    st.Zone_Table(2).Value = 1.2345678E-12f;
    st.Zone_Table(3).Value = -123456.7f;
    const std::string before = text_of(".mco");
    results::Edit_MCO(st, "# PHI");
    EXPECT_EQ(text_of(".mco"), before);
    results::Edit_MCO(st, "# POR");
    const std::string por = mco_line(2);
    EXPECT_EQ(por.substr(0, 3), "Por");
    EXPECT_EQ(mco_field(2, 1), "0.25");
    // Texts longer than the field keep fewer digits: the later zones stay in their columns.
    EXPECT_EQ(mco_field(2, 2), "1.2346E-12");
    EXPECT_EQ(mco_field(2, 3), "-123456.7");
    EXPECT_EQ(mco_field(2, 4), "0.0");
    EXPECT_EQ(por.size(), 153u);
    results::Edit_MCO(st, "# PERM");
    EXPECT_EQ(mco_field(3, 2), "1.234568E-12"); // the 20-column field holds it whole
}

TEST_F(ImportArrays, GsValuesVisitsTheZonesMetOnly) {
    results::New_Import();
    auto& st = results::Import();
    results::NLO_Array.redim({1, 2}, {1, 1}, {1, 1});
    results::NLO_Array(1, 1, 1) = -0.4f;
    results::NLO_Array(2, 1, 1) = 0.7f;
    st.Zone_Table(1) = {1, 1, 1, 1};
    st.Zone_Table(3) = {2, 1, 1, 3}; // zone 2 was not met
    results::GS_Values(st);
    EXPECT_FLOAT_EQ(st.Zone_Table(1).Value, 0.4f);
    EXPECT_FLOAT_EQ(st.Zone_Table(2).Value, 0);
    EXPECT_FLOAT_EQ(st.Zone_Table(3).Value, 0.7f);
    results::Edit_MCO(st, "# ANISOI");
    EXPECT_EQ(mco_field(5, 2), "0.0");
    EXPECT_EQ(mco_field(5, 3), "0.7");
}

TEST_F(ImportArrays, WellsByPeriodInOneCellAndAfterAGap) {
    results::New_Import();
    auto& st = results::Import();
    auto& h = core::state().Model_Header;
    h.NCOL = st.Import_I0 = 2;
    h.NROW = st.Import_J0 = 2;
    h.NLAY = st.Import_K0 = 1;
    st.Import_NPER = 2;
    auto well = [&](int w, std::int16_t i, std::int16_t j, float rate) {
        st.Import_Wells(0, w).Column = i;
        st.Import_Wells(0, w).Row = j;
        st.Import_Wells(0, w).Layer = 1;
        st.Import_Wells(1, w).Rate = rate;
        st.Import_Wells(2, w).Rate = rate * 10;
        st.Import_Wells(2, w).Temperature = 40;
    };
    well(1, 1, 1, 5);
    well(2, 1, 1, 6); // the same cell: the later well wins
    well(4, 2, 2, 9); // after the gap at well 3: not written
    results::Save_Wells(st);
    EXPECT_FLOAT_EQ(cell(11, 1, 2, 1, 1), 6);
    EXPECT_FLOAT_EQ(cell(11, 1, 2, 1, 2), 60);
    EXPECT_FLOAT_EQ(cell(11, 2, 1, 1, 1), 0);
    EXPECT_FLOAT_EQ(cell(299, 1, 2, 1, 2), 40);
    EXPECT_EQ(Data_Status(4, 3), 2);
}

TEST_F(ImportArrays, ResultToInputReadsTheOpenModelsGrid) {
    auto& h = core::state().Model_Header;
    h.NCOL = 3;
    h.NROW = 4;
    h.NLAY = 2;
    Data_Status(2, 5) = 1;
    std::string values;
    for (int v = 1; v <= 24; ++v)
        values += "-" + std::to_string(v) + " ";
    TextStream in = TextStream::from_bytes(values + "\r\n# NEXT\r\n", "result");
    results::Results_NLO_to_Input_QX(in, 6);
    EXPECT_EQ(in.line_input(), "");
    EXPECT_EQ(in.line_input(), "# NEXT");
    // Cross-section J = 2, row NROW - K + 1 with K = 4: value (1, 2, 4) = 3 * 2 * 3 + 3 + 1.
    EXPECT_FLOAT_EQ(cell(6, 1, 1, 2), 22);
    EXPECT_TRUE(ui.of_kind("error").empty());
}

} // namespace
} // namespace qx::test
