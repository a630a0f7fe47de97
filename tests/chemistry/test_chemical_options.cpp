/*
 * Checks how the five option texts are validated, defaulted, stored and read back. Validation is
 * called directly with a field number from 0 to 4 and returns a refusal text, empty when the entry
 * is good. Saving joins fields 0 to 3 into the THRESHOLDS entry of "Demo.izv", puts field 4 into
 * FREQUENCY and sets status cells; loading splits the entries into the same five fields. A refused
 * field must stop the save before any of this happens.
 */
#include "chemistry/chemical_options.h"
#include "chemistry/chemistry_fixture.h"
#include "core/modelfile/status_table.h"
#include "core/services/settings_files.h"

namespace qx::chemistry {
namespace {

using ChemicalOptions = test::ChemistryFixture;

// A refused text gets the field's own message; a number the 16-bit entry cannot hold is too large,
// naming the field and the numbers it takes. An exponent form is never the text form of its value:
// "1e400" gets the field's own message, without an overflow.
TEST(ChemicalOptionValidation, OnlyTheTextOfAWholeNumberWithinTheBoundPasses) {
    const std::string at_least_0 = "Value must be an integer (>= 0).";
    const std::string any = "Value must be an integer.";
    const std::string at_least_1 = "Value must be an integer (>= 1).";
    const auto too_large = [](const char* field, const char* text, const char* range) {
        return std::string(field) + ": \"" + text + "\" is too large; it takes numbers " + range + ".";
    };
    // The text must equal the integer written out, so "05", "-0" and " 1" fail although they have
    // a value. The lower bound goes before the size: "-40000" gets the ">= 0" message in field 0,
    // but counts as too large in field 1, where negative numbers are allowed down to -32768.
    const struct {
        int field;
        const char* text;
        std::string refusal; // empty: accepted
    } cases[] = {
        {0, "1", ""},
        {0, "0", ""},
        {0, "-1", at_least_0},
        {0, "2.5", at_least_0},
        {0, "1,5", at_least_0},
        {0, "05", at_least_0},
        {0, "", at_least_0},
        {0, " 1", at_least_0},
        {0, "1E2", at_least_0},
        {0, "1x", at_least_0},
        {0, "1e400", at_least_0},
        {0, "32767", ""},
        {0, "40000", too_large("Temperature threshold (mantissa)", "40000", "from 0 to 32767")},
        {0, "123456789012345678901234567890",
         too_large("Temperature threshold (mantissa)", "123456789012345678901234567890", "from 0 to 32767")},
        {0, "-40000", at_least_0},
        {1, "-4", ""},
        {1, "1e400", any},
        {1, "-0", any},
        {1, "-32768", ""},
        {1, "-40000", too_large("Temperature threshold (power of ten)", "-40000", "from -32768 to 32767")},
        {2, "40000", too_large("Concentration threshold (mantissa)", "40000", "from 0 to 32767")},
        {3, "-3", ""},
        {3, "x", any},
        {3, "99999", too_large("Concentration threshold (power of ten)", "99999", "from -32768 to 32767")},
        {4, "0", at_least_1},
        {4, "1", ""},
        {4, "12", ""},
        {4, "1e400", at_least_1},
        {4, "40000",
         too_large("Frequency of Chemical Reaction Modeling per Transport step", "40000", "from 1 to 32767")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Validate_Chemical_Option(c.field, c.text), c.refusal) << c.field << " '" << c.text << "'";
}

TEST_F(ChemicalOptions, DefaultsAreSavedWithBlanksBeforeTheValuesThatAreNotNegative) {
    // No "Demo.izv" has been written yet, so these five texts are the built-in defaults.
    Chemical_Options o = Load_Chemical_Options();
    EXPECT_EQ(o.field, (std::array<std::string, 5>{"1", "-2", "1", "-3", "1"}));
    o.skip = false;
    ASSERT_TRUE(Save_Chemical_Options(o));
    const std::string izv = bytes("Demo.izv");
    // The blank stands where a minus sign would be: 1, -2, 1, -3 is joined as " 1,-2, 1,-3".
    EXPECT_NE(izv.find("THRESHOLDS= 1,-2, 1,-3"), std::string::npos) << izv;
    EXPECT_NE(izv.find("FREQUENCY= 1"), std::string::npos) << izv;
    EXPECT_EQ(core::Data_Status(11, 15), 1);
    EXPECT_EQ(core::Data_Status(1, 2), 1);
}

TEST_F(ChemicalOptions, AShortStoredValueFillsTheRestFromItsLastPart) {
    ASSERT_TRUE(core::Save_IZV_Data("NOCHEM", "THRESHOLDS", "3,-5"));
    ASSERT_TRUE(core::Save_IZV_Data("CHEMISTRY", "FREQUENCY", "4"));
    const Chemical_Options o = Load_Chemical_Options();
    // "3,-5" has two parts for four fields: the first two take 3 and -5, and the other two repeat
    // -5. FREQUENCY is a separate entry and is not affected.
    EXPECT_EQ(o.field, (std::array<std::string, 5>{"3", "-5", "-5", "-5", "4"}));
}

TEST_F(ChemicalOptions, ARefusedOkSavesNothingAndSetsNoCell) {
    Chemical_Options o;
    // Zero is just below the bound of 1 for the frequency; the other fields keep their initial
    // values, so this one causes the refusal.
    o.field[4] = "0";
    EXPECT_FALSE(Save_Chemical_Options(o));
    // The file must not exist at all: the four good fields are not stored ahead of the bad one.
    EXPECT_FALSE(std::filesystem::exists(model / "Demo.izv"));
    EXPECT_EQ(core::Data_Status(1, 2), 0);
    ASSERT_EQ(ui.of_kind("message").size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Error");
}

} // namespace
} // namespace qx::chemistry
