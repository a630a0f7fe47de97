#include "chemistry/chemistry_fixture.h"
#include "chemistry/fluid_input.h"
#include "chemistry/units.h"

#include <gtest/gtest.h>

namespace qx::chemistry {
namespace {

TEST(UnitsRounding, DecimalsFollowTheMagnitudeAndRoundTheDecimalTextHalfAwayFromZero) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"0", "0."},
        {"", "0."},
        {"0.5", "0.5000"},
        {"0.12345", "0.1235"},
        {"-0.12345", "-0.1235"},
        {"2.8208744", "2.821"},
        {"9.9995", "10.000"},
        {"12.345", "12.35"},
        {"100.2", "100.2"},
        {"999.95", "1000.0"},
        {"1234.5678", "1234."},
        {"12345", "12345"},
        {"1.234E-05", "1.234E-05"},
        {"1.23456E-05", "1.235E-05"},
        {"1.0E+20", "1.000E+20"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Round_Unit_Text(c.in), c.out) << c.in;
}

TEST(UnitsConversion, RunsForwardRoundTheCycle) {
    const struct {
        int from, to;
        const char* conc;
        const char* weight;
        const char* density;
        const char* out;
    } cases[] = {
        {1, 2, "2.5", "40.08", "1", "100.2"},    // times the molar weight
        {3, 2, "100", "35.45", "1.02", "102.0"}, // C, D, A: the molar weight cancels
        {3, 1, "100", "35.45", "1.0", "2.821"},  // C, D
        {2, 3, "50", "1", "2", "25.00"},
        {4, 1, "0.00001234", "1", "1", "1.234E-05"},
        {0, 2, "12.3456", "40", "1", "12.35"}, // from mol/kg Water: rounded only
        {1, 2, "", "40", "1", "0."},
    };
    for (const auto& c : cases) {
        Unit_Page page{{c.conc}, {c.weight}, c.density};
        EXPECT_EQ(Units_Check(c.from, c.to, page, {"Ca"}), "");
        Units_Recalculate(c.from, c.to, page);
        EXPECT_EQ(page.conc[0], c.out) << c.from << "->" << c.to;
    }
}

TEST(UnitsConversion, AZeroDivisorOnTheWayIsNamedBeforeAnythingChanges) {
    Unit_Page page{{"1", "2"}, {"40.08", "0"}, "0"};
    const std::vector<std::string> names{"Ca", "Cl"};
    EXPECT_NE(Units_Check(2, 3, page, names).find("density"), std::string::npos);
    EXPECT_NE(Units_Check(1, 4, page, names).find("density"), std::string::npos);
    page.density = "1";
    EXPECT_NE(Units_Check(3, 4, page, names).find("Cl"), std::string::npos);
    EXPECT_EQ(Units_Check(4, 2, page, names), ""); // D, A: multiplications only
    EXPECT_EQ(Units_Check(0, 3, page, names), "");
}

TEST(UnitsLookup, TrimmedExactNamesSetTheCode) {
    EXPECT_EQ(Units_Change("  ppm ", 1), 3);
    EXPECT_EQ(Units_Change("mol/kg Water", 2), 0);
    EXPECT_EQ(Units_Change("mmol/kg Sol.", 2), 4);
    EXPECT_EQ(Units_Change("PPM", 2), 2);
    EXPECT_EQ(Units_Change("", 1), 1);
    EXPECT_EQ(Unit_Name(2), "mg/L");
}

struct UnitPick : test::ChemistryFixture {
    Fluid_Input page() {
        Fluid_Input in = Fluids_From_Catalogue(0);
        Fluid_Row ca;
        ca.element = "CA";
        ca.molar_weight = "40.08";
        ca.conc[1] = "2.5";
        Fluid_Row cl;
        cl.element = "CL";
        cl.molar_weight = "35.45";
        in.rows = {ca, cl};
        for (int s = 0; s < 6; ++s)
            core::state().Unit_Code(s) = 1;
        return in;
    }
};

TEST_F(UnitPick, APickConvertsOnlyItsSolutionAndSetsTheCode) {
    Fluid_Input in = page();
    in.rows[0].conc[0] = "7";
    EXPECT_FALSE(Units_Click(in, 1, 0)); // the unit it has: nothing
    EXPECT_FALSE(Units_Click(in, 1, -1));
    EXPECT_EQ(in.rows[0].conc[1], "2.5");
    ASSERT_TRUE(Units_Click(in, 1, 1));
    EXPECT_EQ(in.rows[0].conc[1], "100.2");
    EXPECT_EQ(in.rows[1].conc[1], "0.");
    EXPECT_EQ(in.rows[0].conc[0], "7");
    EXPECT_EQ(in.solution[1].units, "mg/L");
    EXPECT_EQ(core::state().Unit_Code(1), 2);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(UnitPick, AZeroDivisorIsShownAndKeepsUnitAndValues) {
    Fluid_Input in = page();
    in.solution[1].density = "0";
    EXPECT_FALSE(Units_Click(in, 1, 2)); // mmol/L -> ppm divides by the density
    EXPECT_EQ(core::state().Unit_Code(1), 1);
    EXPECT_EQ(in.rows[0].conc[1], "2.5");
    EXPECT_EQ(in.solution[1].units, "mmol/L");
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_NE(ui.of_kind("message")[0].text.find("density"), std::string::npos);
}

TEST_F(UnitPick, FromMolPerKgWaterTheValuesAreOnlyRoundedAfterTheMessage) {
    Fluid_Input in = page();
    core::state().Unit_Code(1) = 0;
    in.rows[0].conc[1] = "2.54321";
    ASSERT_TRUE(Units_Click(in, 1, 1));
    EXPECT_EQ(in.rows[0].conc[1], "2.543");
    EXPECT_EQ(core::state().Unit_Code(1), 2);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{kUnitsMolKgWaterText});
    EXPECT_EQ(ui.beeps(), 1);
    // A later pick converts from the code now set: mg/L -> ppm divides by the density.
    in.solution[1].density = "2";
    ASSERT_TRUE(Units_Click(in, 1, 2));
    EXPECT_EQ(in.rows[0].conc[1], "1.272");
}

// A pick reads every value of its page: a text the input writer would not take as a number is
// refused before anything changes, where it would otherwise be converted as another number
// ("12,5" as 12). A small "e" is read as the writer reads it.
TEST_F(UnitPick, AConcentrationThatIsNoNumberIsRefusedAndKeepsUnitAndValues) {
    const struct {
        int row;
        const char* typed;
        int item;
        const char* where;
    } cases[] = {
        {1, "12,5", 1, "The concentration of CL of Solution 2"},
        {1, "1.000,5", 1, "The concentration of CL of Solution 2"},
        {0, "1.000.000", 3, "The concentration of CA of Solution 2"},
        {1, "abc", 1, "The concentration of CL of Solution 2"},
        {-1, "1,02", 2, "The density of Solution 2"}, // mmol/L -> ppm divides by the density
    };
    for (const auto& c : cases) {
        Fluid_Input in = page();
        if (c.row >= 0)
            in.rows[static_cast<std::size_t>(c.row)].conc[1] = c.typed;
        else
            in.solution[1].density = c.typed;
        const Fluid_Input before = in;
        ui.calls.clear();
        EXPECT_FALSE(Units_Click(in, 1, c.item)) << c.typed;
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{std::string(c.where) + ": \"" + c.typed +
                                           "\" is not a number; use a point as the decimal sign and no "
                                           "thousands separator."});
        EXPECT_EQ(ui.beeps(), 1);
        EXPECT_EQ(core::state().Unit_Code(1), 1);
        EXPECT_EQ(in.solution[1].units, before.solution[1].units);
        for (std::size_t r = 0; r < 2; ++r)
            EXPECT_EQ(in.rows[r].conc, before.rows[r].conc) << c.typed;
    }
    // A density that is no number where the way does not take it; an exponent after a small "e".
    Fluid_Input in = page();
    in.solution[1].density = "1,02";
    in.rows[0].conc[1] = "2.5e0";
    ui.calls.clear();
    ASSERT_TRUE(Units_Click(in, 1, 1)); // mmol/L -> mg/L: times the molar weight only
    EXPECT_EQ(in.rows[0].conc[1], "100.2");
    EXPECT_TRUE(ui.calls.empty());
}

} // namespace
} // namespace qx::chemistry
