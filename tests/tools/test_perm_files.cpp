// The estimator's files ".pes" and ".prz", and the values it takes from ".mco".
#include "common/typed_number_texts.h"
#include "tools/perm_files.h"
#include "tools/perm_formulas.h"
#include "tools_fixture.h"

using namespace qx;
using namespace qx::tools;
using namespace qx::test;

namespace {

// Porosity goes in as text, not as a number, so the tests also cover cells holding texts. Columns
// without a default, such as bound water, stay empty.
Perm_Table example() {
    Perm_Table t;
    Default_Values(t);
    for (int r = 0; r < t.row_count(); ++r)
        t.at(Col_Porosity, r) = std::string("0.25");
    return t;
}

} // namespace

TEST_F(ToolsFixture, ZoneLinesCarryFieldOneWithItsExponentAndTheMarkInPrintForm) {
    Perm_Table t = example();
    // The sixteen fields from porosity on, without the closing mark; a cell with no value still
    // gets its comma, so a field's position tells its column.
    const std::string rest = "0.25, , 65, 0, 0, 2400, 2.36, 2, 10, 31, 7463, 191, , , , ";
    // An empty estimate leaves nothing before the first comma. The mark has a sign place in front
    // and a blank behind: 0 gives " 0 ", -1 gives "-1 ".
    EXPECT_EQ(Zone_Line(t, 0), ", " + rest + " 0 \r\n");
    t.at(Col_Estimate, 0) = 0.5;
    t.at(Col_Distribution, 0) = -1.0;
    // The estimate must show an exponent, so 0.5 gets "E+00" appended. Zero stays a bare "0", and
    // 1.2E-13 already has an exponent and gets no second one.
    EXPECT_EQ(Zone_Line(t, 0), "0.5E+00, " + rest + "-1 \r\n");
    t.at(Col_Estimate, 0) = 0.0;
    EXPECT_EQ(Zone_Line(t, 0).substr(0, 3), "0, ");
    t.at(Col_Estimate, 0) = 1.2E-13;
    EXPECT_EQ(Zone_Line(t, 0).substr(0, 9), "1.2E-13, ");
}

TEST_F(ToolsFixture, PesRoundTripsEveryRowAndLeavesColumnsZeroToTwo) {
    Perm_Table t = example();
    t.at(Col_Estimate, 4) = 5E-15;
    t.at(Col_Grain_Radius, 14) = 12.5;
    t.at(Col_Distribution, 14) = -1.0;
    Save_Data(t, path("Demo.pes"));
    const std::string b = bytes("Demo.pes");
    // One line break per zone, and the check after it shows that nothing follows the mark of the
    // last row.
    EXPECT_EQ(std::count(b.begin(), b.end(), '\n'), 15);
    EXPECT_EQ(b.substr(b.size() - 5), "-1 \r\n");

    Perm_Table back;
    // This value stands in a column the file does not carry, so it shows whether loading touches
    // columns before the estimate.
    back.at(Col_Current_Porosity, 0) = std::string("0.3");
    Load_Data_from_File(back, path("Demo.pes"));
    EXPECT_EQ(back.text(Col_Current_Porosity, 0), "0.3");
    EXPECT_TRUE(cell_empty(back.at(Col_Zone, 0)));
    for (int r = 0; r < 15; ++r)
        for (int c = Col_Estimate; c < Perm_Columns; ++c)
            EXPECT_EQ(back.text(c, r), t.text(c, r)) << r << "," << c;
    EXPECT_EQ(back.value(Col_Estimate, 4), 5E-15);
    // Porosity was saved from a text cell but returns as a double: the file does not record which
    // kind a cell was, and a readable number becomes a number.
    EXPECT_TRUE(std::holds_alternative<double>(back.at(Col_Porosity, 0)));
}

TEST_F(ToolsFixture, ReadersTakeFieldsInOrderAndKeepTexts) {
    // Line breaks do not matter, an empty field is an empty cell, a text stays a text.
    std::string fields = "0.5E+00, abc\r\n, 65";
    // Four fields stand before these twelve and the mark follows, which makes seventeen: one for
    // each column from the estimate (3) to the distribution (19).
    for (int i = 4; i < 16; ++i)
        fields += ", " + std::to_string(i);
    fields += ",  -1 \r\nextra, fields";
    write_bytes(model / "z.prz", fields);
    Perm_Table t = example();
    Load_Zone_Data(t, path("z.prz"), 14);
    EXPECT_EQ(t.value(Col_Estimate, 14), 0.5);
    EXPECT_EQ(t.text(Col_Porosity, 14), "abc");
    EXPECT_TRUE(cell_empty(t.at(Col_Bound_Water, 14)));
    EXPECT_EQ(t.value(Col_Tortuosity, 14), 65);
    EXPECT_EQ(t.value(Col_Distribution, 14), -1);
    EXPECT_EQ(t.text(Col_Porosity, 13), "0.25");

    // Too few fields: error 62, the cells read before keep their new values.
    write_bytes(model / "short.prz", "1E-14, 0.4, 0.1");
    // Three fields fill estimate, porosity and bound water; the fourth, tortuosity, is missing, so
    // its old 65 survives the error.
    EXPECT_EQ(error_of([&] { Load_Zone_Data(t, path("short.prz"), 0); }), 62);
    EXPECT_EQ(t.value(Col_Estimate, 0), 1E-14);
    EXPECT_EQ(t.text(Col_Tortuosity, 0), "65");
    EXPECT_EQ(error_of([&] { Load_Data_from_File(t, path("none.pes")); }), 53);
}

TEST_F(ToolsFixture, AZoneFileCarriesOneRow) {
    Perm_Table t = example();
    t.at(Col_Distribution, 2) = -1.0;
    Save_Zone_File(t, 2, path("rock.prz"));
    EXPECT_EQ(bytes("rock.prz"), Zone_Line(t, 2));
}

TEST_F(ToolsFixture, McoValuesGoIntoColumnsOneTwoAndFour) {
    write_bytes(model / "Demo.mco", crlf(mco_lines("0.25", "1E-12")));
    Perm_Table t;
    Load_Mco_Values(t, path("Demo.mco"));
    EXPECT_EQ(t.text(Col_Current_Porosity, 14), "0.25");
    EXPECT_EQ(t.text(Col_Porosity, 0), "0.25");
    EXPECT_EQ(t.text(Col_Current_Permeability, 14), "1E-12");
    // The porosity line is there but no permeability line follows, so the load ends in error 62
    // after porosity has been stored.
    write_bytes(model / "Short.mco", crlf({"Flow", "Por       0.3"}));
    EXPECT_EQ(error_of([&] { Load_Mco_Values(t, path("Short.mco")); }), 62);
    EXPECT_EQ(t.text(Col_Porosity, 0), "0.3");
}

TEST(PermTable, NotANumberRefusalNamesTheColumnAndZone) {
    Perm_Table t;
    Default_Values(t);
    // An empty text means the row has no refusal; empty cells, which the defaults leave, do not
    // count as wrong numbers.
    EXPECT_EQ(Not_A_Number_Message(t, 0), "");
    t.at(Col_Bound_Water, 4) = std::string(" 1e-3 ");
    EXPECT_EQ(Not_A_Number_Message(t, 4), "");
    // Row 4 is reported as zone 5, because rows count from 0 and zones from 1.
    t.at(Col_Bound_Water, 4) = std::string("1,5");
    EXPECT_EQ(Not_A_Number_Message(t, 4),
              test::refusal_of("Capillary water [-] in zone 5", "1,5", test::kNotANumber));
    // Bound water still holds "1,5", yet the estimate is named: one message covers the row, and
    // the column further left comes first.
    t.at(Col_Estimate, 4) = std::string("x");
    EXPECT_EQ(Not_A_Number_Message(t, 4),
              test::refusal_of("Estimated permeability [m²] in zone 5", "x", test::kNotANumber));
    // The text is well formed but lies beyond the largest double, about 1.8E308, so it gets a
    // reason of its own.
    t.at(Col_Estimate, 4) = std::string("1e400");
    EXPECT_EQ(Not_A_Number_Message(t, 4),
              test::refusal_of("Estimated permeability [m²] in zone 5", "1e400", test::kTooLargeForDouble));
}
