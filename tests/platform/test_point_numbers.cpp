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
    EXPECT_EQ(point_text(0.1), "0.1");
    EXPECT_EQ(point_text(1e-20), "1.E-20");
    EXPECT_EQ(point_text(1e15), "1.E+15");
}

TEST(PointNumbers, TextsAreCheckedAndGivenAPoint) {
    for (const char* ok : {"2.5", "-3", "+.5", "1E-18", "1.0E+05", "1000", "0", "7."})
        EXPECT_TRUE(is_number_text(ok)) << ok;
    for (const char* bad :
         {"", ".", "-", "1,5", "1 000", "1.2.3", "1e5", "1E", "1E+", "abc", "3.5-", "--1", "1E5.0"})
        EXPECT_FALSE(is_number_text(bad)) << bad;
    EXPECT_EQ(point_text(std::string_view("2.5")), "2.5");
    EXPECT_EQ(point_text(std::string_view(" 2400 ")), "2400.");
    EXPECT_EQ(point_text(std::string_view("1E-05")), "1.E-05");
    EXPECT_EQ(point_text(std::string_view("0.000")), "0.");
    EXPECT_EQ(point_text(std::string_view("")), "0.");
}

} // namespace
