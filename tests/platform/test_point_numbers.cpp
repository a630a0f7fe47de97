/*
 * Checks the text forms of numbers against tables of exact results. Values go through point_text,
 * which puts a decimal point into what it writes, or default_text, which adds none to whole
 * numbers; typed text is screened by is_number_text and can then be given its point by the text
 * form of point_text. Each loop streams its value, so a failing row names itself.
 */
#include "platform/point_numbers.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qx;

namespace {

TEST(PointNumbers, RealsAlwaysCarryAPoint) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0."},         {-0.0f, "0."},
        {2400.0f, "2400."},   {0.5f, "0.5"},
        {-0.25f, "-0.25"},    {1e-5f, "1.E-05"},
        {1.5e-5f, "1.5E-05"}, {1e7f, "1.E+07"},
        {-3.0f, "-3."},       {0.1f, "0.1"},
        {1000.0f, "1000."},   {123456.7f, "123456.7"},
        {1e-12f, "1.E-12"},   {1e-45f, "1.401298E-45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(point_text(c.value), c.text) << c.value;
    // These literals are doubles, which turn to the exponent form later than floats: 1e7f already
    // gives "1.E+07", while the double 31536000.0 stays "31536000.".
    EXPECT_EQ(point_text(0.1), "0.1");
    EXPECT_EQ(point_text(1e-20), "1.E-20");
    EXPECT_EQ(point_text(1e15), "1.E+15");
}

// A double keeps its fixed form up to fifteen digits before the point, as the keyword file's time
// lists and reals need (a year in seconds is 31536000, not 3.1536E+07).
TEST(PointNumbers, DoublesKeepFifteenDigitsBeforeTheExponentForm) {
    // 1234567890123456 has sixteen digits before the point, so it is rounded to fifteen
    // significant digits and written with an exponent. On the small side 0.0001 is still fixed and
    // 0.00001 is not.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {31536000.0, "31536000"},
        {-12345678.9, "-12345678.9"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1.23456789012346E+15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {-1.5e-7, "-1.5E-07"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e300, "1E+300"},
        {86400.5, "86400.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(default_text(c.value), c.text) << c.value;
    EXPECT_EQ(point_text(31536000.0), "31536000.");
}

TEST(PointNumbers, TextsAreCheckedAndGivenAPoint) {
    // The exponent needs a capital E and a whole number after it, which is why "1e5" and "1E5.0"
    // fail.
    for (const char* ok : {"2.5", "-3", "+.5", "1E-18", "1.0E+05", "1000", "0", "7."})
        EXPECT_TRUE(is_number_text(ok)) << ok;
    for (const char* bad :
         {"", ".", "-", "1,5", "1 000", "1.2.3", "1e5", "1E", "1E+", "abc", "3.5-", "--1", "1E5.0"})
        EXPECT_FALSE(is_number_text(bad)) << bad;
    // Outer spaces are dropped, the point goes in before the exponent, and empty text counts as
    // zero.
    EXPECT_EQ(point_text(std::string_view("2.5")), "2.5");
    EXPECT_EQ(point_text(std::string_view(" 2400 ")), "2400.");
    EXPECT_EQ(point_text(std::string_view("1E-05")), "1.E-05");
    EXPECT_EQ(point_text(std::string_view("0.000")), "0.");
    EXPECT_EQ(point_text(std::string_view("")), "0.");
}

} // namespace
