/*
 * Checks the conversions between Windows-1252 bytes and UTF-8 text, and the helpers that count,
 * cut and compare text. Round trips over all 256 byte values are backed by pinned pairs, because a
 * round trip alone would also pass with two entries swapped in both directions. Text that has no
 * Windows-1252 form or is not valid UTF-8 must raise error 5. Fixed-width fields are measured in
 * converted bytes, while the UTF-8 helpers count whole characters.
 */
#include "common/test_support.h"
#include "platform/codepage.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qx::test::error_of;

using namespace qx;

std::string all_bytes() {
    std::string s;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        s.push_back(static_cast<char>(b));
    return s;
}

TEST(Codepage, EveryByteDecodesToOneCharacterAndEncodesBack) {
    const std::string bytes = all_bytes();
    const std::string utf8 = cp1252_to_utf8(bytes);
    EXPECT_EQ(utf8_length(utf8), 256u);
    EXPECT_EQ(utf8_to_cp1252(utf8), bytes);

    // Byte by byte as well, so a wrong entry cannot hide behind a neighbour.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string c = cp1252_to_utf8(one);
        EXPECT_EQ(utf8_length(c), 1u) << b;
        EXPECT_EQ(utf8_to_cp1252(c), one) << b;
    }
}

TEST(Codepage, KnownCharacters) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    // Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; they decode to the
    // control character of the same number, which lets every byte survive the round trip.
    const Case cases[] = {
        {0x41, "A"},      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x82, "\u201A"}, {0x8D, "\u008D"},
        {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x96, "\u2013"}, {0x9D, "\u009D"}, {0x9F, "\u0178"},
        {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252_to_utf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int(c.byte);
        EXPECT_EQ(utf8_to_cp1252(c.utf8), std::string(1, static_cast<char>(c.byte))) << int(c.byte);
    }
    // Long mixed text exercises the ASCII fast path around multi-byte characters.
    const std::string text = "Caf\xE9 costs 5\x80, quoted \x93" + std::string(40, 'x') + "\x94.";
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(text)), text);
    EXPECT_EQ(cp1252_to_utf8("Caf\xE9"), "Caf\u00E9");
}

TEST(Codepage, UnencodableTextRaisesInsteadOfReplacing) {
    try {
        utf8_to_cp1252("ab\u4E2Dcd");
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_NE(e.text().find("U+4E2D"), std::string::npos) << e.text();
    }
    // U+0080 has no byte (0x80 is the euro sign), nor has a character beyond the BMP.
    EXPECT_EQ(error_of([] { utf8_to_cp1252("\u0080"); }), 5);
    EXPECT_EQ(error_of([] { utf8_to_cp1252("\U0001F600"); }), 5);
    // Invalid UTF-8: stray continuation, truncated sequence, overlong form, encoded surrogate.
    for (const char* bad : {"a\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"})
        EXPECT_EQ(error_of([bad] { utf8_to_cp1252(bad); }), 5) << bad;
}

TEST(Codepage, FixedWidthCountsBytesAfterConversion) {
    // The first text is 5 bytes in UTF-8 but 3 once converted, so two spaces fill the width of 5.
    EXPECT_EQ(fixed_field_bytes("\u00E9t\u00E9", 5), "\xE9t\xE9  ");
    EXPECT_EQ(fixed_field_bytes("\u20ACuro", 2), "\x80u");
    EXPECT_EQ(fixed_field_bytes("", 3), "   ");
    EXPECT_EQ(fixed_field_bytes("abc", 0), "");
    EXPECT_EQ(error_of([] { fixed_field_bytes("\u4E2D", 4); }), 5);

    const std::string raw = "AB\xE9\x80XYZ";
    // Positions start at 1, so bytes 3 and 4 are E9 and 80. A field running past the 7 bytes is
    // cut short, and one starting after them is empty.
    EXPECT_EQ(cp1252_field(raw, 3, 2), "\u00E9\u20AC");
    EXPECT_EQ(cp1252_field(raw, 6, 10), "YZ");
    EXPECT_EQ(cp1252_field(raw, 9, 2), "");
}

TEST(TextUnits, CharactersAreCountedAndCutWhole) {
    const std::string text = "\u00E9\u20AC\U0001F600x"; // 2, 3, 4 and 1 bytes
    EXPECT_EQ(utf8_length(""), 0u);
    EXPECT_EQ(utf8_length(text), 4u);
    // The first two characters take 2 + 3 = 5 bytes.
    EXPECT_EQ(utf8_prefix_bytes(text, 2), 5u);
    EXPECT_EQ(utf8_left(text, 3), "\u00E9\u20AC\U0001F600");
    EXPECT_EQ(utf8_right(text, 2), "\U0001F600x");
    EXPECT_EQ(utf8_left(text, 9), text);
    EXPECT_EQ(utf8_right(text, 9), text);
    EXPECT_EQ(utf8_left(text, 0), "");
}

TEST(TextUnits, OnlyAsciiLettersFold) {
    EXPECT_EQ(fold_case("Model.QX1 \u00C4"), "model.qx1 \u00C4");
    EXPECT_EQ(upper_case("basin.qx1 \u00E4"), "BASIN.QX1 \u00E4");
    EXPECT_TRUE(equal_nocase("BASIN.Qx1", "basin.qX1"));
    EXPECT_FALSE(equal_nocase("\u00C4", "\u00E4"));
    EXPECT_TRUE(ends_with_nocase("a/BASIN.QX1", ".qx1"));
    // The text is shorter than the suffix, so the comparison must not reach before its start.
    EXPECT_FALSE(ends_with_nocase("x1", ".qx1"));
}

} // namespace
