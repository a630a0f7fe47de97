#include "chemistry/chemical_options.h"
#include "chemistry/chemistry_fixture.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"

namespace qx::chemistry {
namespace {

using ChemicalOptions = test::ChemistryFixture;

TEST(ChemicalOptionValidation, OnlyTheTextOfAWholeNumberWithinTheBoundPasses) {
    const struct {
        int field;
        const char* text;
        bool ok;
    } cases[] = {
        {0, "1", true},    {0, "0", true},   {0, "-1", false}, {0, "2.5", false},
        {0, "1,5", false}, {0, "05", false}, {0, "", false},   {0, " 1", false},
        {0, "1E2", false}, {0, "1x", false}, {1, "-4", true},  {3, "-3", true},
        {3, "x", false},   {4, "0", false},  {4, "1", true},   {4, "12", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Validate_Chemical_Option(c.field, c.text).empty(), c.ok)
            << c.field << " '" << c.text << "'";
    EXPECT_EQ(Validate_Chemical_Option(4, "0"), "Value must be an integer (>= 1).");
    EXPECT_EQ(Validate_Chemical_Option(1, "a"), "Value must be an integer.");
    EXPECT_EQ(Validate_Chemical_Option(2, "-1"), "Value must be an integer (>= 0).");
}

TEST_F(ChemicalOptions, DefaultsAreSavedWithBlanksBeforeTheValuesThatAreNotNegative) {
    Chemical_Options o = Load_Chemical_Options();
    EXPECT_EQ(o.field, (std::array<std::string, 5>{"1", "-2", "1", "-3", "1"}));
    o.skip = false;
    ASSERT_TRUE(Save_Chemical_Options(o));
    const std::string izv = bytes("Demo.izv");
    EXPECT_NE(izv.find("THRESHOLDS= 1,-2, 1,-3"), std::string::npos) << izv;
    EXPECT_NE(izv.find("FREQUENCY= 1"), std::string::npos) << izv;
    EXPECT_EQ(core::Data_Status(11, 15), 1);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
}

TEST_F(ChemicalOptions, AShortStoredValueFillsTheRestFromItsLastPart) {
    ASSERT_TRUE(core::Save_IZV_Data("NOCHEM", "THRESHOLDS", "3,-5"));
    ASSERT_TRUE(core::Save_IZV_Data("CHEMISTRY", "FREQUENCY", "4"));
    const Chemical_Options o = Load_Chemical_Options();
    EXPECT_EQ(o.field, (std::array<std::string, 5>{"3", "-5", "-5", "-5", "4"}));
}

TEST_F(ChemicalOptions, ARefusedOkSavesNothingAndSetsNoCell) {
    Chemical_Options o;
    o.field[4] = "0";
    EXPECT_FALSE(Save_Chemical_Options(o));
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.izv"));
    EXPECT_EQ(core::Data_Status(1, 2), 0);
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Error");
}

} // namespace
} // namespace qx::chemistry
