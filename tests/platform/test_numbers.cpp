/*
 * Holds the written forms of numbers, the readers of number text and the rounding conversions to
 * tables of expected results. The float, double and reading tables all run through
 * check_number_forms, once as the program stands and once under a decimal-comma locale, so a form
 * that follows the locale shows up as a difference. Other tests join the two directions: written
 * text is read back, and the quick range check is held against the full reader. Out-of-range input
 * is expected to raise error 6, whose number error_of returns.
 */
#include "common/test_support.h"
#include "platform/number_checks.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using qx::test::error_of;

using namespace qx;

// One value in three forms: the short form drops the zero before the point, the sign-blank form
// puts a blank where a minus would stand, and the plain form keeps the zero.
struct FloatCase {
    float v;
    const char* short_form;
    const char* sign_blank_form;
    const char* plain_form;
};

// Floats carry at most 7 significant digits, so 123456.78f gives 123456.8. Fixed notation covers
// decimal exponents -4 to 6: 0.0001 and 9999999 stay fixed, while 0.00001 and 10000000 go to
// exponent form. Negative zero loses its sign.
const FloatCase kFloatCases[] = {
    {-999.99f, "-999.99", "-999.99", "-999.99"},
    {1000.0f, "1000", " 1000", "1000"},
    {0.05f, ".05", " .05", "0.05"},
    {-0.5f, "-.5", "-.5", "-0.5"},
    {0.5f, ".5", " .5", "0.5"},
    {-0.25f, "-.25", "-.25", "-0.25"},
    {0.001f, ".001", " .001", "0.001"},
    {0.0001f, ".0001", " .0001", "0.0001"},
    {0.00001f, "1E-05", " 1E-05", "1E-05"},
    {1e30f, "1E+30", " 1E+30", "1E+30"},
    {-1e30f, "-1E+30", "-1E+30", "-1E+30"},
    {16711680.0f, "1.671168E+07", " 1.671168E+07", "1.671168E+07"},
    {3.0f, "3", " 3", "3"},
    {1000000.0f, "1000000", " 1000000", "1000000"},
    {9999999.0f, "9999999", " 9999999", "9999999"},
    {10000000.0f, "1E+07", " 1E+07", "1E+07"},
    {0.1f, ".1", " .1", "0.1"},
    {50000.0f, "50000", " 50000", "50000"},
    {0.0f, "0", " 0", "0"},
    {-0.0f, "0", " 0", "0"},
    {1.0f / 3.0f, ".3333333", " .3333333", "0.3333333"},
    {123456.78f, "123456.8", " 123456.8", "123456.8"},
    // The notation follows the exponent of the value after rounding to 7 digits.
    {0.00009999999f, "9.999999E-05", " 9.999999E-05", "9.999999E-05"},
    {999999.94f, "999999.9", " 999999.9", "999999.9"},
    {1.5e-30f, "1.5E-30", " 1.5E-30", "1.5E-30"},
    {std::numeric_limits<float>::max(), "3.402823E+38", " 3.402823E+38", "3.402823E+38"},
    {std::numeric_limits<float>::denorm_min(), "1.401298E-45", " 1.401298E-45", "1.401298E-45"},
    {std::numeric_limits<float>::infinity(), "1.#INF", " 1.#INF", "1.#INF"},
    {-std::numeric_limits<float>::infinity(), "-1.#INF", "-1.#INF", "-1.#INF"},
    {std::numeric_limits<float>::quiet_NaN(), "1.#QNAN", " 1.#QNAN", "1.#QNAN"},
};

struct DoubleCase {
    double v;
    const char* short_form;
};

// Doubles carry at most 15 significant digits but change notation at the same exponents as floats,
// so 12345678.9 goes to exponent form although all its digits would fit.
const DoubleCase kDoubleCases[] = {
    {0.1, ".1"},
    {-0.5, "-.5"},
    {1.0 / 3.0, ".333333333333333"},
    // One rule for both precisions: fixed notation for decimal exponents -4 to 6 only.
    {1234567.0, "1234567"},
    {9999999.4, "9999999.4"},
    {12345678.9, "1.23456789E+07"},
    {123456789012345.0, "1.23456789012345E+14"},
    {999999999999999.0, "9.99999999999999E+14"},
    {1e15, "1E+15"},
    {999999999999999.9, "1E+15"}, // rounding carries into the next decade
    {1234567890123456.0, "1.23456789012346E+15"},
    {0.0001, ".0001"},
    {0.00001, "1E-05"},
    {1e300, "1E+300"},
    {-1.5e-300, "-1.5E-300"},
    {16711680.0, "1.671168E+07"},
    {0.0, "0"},
};

struct ReadCase {
    const char* text;
    double value;
};

// The reader takes the longest number at the start of the text, after blanks and tabs, and ignores
// the rest. An exponent without digits is dropped, so "1e+" is 1; text with no leading number is
// 0. A zero mantissa stays 0 whatever its exponent, so "0e999" does not overflow.
const ReadCase kReadCases[] = {
    {"+1.5", 1.5},
    {"  -2e3x", -2000.0},
    {"\t 7", 7.0},
    {"1e", 1.0},
    {"1e+", 1.0},
    {"1E2", 100.0},
    {"1e-2", 0.01},
    {".5", 0.5},
    {"5.", 5.0},
    {"5.e1", 50.0},
    {"-.25", -0.25},
    {"12abc", 12.0},
    {"1,5", 1.0},
    {"1 2", 1.0},
    {"3.25.5", 3.25},
    {"", 0.0},
    {".", 0.0},
    {"-", 0.0},
    {"+", 0.0},
    {"abc", 0.0},
    {"inf", 0.0},
    {"nan", 0.0},
    {"infinity", 0.0},
    {"-inf", 0.0},
    {"1e-999", 0.0},
    {"0e999", 0.0},
    {"0.000e5000", 0.0},
    {"0x10", 0.0},
    {"1.79e308", 1.79e308},
};

// Every expectation of the number forms, so the same checks can run under another locale.
void check_number_forms() {
    for (const FloatCase& c : kFloatCases) {
        EXPECT_EQ(short_text(c.v), c.short_form) << c.short_form;
        EXPECT_EQ(sign_blank(c.v), c.sign_blank_form) << c.short_form;
        EXPECT_EQ(plain_text(c.v), c.plain_form) << c.short_form;
    }
    for (const DoubleCase& c : kDoubleCases)
        EXPECT_EQ(short_text(c.v), c.short_form) << c.short_form;
    // The comparison is exact: reading must give the very double the compiler makes of the
    // literal.
    for (const ReadCase& c : kReadCases)
        EXPECT_EQ(read_number(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(read_single("0.1"), 0.1f);
    EXPECT_EQ(plain_text(-0.25), "-0.25");
    EXPECT_EQ(sign_blank(0.5), " .5");
}

TEST(Numbers, WrittenAndReadForms) {
    check_number_forms();
}

TEST(Numbers, PlainTextWithFewerDigits) {
    // The count is of significant digits, not decimals: five of them turn 1.2345678 into 1.2346.
    // Trailing zeros are not added, so 0.25 with 7 digits stays as it is.
    EXPECT_EQ(plain_text_digits(1.2345678E-12, 5), "1.2346E-12");
    EXPECT_EQ(plain_text_digits(-0.123456, 3), "-0.123");
    EXPECT_EQ(plain_text_digits(0.25, 7), "0.25");
    EXPECT_EQ(plain_text_digits(2.5, 1), "2"); // to even
    // The product may be off in its last bits; 15 digits round that away.
    EXPECT_EQ(plain_text_digits(1.1E-09 * 1E8, 15), "0.11");
}

TEST(Numbers, IntegerForms) {
    EXPECT_EQ(short_text(std::int16_t{-32768}), "-32768");
    EXPECT_EQ(short_text(std::int32_t{0}), "0");
    // Written as a subtraction because 9223372036854775808 does not fit a signed 64-bit literal.
    // This value has no positive counterpart, so a writer that negates first would overflow.
    EXPECT_EQ(short_text(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
    EXPECT_EQ(short_text(std::int32_t{16711680}), "16711680"); // integers never go to exponent form
    EXPECT_EQ(sign_blank(std::int32_t{50000}), " 50000");
    EXPECT_EQ(sign_blank(std::int16_t{-7}), "-7");
    EXPECT_EQ(integer_item(5), " 5 ");
    EXPECT_EQ(integer_item(-3), "-3 ");
    EXPECT_EQ(integer_item(0), " 0 ");
}

TEST(Numbers, WrittenFormsReadBack) {
    // Seven digits identify a float only approximately, but the text must read back to a value
    // that writes the same text again.
    for (float v : {0.1f, 1.0f / 3.0f, 16711680.0f, -999.99f, 1e-20f, 3.4e38f, 0.00001f}) {
        const std::string s = short_text(v);
        EXPECT_EQ(short_text(read_single(s)), s);
        EXPECT_EQ(short_text(read_single(plain_text(v))), s);
    }
    // This holds for 0.1 because 15 digits are enough for it; 1.0 / 3.0 written with 15 digits
    // reads back as a different double.
    EXPECT_EQ(read_number(short_text(0.1)), 0.1);
}

TEST(Numbers, FittingTextIsTheShortestThatReadsBackOrRoundedToFit) {
    // Digits are cut until the text fits: 1/3 at width 10 keeps eight, and -2.5 at width 3 rounds
    // to even, -2. The width is no hard limit: 123456 at width 4 is down to one significant digit,
    // yet still takes six characters as 100000.
    const struct {
        double v;
        std::size_t width;
        const char* text;
    } cases[] = {{1.0 / 3, 10, "0.33333333"},
                 {1.0 / 3, 30, "0.3333333333333333"},
                 {0.25, 10, "0.25"},
                 {5e-5, 10, "5E-05"},
                 {-2.5, 3, "-2"},
                 {123456.0, 4, "100000"},
                 {0, 10, "0"},
                 {0.1, 10, "0.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(fitting_text(c.v, c.width), c.text) << c.v << " " << c.width;
}

TEST(Numbers, OutOfRangeRaisesOverflow) {
    // Mantissa and exponent count together: 1e20 times 1e300 is too large though each part alone
    // is in range. The last text has an exponent too long for a 64-bit integer, which must still
    // overflow and not wrap round to a small one.
    for (const char* text :
         {"1e999", "-1e999", "1.8e308", "100000000000000000000e300", "1e99999999999999999999"})
        EXPECT_EQ(error_of([text] { read_number(text); }), 6) << text;
    // 1e39 is an ordinary double, so the narrower float range has to be checked separately.
    EXPECT_EQ(error_of([] { read_single("1e39"); }), 6);
    EXPECT_EQ(error_of([] { read_single("-3.5e38"); }), 6);
    // Below the range gives zero (or a denormal), never an error.
    EXPECT_EQ(read_single("1e-50"), 0.0f);
    EXPECT_GT(read_single("1e-40"), 0.0f);
    EXPECT_EQ(read_number("0.00000000000000000001e-400"), 0.0);
    // Slightly below the largest float, but nearest to it, so it rounds there without an error.
    EXPECT_EQ(read_single("3.4028234e38"), std::numeric_limits<float>::max());
}

TEST(Numbers, TheExponentMayBeWrittenWithD) {
    // read_number takes E only; read_number_ed takes D too, in either case, and reads the rest alike.
    const std::pair<const char*, double> cases[] = {
        {"1.0D+02", 100.0}, {"1.0d2", 100.0}, {"-2.5D-1", -0.25}, {"0.460000E-09", 0.46e-9},
        {"3D", 3.0},        {"5Dx", 5.0},     {"abc", 0.0},       {"nan", 0.0},
        {"inf", 0.0},       {"", 0.0},        {"7", 7.0},         {".5d0", 0.5},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(read_number_ed(text), value) << text;
    // To read_number the D is just the end of the number, so the exponent is lost and 1 remains.
    EXPECT_EQ(read_number("1.0D+02"), 1.0);
    EXPECT_EQ(error_of([] { read_number_ed("1D999"); }), 6);
    EXPECT_EQ(read_number_ed("1D-999"), 0.0);
    // Eighty digits with exponent -79 come to about 1.11; a reader that lost the exponent behind
    // such a long mantissa would give about 1.1e79.
    const std::string long_mantissa = std::string(80, '1') + "D-79";
    EXPECT_DOUBLE_EQ(read_number_ed(long_mantissa), read_number(std::string(80, '1') + "E-79"));
}

TEST(Numbers, RoundingAndCheckedConversions) {
    struct Case {
        double v;
        int expected;
    };
    // Ties go to the even neighbour, and the range is checked after rounding: 32766.5 becomes
    // 32766 and -32768.5 becomes -32768, so both fit 16 bits.
    const Case cases[] = {{2.5, 2},   {-2.5, -2},       {3.5, 4},           {0.5, 0},
                          {1.5, 2},   {-0.5, 0},        {2.4999999, 2},     {2.5000001, 3},
                          {-3.5, -4}, {32766.5, 32766}, {-32768.4, -32768}, {-32768.5, -32768}};
    for (const Case& c : cases) {
        EXPECT_EQ(round_half_even(c.v), c.expected) << c.v;
        EXPECT_EQ(to_int16(c.v), c.expected) << c.v;
        EXPECT_EQ(to_int32(c.v), c.expected) << c.v;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 32767.5 lies between 32767 and 32768, and the even one is out of range. NaN compares false
    // with every bound, so a check written as "below minimum or above maximum" would let it
    // through.
    for (double v : {32767.5, -32769.0, 40000.0, nan, inf, -inf})
        EXPECT_EQ(error_of([v] { to_int16(v); }), 6) << v;
    EXPECT_EQ(to_int32(32767.5), 32768);
    EXPECT_EQ(to_int32(2147483647.4), 2147483647);
    EXPECT_EQ(to_int32(-2147483648.5), -2147483647 - 1);
    for (double v : {2147483647.5, -2147483649.0, 1e10, nan})
        EXPECT_EQ(error_of([v] { to_int32(v); }), 6) << v;

    try {
        to_int16(1e6);
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.text(), "Overflow");
    }
}

TEST(Numbers, FreeFormatFields) {
    struct Case {
        const char* text;
        std::vector<double> values;
    };
    // Blanks, tabs, commas and line ends separate fields. A comma with no field before it stands
    // for a 0, even across a line end, so "1,\n,2" has three values. Blank lines add nothing, and
    // neither does the end of the text after a last comma.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}},
        {"1 2\t3", {1, 2, 3}},
        {"1, ,3", {1, 0, 3}},
        {"1,,3", {1, 0, 3}},
        {",5", {0, 5}},
        {"1\r\n2\n3\r4", {1, 2, 3, 4}},
        {"1,\n,2", {1, 0, 2}},
        {"  -1.5e2 , 12abc,abc", {-150, 12, 0}},
        {"\r\n\r\n  7  \r\n\r\n", {7}},
        {"1,", {1}},
        {"", {}},
    };
    for (const Case& c : cases) {
        FreeFormatCursor cursor(c.text);
        std::vector<double> got;
        // The loop tests whether the optional holds a value, so a field of 0 does not end it.
        while (auto v = cursor.next_number())
            got.push_back(*v);
        EXPECT_EQ(got, c.values) << '"' << c.text << '"';
    }
    // Which fields held a number: an empty field counts as 0; "abc", "-" and "." do not.
    FreeFormatCursor marks(" 12abc,,abc - . -.5");
    std::vector<bool> had;
    // The flag speaks of the field just returned, so it has to be read before the next call.
    while (marks.next_number())
        had.push_back(marks.last_field_had_number());
    EXPECT_EQ(had, (std::vector<bool>{true, true, false, false, false, true}));

    FreeFormatCursor cursor("1e999,2");
    EXPECT_EQ(error_of([&] { cursor.next_number(); }), 6);
}

TEST(Numbers, SameResultsUnderDecimalCommaLocale) {
    const char* chosen = nullptr;
    // The same locale goes by different names on different systems; setlocale returns null for one
    // that is not installed.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    check_number_forms();
    // The locale belongs to the whole process, so tests that run later would inherit it. EXPECT
    // failures do not leave the function, so this line is reached after them too.
    std::setlocale(LC_ALL, "C");
}

// The quick check of the import's first pass: where it says a value fits, the reading gives a
// value below 1e38 without raising; where only the reading can tell, it says so.
TEST(NumberChecks, BelowTenToThe38OnlyWhereTheReadingAgrees) {
    // True promises a value below 1e38; false means only that the reading must decide, so
    // "0.0E+01" may be false although it is 0. Leading zeros do not count as digits: "000123e35"
    // is 1.23e37 and passes, "000123e36" is 1.23e38 and does not. Zeros after the point lower the
    // size: "0.000001E43" is 1e37.
    struct Case {
        const char* text;
        bool quick;
    } cases[] = {
        {"0.57E-03", true},
        {"-12.5", true},
        {"1", true},
        {"", true},
        {"abc", true},
        {".", true},
        {"-", true},
        {"0", true},
        {"0.0E+00", true},
        {"0.0D-50", true},
        {"0.0E+01", false},
        {"0e400", false},
        {".5", true},
        {"5.", true},
        {"  +7d2", true},
        {"1E37", true},
        {"9.99E37", true},
        {"1E38", false},
        {"3.4E38", false},
        {"1D39", false},
        {"0.01E39", true},
        {"1E-400", true},
        {"1D-999999999", true},
        {"1E999", false},
        {"1.5E", true},
        {"1.5E+", true},
        {"2e-", true},
        {"000123e35", true},
        {"000123e36", false},
        {"1*2.5", true},
        {"0.000001E43", true},
        {"0.000001E44", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_number_ed_below_1e38(c.text), c.quick) << c.text;
        if (c.quick) {
            // This also shows that the reading does not raise, since an exception would fail the
            // test.
            EXPECT_LT(std::abs(read_number_ed(c.text)), 1e38) << c.text;
        }
    }
    // Every mantissa form with every exponent near the limits.
    const std::string mantissas[] = {"0", "00", "0.0", "1", "9.999", "0.0001", "-123.456", ".007", "4000."};
    const char* letters[] = {"E", "e", "D", "d"};
    for (const std::string& m : mantissas)
        for (const char* letter : letters)
            for (int e = -330; e <= 330; e += 7) {
                const std::string text = m + letter + std::to_string(e);
                // Undecided texts are left out because reading them may raise, as "1E328" does.
                if (!read_number_ed_below_1e38(text)) continue;
                EXPECT_LT(std::abs(read_number_ed(text)), 1e38) << text;
            }
}

} // namespace
