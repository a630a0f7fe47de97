// The estimate's input checks and the transfer of estimates into ".mco".
#include "core/formats/mco_file.h"
#include "tools/perm_estimate.h"
#include "tools/perm_formulas.h"
#include "tools_fixture.h"

using namespace qx;
using namespace qx::tools;
using namespace qx::test;

namespace {

// Gives a table of defaults with the same porosity in each zone, which leaves a test to set only
// the cells it is about.
Perm_Table zones(double porosity) {
    Perm_Table t;
    Default_Values(t);
    for (int r = 0; r < t.row_count(); ++r)
        t.at(Col_Porosity, r) = porosity;
    return t;
}

} // namespace

// Checks row 0 of a default table for one option at a time and compares the complete list of
// messages. An option may report several inputs at once, as option 5 does for porosity, R25 and
// R50.
TEST(PermChecks, EachOptionDemandsItsInputs) {
    struct Case {
        int option;
        std::vector<std::pair<int, Cell>> cells;
        std::vector<std::string> messages;
    };
    // For option 1 the ratio is (porosity - bound water) / porosity. 0.8 with 0.1 gives 0.875,
    // above 0.75, and needs exponent 2 and coefficient C. 0.5 with 0.125 gives exactly 0.75, which
    // still belongs to the tortuosity side. Both numbers are exact in binary, so the limit itself
    // is tested without rounding.
    const std::vector<Case> cases = {
        {3, {{Col_Porosity, Cell{}}}, {"Please insert porosity for zone 1."}},
        {1,
         {{Col_Porosity, 0.2}, {Col_Bound_Water, 0.3}},
         {"Capillary bound water greater than porosity in zone 1."}},
        {1, {{Col_Porosity, 0.2}}, {"Please insert capillary bound water for zone 1."}},
        // By the formula's ratio: 0.8 with 0.1 bound water (0.875) asks for exponent 2 and C ...
        {1,
         {{Col_Porosity, 0.8}, {Col_Bound_Water, 0.1}, {Col_Exponent_2, 0.0}, {Col_Coeff_C, Cell{}}},
         {"Please insert fractal exponent 2 for zone 1.", "Please insert coefficient C for zone 1."}},
        // ... 0.75 exactly, and 0.8 with 0.5 bound water (0.375) ask for the tortuosity.
        {1,
         {{Col_Porosity, 0.5}, {Col_Bound_Water, 0.125}, {Col_Tortuosity, 0.0}},
         {"Please insert tortuosity for zone 1."}},
        {1,
         {{Col_Porosity, 0.8}, {Col_Bound_Water, 0.5}, {Col_Tortuosity, 0.0}},
         {"Please insert tortuosity for zone 1."}},
        {2,
         {{Col_Porosity, 0.2}, {Col_Tortuosity, 0.0}, {Col_Surface, std::string("")}},
         {"Please insert tortuosity for zone 1.", "Please insert inner surface for zone 1."}},
        {2,
         {{Col_Porosity, 0.2}, {Col_Fractal_Dimension, 3.0}},
         {"Please insert a fractal dimension other than 3 for zone 1."}},
        {5,
         {{Col_Porosity, Cell{}}},
         {"Please insert porosity for zone 1.", "Please insert value R25 for zone 1.",
          "Please insert value R50 for zone 1."}},
        {6, {{Col_Porosity, 0.2}, {Col_Distribution, std::string("-1")}}, {}},
        {6,
         {{Col_Porosity, 0.2}, {Col_Distribution, 1.0}},
         {"Please define particle size distribution for zone 1."}},
        {7, {{Col_Porosity, 0.2}, {Col_Coeff_A, 0.0}}, {"Please insert coefficient A for zone 1."}},
        {4, {{Col_Porosity, 0.2}, {Col_Cement, 7.0}}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // A new table for each case, since changed cells of the case before would alter the
        // messages.
        Perm_Table t;
        Default_Values(t);
        for (const auto& [col, v] : cases[i].cells)
            t.at(col, 0) = v;
        EXPECT_EQ(Estimate_Checks(t, cases[i].option, 0), cases[i].messages) << "case " << i;
    }
}

// Covers a successful estimate first, then the ways in which one is refused. The stored 5E-15
// serves as the old value that each refusal has to leave in place.
TEST_F(ToolsFixture, EstimateStoresSquareMetresAndKeepsTheOldValueOnAFailedCheck) {
    Perm_Table t = zones(0.2);
    // Chosen so that coefficient A times porosity is 5000 square nanometres. With 1E-18 square
    // metres each, the stored value is 5E-15.
    t.at(Col_Coeff_A, 0) = 5000.0 / 0.2;
    t.at(Col_Coeff_B, 0) = 0.0;
    t.at(Col_Coeff_C, 0) = 0.0;
    t.at(Col_Coeff_B, 0) = 1E-300; // passes the check, adds nothing
    t.at(Col_Coeff_C, 0) = 1E-300;
    EXPECT_TRUE(Estimate_Zone(t, 7, 0, path("Demo.psd")));
    EXPECT_NEAR(t.value(Col_Estimate, 0), 5E-15, 1e-27);
    // A porosity of zero counts as not entered, so the check stops the estimate before the formula
    // runs.
    t.at(Col_Porosity, 0) = 0.0;
    EXPECT_FALSE(Estimate_Zone(t, 7, 0, path("Demo.psd")));
    EXPECT_NEAR(t.value(Col_Estimate, 0), 5E-15, 1e-27);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Please insert porosity for zone 1."});
    EXPECT_EQ(ui.of_kind("message")[0].title, "Not able to estimate permeability");

    // A formula without a finite result: its message, the old value stays.
    t.at(Col_Porosity, 0) = 0.2;
    t.at(Col_Surface, 0) = -2400.0; // a negative base to a fractional power
    EXPECT_FALSE(Estimate_Zone(t, 2, 0, path("Demo.psd")));
    EXPECT_EQ(ui.messages().back(), "No permeability could be estimated for zone 1.");
    EXPECT_NEAR(t.value(Col_Estimate, 0), 5E-15, 1e-27);

    // A decimal comma in a column the option reads is refused naming the column and the zone, and
    // nothing is computed; in a column the option does not read it does not matter.
    struct Comma {
        int option, col;
        const char* text;
        const char* refused; // the caption named; nullptr: estimated
    };
    const Comma commas[] = {
        {7, Col_Porosity, "0,2", "Porosity [-] in zone 2"},
        {7, Col_Coeff_A, "25000,5", "Coeff. A [-] in zone 2"},
        {1, Col_Bound_Water, " 0 ,05", "Capillary water [-] in zone 2"},
        {3, Col_Clay, "1,5", "Clay minerals [-] in zone 2"},
        {2, Col_Coeff_A, "1,5", nullptr},
        {7, Col_Coeff_A, "25000.5", nullptr},
    };
    for (const auto& c : commas) {
        SCOPED_TRACE(c.text);
        Perm_Table z = zones(0.2);
        // Row 1 is zone 2, the zone named in the expected captions. Coefficient A is set before
        // the cell of the case, which may replace it.
        z.at(Col_Coeff_A, 1) = 5000.0 / 0.2;
        // A marker for the old value: a refused estimate must leave exactly this number in the
        // table.
        z.at(Col_Estimate, 1) = 7E-15;
        z.at(c.col, 1) = std::string(c.text);
        ui.calls.clear();
        if (c.refused) {
            EXPECT_FALSE(Estimate_Zone(z, c.option, 1, path("Demo.psd")));
            // The message quotes the text as typed, including the blanks in " 0 ,05".
            EXPECT_EQ(ui.messages(),
                      std::vector<std::string>{
                          std::string(c.refused) + ": \"" + c.text +
                          "\" is not a number; use a point as the decimal sign and no thousands separator."});
            EXPECT_EQ(ui.of_kind("message").back().title, "Not able to estimate permeability");
            EXPECT_EQ(z.value(Col_Estimate, 1), 7E-15);
        } else {
            EXPECT_TRUE(Estimate_Zone(z, c.option, 1, path("Demo.psd")));
            EXPECT_TRUE(ui.messages().empty());
        }
    }
}

struct Transfer : ToolsFixture {
    void SetUp() override {
        ToolsFixture::SetUp();
        std::vector<std::string> lines = mco_lines("0.25", "1E-12");
        lines.push_back("Line 36 kept");
        write_bytes(model / "Demo.mco", crlf(lines));
    }
    // Reads the file anew on each call, so the checks see what was written and not a copy from
    // before the transfer.
    std::string line(int n) const { return core::Read_Mco_File(path("Demo.mco")).line(n); }
};

// Transfers the first and the last zone one at a time and compares whole lines, so that a value
// shifted into a neighbouring field would be noticed.
TEST_F(Transfer, SingleZonesOneAndFifteen) {
    Perm_Table t = zones(0.25);
    for (int r = 0; r < 15; ++r) {
        t.at(Col_Current_Porosity, r) = std::string("0.25");
        t.at(Col_Current_Permeability, r) = std::string("1E-12");
    }
    t.at(Col_Porosity, 0) = std::string("0.3");
    t.at(Col_Estimate, 0) = 1.23456E-13;
    ASSERT_TRUE(Transfer_Estimates(t, 0, Col_Estimate, false, path("Demo.mco")));
    // Columns count from 1. Porosity of zone z starts at 10 * z + 1, so zone 1 is at 11 and zone
    // 15 at 151. Permeability starts at 20 * z - 9, which gives 11 and 291. The file gets four
    // significant digits, 1.235E-13, while the table keeps 1.23456E-13.
    std::string por = at("Por", 11, "0.3"), perm = at("Perm", 11, "1.235E-13");
    for (int z = 2; z <= 15; ++z) {
        por = at(por, static_cast<std::size_t>(10 * z + 1), "0.25");
        perm = at(perm, static_cast<std::size_t>(20 * z - 9), "1E-12");
    }
    EXPECT_EQ(line(2), por);
    EXPECT_EQ(line(3), perm);
    EXPECT_EQ(t.text(Col_Current_Porosity, 0), "0.3");
    EXPECT_EQ(t.text(Col_Current_Permeability, 0), "1.23456E-13");

    // Zone 15 at columns 151 and 291; a field another window changed meanwhile stays.
    const auto f = core::Read_Mco_File(path("Demo.mco"), true);
    auto changed = f;
    // Offset 40 is column 41, the porosity of zone 4. The table still holds 0.25 for it, so 0.11
    // survives only if the transfer rereads the file and replaces nothing but the field of its own
    // zone.
    changed.line(2).replace(40, 4, "0.11");
    core::Write_Mco_File(path("Demo.mco"), changed, true);
    t.at(Col_Porosity, 14) = 0.35;
    t.at(Col_Estimate, 14) = 2.5E-16;
    ASSERT_TRUE(Transfer_Estimates(t, 14, Col_Estimate, false, path("Demo.mco")));
    EXPECT_EQ(line(2).substr(150), "0.35");
    EXPECT_EQ(line(2).substr(40, 4), "0.11");
    EXPECT_EQ(line(3).substr(290), "2.500E-16");
    // The field is 20 characters wide and is filled up with blanks, which keeps the following
    // zones in their columns.
    EXPECT_EQ(line(3).substr(10, 20), "1.235E-13           ");
    const std::string b = bytes("Demo.mco");
    EXPECT_NE(b.find("\r\nLine 35\r\nLine 36 kept\r\n"), std::string::npos);
    EXPECT_EQ(b.substr(0, 6), "Flow\r\n");
    EXPECT_TRUE(ui.messages().empty());
}

// All zones are checked before the question is asked, and the file is written only after Yes. One
// bad zone therefore leaves the whole file as it was, even if the zones before it are valid.
TEST_F(Transfer, AllZonesAskOnceAndStopAtAZeroEstimate) {
    Perm_Table t = zones(0.2);
    for (int r = 0; r < 15; ++r)
        t.at(Col_Estimate, r) = 1E-13 * (r + 1);
    // Row 8 is zone 9. An empty estimate counts as zero and is named by its zone.
    t.at(Col_Estimate, 8) = Cell{};
    const std::string before = bytes("Demo.mco");
    EXPECT_FALSE(Transfer_Estimates(t, 0, Col_Estimate, true, path("Demo.mco")));
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"Value to be transfered of permeability in zone 9 is zero."});
    EXPECT_EQ(bytes("Demo.mco"), before);

    t.at(Col_Estimate, 8) = 9E-13;
    // A porosity outside 0 to 1 in one zone is refused by its zone before the question.
    t.at(Col_Porosity, 6) = std::string("-0.1");
    ui.calls.clear();
    EXPECT_FALSE(Transfer_Estimates(t, 0, Col_Estimate, true, path("Demo.mco")));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Porosity of zone 7 must lie between 0 and 1."});
    EXPECT_EQ(bytes("Demo.mco"), before);
    t.at(Col_Porosity, 6) = 0.2;
    // With the values in order the question appears, and No gives the same false result as a
    // refusal.
    ui.answer(MsgAnswer::No);
    EXPECT_FALSE(Transfer_Estimates(t, 0, Col_Estimate, true, path("Demo.mco")));
    EXPECT_EQ(bytes("Demo.mco"), before);
    ui.answer(MsgAnswer::Yes);
    EXPECT_TRUE(Transfer_Estimates(t, 0, Col_Estimate, true, path("Demo.mco")));
    EXPECT_EQ(ui.of_kind("message").back().text,
              "Sure you want to transfer permeability for all zones to the current model?");
    for (int z = 1; z <= 15; ++z) {
        EXPECT_EQ(core::Mco_Field(core::Read_Mco_File(path("Demo.mco")), 2, z), "0.2");
        // Zone z was given 1E-13 * z, so each field can be told from its neighbours. The expected
        // text comes from the same rounding function as the written one.
        EXPECT_EQ(core::Mco_Field(core::Read_Mco_File(path("Demo.mco")), 3, z), Rundungsfunktion(1E-13 * z))
            << z;
    }
}

// Each case takes a row that could be transferred and spoils one cell or picks the wrong column.
// Exactly one message may appear and the bytes of the file must not change.
TEST_F(Transfer, RefusalsWriteNothing) {
    const std::string before = bytes("Demo.mco");
    struct Case {
        int col;
        std::pair<int, Cell> cell;
        const char* message;
    };
    // 0.123456789012 is a valid porosity but has 14 characters, more than the 10 of its field.
    // Writing it would run into the next zone, so it is refused instead of being cut. The text
    // "1E-13x" shows that a number followed by other characters is not accepted either.
    const std::vector<Case> cases = {
        {Col_Porosity, {Col_Estimate, 1E-13}, "Please choose a cell from column 'Estimated permeability'."},
        {Col_Estimate, {Col_Estimate, Cell{}}, "Value of permeability to be transfered is zero."},
        {Col_Estimate,
         {Col_Porosity, std::string("0.123456789012")},
         "Porosity of zone 3 does not fit into the property-zone file."},
        {Col_Estimate, {Col_Porosity, std::string("1,5")}, "Porosity of zone 3 is not a number."},
        {Col_Estimate, {Col_Porosity, std::string("-0.1")}, "Porosity of zone 3 must lie between 0 and 1."},
        {Col_Estimate, {Col_Porosity, 1.5}, "Porosity of zone 3 must lie between 0 and 1."},
        {Col_Estimate,
         {Col_Estimate, std::string("1E-13x")},
         "Estimated permeability of zone 3 is not a number."},
    };
    for (const Case& c : cases) {
        Perm_Table t = zones(0.2);
        t.at(Col_Estimate, 2) = 1E-13;
        t.at(c.cell.first, 2) = c.cell.second;
        ui.calls.clear();
        EXPECT_FALSE(Transfer_Estimates(t, 2, c.col, false, path("Demo.mco")));
        ASSERT_EQ(ui.messages().size(), 1u) << c.message;
        EXPECT_EQ(ui.messages()[0], c.message);
        EXPECT_EQ(ui.of_kind("message")[0].title, "Estimate permeability - Transfer");
        EXPECT_EQ(bytes("Demo.mco"), before);
    }
    // A file of fewer than 35 lines: error 62 before anything is written.
    write_bytes(model / "Demo.mco", crlf(mco_lines("0.25", "1E-12", 20)));
    Perm_Table t = zones(0.2);
    t.at(Col_Estimate, 0) = 1E-13;
    // The short file is reported by an error and not by a message, so the call runs inside
    // error_of(), which hands back the number.
    EXPECT_EQ(error_of([&] { Transfer_Estimates(t, 0, Col_Estimate, false, path("Demo.mco")); }), 62);
}
