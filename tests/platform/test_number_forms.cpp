#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace {

using namespace qx;

// A typed number that a reader of the leading number would take for another one: a decimal comma,
// a comma before any digit, a second point; other text after a number is not one.
TEST(TypedNumbers, ATextReadAsAnotherNumberIsToldFromOtherTextAfterTheNumber) {
    const struct {
        const char* text;
        bool misread, misread_blanks_dropped;
    } cases[] = {
        {"50,5", true, true},
        {" -1,25", true, true},
        {"1.5,3", true, true},
        {".5,1", true, true},
        {"1E5,3", true, true},
        {"50 ,5", false, true},
        {"5 0,5", false, true},
        {"1O", false, false},
        {"12.5 m", false, false},
        {"5,", false, false},
        {"5, 3", false, true},
        {"abc,5", false, false},
        {"50.5", false, false},
        {"", false, false},
        {"1e,5", false, false},
        // A comma in the place of the decimal point, after blanks and a sign.
        {",5", true, true},
        {" ,5", true, true},
        {"-,5", true, true},
        {"+,25", true, true},
        {"- ,5", false, true},
        {", 5", false, true},
        {",", false, false},
        {",x", false, false},
        {"-,", false, false},
        {".5", false, false},
        {"-.5", false, false},
        {" 7 ", false, false},
        // A point grouping thousands.
        {"1.000.5", true, true},
        {"1.000.000", true, true},
        {"-1.000.000", true, true},
        {"1..5", true, true},
        {".5.5", true, true},
        {"1e3.5", true, true},
        {"1.000,5", true, true},
        {"1.000. 5", false, true},
        {"5..", false, false},
        {"5.", false, false},
        {"1e-3", false, false},
        {"1e3", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(misread_number(c.text), c.misread) << c.text;
        EXPECT_EQ(misread_number(c.text, true), c.misread_blanks_dropped) << c.text;
    }
    EXPECT_EQ(
        typed_number_refusal("Size [m]: ", "50,5"),
        "Size [m]: \"50,5\" is not a number; use a point as the decimal sign and no thousands separator.");
    EXPECT_EQ(
        typed_number_refusal("X1=", "1.000.000"),
        "X1: \"1.000.000\" is not a number; use a point as the decimal sign and no thousands separator.");
    EXPECT_FALSE(typed_number_refusal("Size [m]:", "50.5"));
}

TEST(NumberForms, SignBlankExactTakesMoreDigitsOnlyWhereSevenDoNotReadBack) {
    const struct {
        float v;
        const char* text;
    } cases[] = {
        {0.0f, " 0"},
        {1.0f, " 1"},
        {-0.25f, "-.25"},
        {0.1f, " .1"},
        {365.25f, " 365.25"},
        {50000.0f, " 50000"},
        {1e7f, " 1E+07"},
        {1e-5f, " 1E-05"},
        {12345670.0f, " 1.234567E+07"},
        {16777216.0f, " 1.6777216E+07"},
        {16777215.0f, " 1.6777215E+07"},
        {1.0000001f, " 1.0000001"},
        {-123456.79f, "-123456.79"},
        {3.4028235e38f, " 3.4028235E+38"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sign_blank_exact(c.v), c.text) << c.v;

    // Every value of a sample across the range reads back exactly, in 9 digits at most.
    std::uint32_t bits = 0x00800000u;
    for (int i = 0; i < 20000; ++i, bits += 0x0000D3A7u) {
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) break;
        const std::string text = sign_blank_exact(v);
        ASSERT_EQ(read_single(text), v) << text;
        ASSERT_NE(text.rfind(" 0.", 0), 0u) << text;
        ASSERT_NE(text.rfind("-0.", 0), 0u) << text;
        ASSERT_EQ(text.find('e'), std::string::npos) << text;
    }
}

TEST(NumberForms, ExponentPatternKeepsThePointAfterAWholeMantissa) {
    const struct {
        double v;
        const char* text;
    } cases[] = {
        {365, " 3.65E+2"},          {100, " 1.E+2"}, {1, " 1.E+0"}, {0.0015, " 1.5E-3"},
        {123456789, " 1.23457E+8"}, {-2, " -2.E+0"}, {0, " 0.E+0"}, {1e20, " 1.E+20"},
        {999999.5, " 1.E+6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exp_pattern_text(c.v), c.text) << c.v;
}

} // namespace

namespace {

// What a table stored as typed passes on to the simulator's input: the writer's number text, the
// exponent letter made capital; a text the writer would refuse gives nothing.
TEST(TypedNumbers, TheInputWritersNumberTextOfATypedText) {
    const struct {
        const char* typed;
        std::optional<std::string> taken;
    } cases[] = {
        {"12.5", "12.5"},
        {" 12.5\t", "12.5"},
        {"", ""},
        {"   ", ""},
        {"1.5e-3", "1.5E-3"},
        {"1.5E-3", "1.5E-3"},
        {"-2e5", "-2E5"},
        {"+.5", "+.5"},
        {"5.", "5."},
        {"0", "0"},
        {"12,5", std::nullopt},
        {"1.000,5", std::nullopt},
        {"1.000.000", std::nullopt},
        {"1.000", "1.000"},
        {"1.5D-3", std::nullopt},
        {"1E", std::nullopt},
        {"1e+", std::nullopt},
        {"abc", std::nullopt},
        {"12.5 m", std::nullopt},
        {"1 000", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e5e5", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(input_number_text(c.typed), c.taken) << '"' << c.typed << '"';
    EXPECT_EQ(not_a_number_refusal("Zone 2 of mineral GYPSUM", "12,5"),
              "Zone 2 of mineral GYPSUM: \"12,5\" is not a number; use a point as the decimal sign and "
              "no thousands separator.");
}

TEST(NumberForms, TypedNumbersTakeTheLongestLeadingNumber) {
    const struct {
        const char* text;
        double v;
    } cases[] = {
        {"30", 30},    {" 3 0 ", 30},      {"2,5", 2},         {"1\t2\n3", 123}, {"abc", 0},
        {"", 0},       {"-5", -5},         {"2.5E1", 25},      {"2.5d1", 25},    {"1e", 1},
        {"12abc", 12}, {".5", 0.5},        {"&H10", 16},       {"&HFFFF", -1},   {"&h1F", 31},
        {"&O17", 15},  {"&H10000", 65536}, {"&HFFFFFFFF", -1}, {"1e39", 1e39},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::read_typed_number(c.text), c.v) << c.text;
    EXPECT_THROW(qx::read_typed_number("1e400"), qx::RuntimeError);
    EXPECT_EQ(qx::read_typed_number("1e-400"), 0);
}

} // namespace

namespace {

// One refusal for a typed number: what is no number gets the advice on the decimal sign, a number
// beyond the range of the type it is read into is too large, a whole-number field refuses a fraction
// or an exponent; the text is named without its blanks at both ends.
TEST(TypedNumbers, ARefusalOfATypedNumberNamesFieldTextAndFault) {
    using qx::Number_Type;
    const std::string advice = "is not a number; use a point as the decimal sign and no thousands separator.";
    const std::string whole = "is not a whole number.";
    const struct {
        const char* typed;
        Number_Type type;
        std::optional<std::string> why; // nothing: taken
    } cases[] = {
        {"12,5", Number_Type::Double, advice},
        {"1.000,5", Number_Type::Double, advice},
        {"1,0E-18", Number_Type::Double, advice},
        {"\"5", Number_Type::Double, advice},
        {"abc", Number_Type::Double, advice},
        {"12.5 m", Number_Type::Double, advice},
        {" 1.5e-3 ", Number_Type::Double, std::nullopt},
        {"", Number_Type::Double, std::nullopt},
        {"1E308", Number_Type::Double, std::nullopt},
        {"1e400", Number_Type::Double, "is too large; it takes numbers from -1.7E+308 to 1.7E+308."},
        {"-1e400", Number_Type::Double, "is too large; it takes numbers from -1.7E+308 to 1.7E+308."},
        {"1e-400", Number_Type::Double, std::nullopt},
        {"3.4E+38", Number_Type::Single, std::nullopt},
        {"1e39", Number_Type::Single, "is too large; it takes numbers from -3.4E+38 to 3.4E+38."},
        {"20000", Number_Type::Long, std::nullopt},
        {"-2147483648", Number_Type::Long, std::nullopt},
        {"2147483648", Number_Type::Long, "is too large; it takes numbers from -2147483648 to 2147483647."},
        {"20.000", Number_Type::Long, advice},
        {"1.000.000", Number_Type::Long, advice},
        {"20,5", Number_Type::Long, advice},
        {"2.5", Number_Type::Long, whole},
        {"20.0", Number_Type::Long, whole},
        {"2E4", Number_Type::Long, whole},
        {"1e400", Number_Type::Long, "is too large; it takes numbers from -2147483648 to 2147483647."},
        {"-1E10", Number_Type::Long, "is too large; it takes numbers from -2147483648 to 2147483647."},
        {"3000000000.5", Number_Type::Long, "is too large; it takes numbers from -2147483648 to 2147483647."},
        {"32767", Number_Type::Integer, std::nullopt},
        {"-32769", Number_Type::Integer, "is too large; it takes numbers from -32768 to 32767."},
        {"1e400", Number_Type::Integer, "is too large; it takes numbers from -32768 to 32767."},
        {"4E4", Number_Type::Integer, "is too large; it takes numbers from -32768 to 32767."},
        {"3E4", Number_Type::Integer, whole},
    };
    for (const auto& c : cases) {
        const std::string text(qx::strip_blanks(c.typed));
        EXPECT_EQ(qx::number_refusal("Box [m]: ", c.typed, c.type),
                  c.why ? std::optional<std::string>("Box [m]: \"" + text + "\" " + *c.why) : std::nullopt)
            << c.typed;
    }
    EXPECT_EQ(qx::empty_number_refusal("Box [m]:"), "Box [m] is empty; a number is needed there.");

    // A field reading its leading number refuses that number when it is too large.
    EXPECT_EQ(qx::typed_number_refusal("Value", "1e39 m", Number_Type::Single),
              "Value: \"1e39 m\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.");
    EXPECT_EQ(qx::typed_number_refusal("Value", "1 e39", Number_Type::Single, true),
              "Value: \"1 e39\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.");
    EXPECT_EQ(qx::typed_number_refusal("Value", "50,5", Number_Type::Single), "Value: \"50,5\" " + advice);
    EXPECT_FALSE(qx::typed_number_refusal("Value", "1e38 m", Number_Type::Single));
    EXPECT_FALSE(qx::typed_number_refusal("Value", "abc", Number_Type::Single));

    // A cell reading "," as "." refuses a leading number too large for it, naming the text as typed.
    EXPECT_EQ(qx::cell_number_refusal("Length", "1e400", Number_Type::Single),
              "Length: \"1e400\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.");
    EXPECT_EQ(qx::cell_number_refusal("Length", " 1,5e39 ", Number_Type::Single),
              "Length: \"1,5e39\" is too large; it takes numbers from -3.4E+38 to 3.4E+38.");
    EXPECT_EQ(qx::cell_number_refusal("Length", "1.000,5", Number_Type::Single),
              "Length: \"1.000,5\" " + advice);
    EXPECT_FALSE(qx::cell_number_refusal("Length", "2,5", Number_Type::Single));
    EXPECT_FALSE(qx::cell_number_refusal("Length", "abc", Number_Type::Single));

    // A field whose own range is narrower than its type's names that range.
    EXPECT_EQ(qx::too_large_refusal("Mantissa:", " 40000", 0, 32767),
              "Mantissa: \"40000\" is too large; it takes numbers from 0 to 32767.");

    // A value wider than its field of the file, counted in the file's bytes.
    EXPECT_EQ(qx::field_width_refusal("Zone 3", " 0.000012345678 ", 10),
              "Zone 3: \"0.000012345678\" is too long; its field of the file takes 10 characters.");
    EXPECT_FALSE(qx::field_width_refusal("Zone 3", "1.2345E-05", 10));
    EXPECT_FALSE(qx::field_width_refusal("Name", "Müllerite1", 10));
}

} // namespace
