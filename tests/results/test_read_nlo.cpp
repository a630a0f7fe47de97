/*
 * Reads number lists from in-memory result text and checks what lands in the global arrays:
 * ReadKleinArray fills the flat Klein_Array, ReadGrossArray the three-dimensional NLO_Array. Both
 * go on from the stream's current position, which Find_Key_Line moves behind a key line, so the
 * order of calls on one stream matters. Failures return false and are recorded as error numbers by
 * the fixture. The last test compares the grid counts of a result file with those of the model.
 */
#include "results_fixture.h"

#include <vector>

namespace {

using namespace qx;
using namespace qx::results;
using qx::test::ResultsFixture;

// Copies the global list so that it can be compared as a whole with an expected vector.
std::vector<float> list() {
    return {Klein_Array.all().begin(), Klein_Array.all().end()};
}

using ReadNLO = ResultsFixture;

TEST_F(ReadNLO, TokensAndRepeatsByTheTokenRule) {
    struct Case {
        std::string text;
        int count;
        std::vector<float> values;
    };
    // A count before the star repeats the value after it, and empty fields between delimiters are
    // skipped. In the sixth case "2*" without a value gives two zeros, a D exponent reads like an
    // E, and the word abc gives 0, five values in all. "2.5*1 3.5*2" gives two ones and four twos.
    const Case cases[] = {
        {"3*1.5 2.0\r\n", 4, {1.5f, 1.5f, 1.5f, 2.0f}},
        {"1,,2\r\n", 2, {1, 2}},
        {"1 , 2\r\n\r\n", 2, {1, 2}},
        {"1\n\n2\n", 2, {1, 2}},
        {"1\r2\r", 2, {1, 2}},
        {"2* 1.0E+02 1.0D+02 abc\r\n", 5, {0, 0, 100, 100, 0}},
        {"10*0. 7\r\n", 4, {0, 0, 0, 0}},
        {"2.5*1 3.5*2\r\n", 6, {1, 1, 2, 2, 2, 2}}, // counts nearest, half to even
        {"0*4 -3*5 *6\r\n", 3, {4, 5, 6}},          // counts below 1 count as 1
        {"1 2 3", 3, {1, 2, 3}},                    // the last token needs no delimiter
    };
    for (const Case& c : cases) {
        TextStream in = TextStream::from_bytes(c.text, "f.nlo", 16);
        ASSERT_TRUE(ReadKleinArray(c.count, in, "# X")) << c.text;
        EXPECT_EQ(list(), c.values) << c.text;
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(ReadNLO, AFullListDropsPendingCopiesAndTheNextReadTakesTheNextToken) {
    // Four of the ten zeros fill the first list and the other six are dropped, so the second read
    // gets 7 and 8 and not 0 and 0.
    TextStream in = TextStream::from_bytes("10*0. 7 8\r\n", "f.nlo");
    ASSERT_TRUE(ReadKleinArray(4, in));
    ASSERT_TRUE(ReadKleinArray(2, in));
    EXPECT_EQ(list(), (std::vector<float>{7, 8}));
}

TEST_F(ReadNLO, ALineReadAfterAListReturnsTheRestOfItsLine) {
    TextStream in = TextStream::from_bytes("# DELX\r\n1 2\r\n3\r\n# DELY\r\n4 5 tail\r\n# DELZ\r\n", "f.nlo");
    ASSERT_TRUE(Find_Key_Line(in, "# DELX"));
    ASSERT_TRUE(ReadKleinArray(3, in));
    // A list ends in the middle of its line, so one line_input is needed to finish that line
    // before the next key line can be read. Here the rest is empty, further down it is "tail".
    EXPECT_EQ(in.line_input(), "");
    EXPECT_EQ(in.line_input(), "# DELY");
    ASSERT_TRUE(ReadKleinArray(2, in));
    EXPECT_EQ(in.line_input(), "tail");
    EXPECT_EQ(in.line_input(), "# DELZ");
}

TEST_F(ReadNLO, GridOrderIsFileOrderFirstIndexFastest) {
    // A value equals its place in the file: i + 2(j - 1) + 4(k - 1), for example 2 + 2 + 4 = 8 for
    // (2, 2, 2).
    TextStream in = TextStream::from_bytes("1 2 3 4\r\n5 6 7 8\r\n", "f.nlo");
    ASSERT_TRUE(ReadGrossArray(2, 2, 2, in));
    EXPECT_EQ(NLO_Array(1, 1, 1), 1);
    EXPECT_EQ(NLO_Array(2, 1, 1), 2);
    EXPECT_EQ(NLO_Array(1, 2, 1), 3);
    EXPECT_EQ(NLO_Array(2, 2, 1), 4);
    EXPECT_EQ(NLO_Array(1, 1, 2), 5);
    EXPECT_EQ(NLO_Array(2, 2, 2), 8);
}

TEST_F(ReadNLO, ABlockNeverReadsIntoTheNextKey) {
    struct Case {
        std::string text;
        std::string where; // the file and line the message names
    };
    // Four values are wanted and three are there. In the first case the nines behind the next key
    // would complete the count if the reader passed over that key. The other two differ in the
    // last line end, which moves the reported line from 3 to 4.
    const Case cases[] = {
        {"# TEMP\r\n1 2\r\n3\r\n# PRES\r\n9 9 9 9\r\n", "\"f.nlo\", line 4"},
        {"# TEMP\r\n1 2\r\n3\r\n", "\"f.nlo\", line 4"},
        {"# TEMP\r\n1 2\r\n3", "\"f.nlo\", line 3"},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        // The single 42 marks the old contents: a block must be complete before the array is
        // resized or written.
        NLO_Array.redim({1, 1}, {1, 1}, {1, 1});
        NLO_Array(1, 1, 1) = 42;
        TextStream in = TextStream::from_bytes(c.text, "f.nlo");
        ASSERT_TRUE(Find_Key_Line(in, "# TEMP"));
        EXPECT_FALSE(ReadGrossArray(2, 2, 1, in, "# TEMP")) << c.text;
        ASSERT_EQ(errors(), std::vector<int>{62}) << c.text;
        const std::string text = ui.of_kind("error")[0].text;
        EXPECT_NE(text.find(c.where), std::string::npos) << text;
        EXPECT_NE(text.find("\"# TEMP\""), std::string::npos) << text;
        EXPECT_EQ(NLO_Array.size(), 1u); // nothing stored
        EXPECT_EQ(NLO_Array(1, 1, 1), 42);
    }
}

TEST_F(ReadNLO, RetryRereadsTheWholeField) {
    // The value beyond the single range fails; Retry reads from the block's start again (and fails
    // again), then Continue stores nothing.
    ui.answer(0).answer(1);
    TextStream in = TextStream::from_bytes("1 2\r\n1E39\r\n", "f.nlo");
    EXPECT_FALSE(ReadKleinArray(3, in));
    // The second 6 shows that the retry met 1E39 again; going on behind it would have found only
    // the end of the text.
    ASSERT_EQ(errors(), (std::vector<int>{6, 6}));
    EXPECT_NE(ui.of_kind("error")[0].text.find("\"f.nlo\", line 2"), std::string::npos);
    EXPECT_EQ(Klein_Array.size(), 0u);
}

TEST_F(ReadNLO, ValuesBeyondTheSingleRangeOverflow) {
    // The largest single is about 3.4028E38, so 3.5E38 is just beyond it, while 1e999 exceeds even
    // a double.
    for (const char* text : {"3.5E38", "-1D39", "2*1e999"}) {
        ui.calls.clear();
        TextStream in = TextStream::from_bytes(text, "f.nlo");
        EXPECT_FALSE(ReadKleinArray(1, in)) << text;
        EXPECT_EQ(errors(), std::vector<int>{6}) << text;
    }
}

TEST_F(ReadNLO, FindsKeysByPrefixAndNotesTheGridCounts) {
    TextStream in = TextStream::from_bytes(
        "# TITLE\r\n x\r\n# I0\r\n       4\r\n# J0\r\n       3\r\n# K0\r\n       2\r\n# PORX\r\n1\r\n",
        "f.nlo");
    Result_Grid g;
    // The counts are picked up from the I0, J0 and K0 lines passed on the way, and "# PORX"
    // matches as the first line that starts with the key.
    ASSERT_TRUE(Find_Key_Line(in, "# POR", &g));
    EXPECT_EQ(g.I0, 4);
    EXPECT_EQ(g.J0, 3);
    EXPECT_EQ(g.K0, 2);
    EXPECT_EQ(InputNumber(in), "1");
    EXPECT_EQ(InputNumber(in), "");
    TextStream again = TextStream::from_bytes("# temp\r\n1\r\n", "f.nlo");
    EXPECT_FALSE(Find_Key_Line(again, "# TEMP")); // case-sensitive
}

TEST_F(ReadNLO, AResultFileOfAnotherGridIsRefused) {
    grid(4, 3, 2);
    EXPECT_EQ(Model_Result_Counts(), (std::array<std::int32_t, 3>{4, 3, 2}));
    Check_Result_Grid("f.nlo", {4, 3, 2}, Model_Result_Counts());
    // A file that states no counts is accepted for whatever grid the model has.
    Check_Result_Grid("f.nlo", {0, 0, 0}, Model_Result_Counts());
    try {
        // Both grids have 24 cells, so the refusal must come from comparing the single counts, not
        // the total.
        Check_Result_Grid("f.nlo", {4, 2, 3}, Model_Result_Counts());
        FAIL();
    } catch (const Refusal& e) {
        EXPECT_NE(e.text().find("f.nlo"), std::string::npos);
        EXPECT_NE(e.text().find("4 x 2 x 3"), std::string::npos);
        EXPECT_NE(e.text().find("4 x 3 x 2"), std::string::npos);
    }
    grid(4, 3, 2, 1); // a vertical section: rows and layers exchanged
    Check_Result_Grid("f.nlo", {4, 2, 3}, Model_Result_Counts());
}

} // namespace
