/*
 * Pins the exact bytes that the fixed-width, exponent and wrapped-array printers put into a
 * TextOut. Two helpers print one value into a fresh writer and return what it holds, so padding,
 * sign blank and line end are compared in one string. The array test keeps its own writers,
 * because that printer also takes the start index by reference and may change it.
 */
#include "platform/number_print.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qx;

TextOut writer() {
    return TextOut("unused.txt", TextOut::Mode::Output);
}

template <class T> std::string fixed(int width, T v, bool new_line = false) {
    TextOut out = writer();
    Print_Fixed_String(out, static_cast<std::int16_t>(width), v, new_line);
    return out.bytes();
}

template <class T> std::string exp_form(int width, T v) {
    TextOut out = writer();
    Print_Exp_Number(out, static_cast<std::int16_t>(width), v, false);
    return out.bytes();
}

TEST(NumberPrint, FixedString) {
    EXPECT_EQ(fixed(3, -1), " -1");
    EXPECT_EQ(fixed(3, 0), "  0");
    EXPECT_EQ(fixed(3, 100), " 100"); // longer than the width: written whole
    EXPECT_EQ(fixed(3, std::int16_t{5}, true), "  5\r\n");
    EXPECT_EQ(fixed(6, 0.5f), "    .5");
    EXPECT_EQ(fixed(6, -0.25), "  -.25");
    EXPECT_EQ(fixed(8, 1e30f), "   1E+30");
    EXPECT_EQ(fixed(0, 7L), " 7");
}

TEST(NumberPrint, ExpNumber) {
    EXPECT_EQ(exp_form(14, 12.5), std::string(9, ' ') + " 12.5");
    // The sign-blank form must be shorter than the width: " 123456789" has 10 characters, so width
    // 10 turns to the exponent form and width 11 does not.
    EXPECT_EQ(exp_form(10, 123456789), "1.235E+08 ");
    EXPECT_EQ(exp_form(10, -123456789), "-1.23E+08 ");
    EXPECT_EQ(exp_form(11, 123456789), "  123456789"); // fits: the sign-blank form
    EXPECT_EQ(exp_form(10, 1e30f), "     1E+30");
    EXPECT_EQ(exp_form(12, 0.000123456789), "1.23457E-04 ");
    // The decimals are the width less 7, and one less for a minus sign: 9 - 7 - 1 = 1. The third
    // exponent digit is not counted, so the text takes 10 characters.
    EXPECT_EQ(exp_form(9, -1.5e-300), "-1.5E-300 ");
    EXPECT_EQ(exp_form(7, 1234567.0f), "1.E+06 "); // no decimals left, the point stays
    EXPECT_EQ(exp_form(12, 9.9999999e10), "1.00000E+11 ");

    TextOut out = writer();
    Print_Exp_Number(out, 5, 123456, true);
    EXPECT_EQ(out.bytes(), "1.E+05 \r\n");
}

std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::size_t end = s.find("\r\n", pos);
        // A last line without a line end still counts; pos then passes the size and the loop ends.
        if (end == std::string::npos) end = s.size();
        lines.push_back(s.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST(NumberPrint, WrappedArray) {
    std::vector<float> values(45); // a 1-based array: element i is values[i - 1]
    for (int i = 0; i < 45; ++i)
        values[static_cast<std::size_t>(i)] = static_cast<float>(i + 1) / 4;

    TextOut out = writer();
    std::int16_t start = 0;
    Print_Wrapped_Array(out, 45, values, 1, start);
    EXPECT_EQ(start, 1);
    const std::vector<std::string> lines = lines_of(out.bytes());
    ASSERT_EQ(lines.size(), 3u);
    // Lines hold 20 values of 14 columns, so 45 values give lines of 20, 20 and 5.
    EXPECT_EQ(lines[0].size(), 20u * 14);
    EXPECT_EQ(lines[2].size(), 5u * 14);
    EXPECT_EQ(lines[0].substr(0, 28), "          0.25           0.5");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 14), "         11.25");
    EXPECT_EQ(out.bytes().substr(out.bytes().size() - 2), "\r\n");

    // Exactly 20 values: one line, no empty line after it.
    TextOut twenty = writer();
    std::int16_t one = 1;
    Print_Wrapped_Array(twenty, 20, values, 1, one);
    EXPECT_EQ(lines_of(twenty.bytes()).size(), 1u);
    EXPECT_EQ(twenty.bytes().size(), 20u * 14 + 2);

    // A start in the middle, the widest single form filling its 13 columns, and a 0-based buffer
    // whose index 0 is unused.
    const float zero_based[] = {99.0f, -1.0f, -1.234567e-20f, 3.0f};
    TextOut tail = writer();
    // Base 0 makes element i zero_based[i], so elements 2 and 3 are printed and -1.0f is passed
    // over.
    std::int16_t from = 2;
    Print_Wrapped_Array(tail, 3, zero_based, 0, from);
    EXPECT_EQ(tail.bytes(), " -1.234567E-20             3\r\n");

    // Start beyond Count writes nothing; an index outside the values raises 9 before writing.
    TextOut none = writer();
    std::int16_t late = 4;
    Print_Wrapped_Array(none, 3, zero_based, 0, late);
    EXPECT_EQ(none.bytes(), "");
    std::int16_t s = 1;
    try {
        Print_Wrapped_Array(none, 46, values, 1, s);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(none.bytes(), "");
}

} // namespace
