/*
 * Checks the text conventions of keyword files in both directions: building key lines and tokens,
 * and reading them back with a cursor. A token is a value with an optional repeat count before a
 * star, so "3*0." stands for three zeros. Odd counts are corrected instead of refused.
 */
#include "common/test_support.h"
#include "core/formats/keyword_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qx;
using namespace qx::core;

namespace {

TEST(KeywordSyntax, KeyLinesAndTokens) {
    EXPECT_EQ(Keyword_Line("GRAV"), "# GRAV");
    std::string line;
    // A count of 1 is written without a star, and each token brings its own trailing blank.
    Append_Token(line, "0.", 3);
    Append_Token(line, "2", 1);
    Append_Token(line, "1.E-05", 1000000);
    EXPECT_EQ(line, "3*0. 2 1000000*1.E-05 ");
}

TEST(KeywordSyntax, ReaderTakesRunsOfSeparatorsAsOne) {
    // Blanks, commas, tabs and line ends all separate, so ",,\t" yields no empty token between 2
    // and 1.5.
    KeywordTokenCursor c("  3*0. 2,,\t1.5\r\n\r\n 100*1000.  ,\n");
    std::vector<std::pair<std::int64_t, std::string>> got;
    while (auto t = c.next())
        got.emplace_back(t->count, std::string(t->value));
    const std::vector<std::pair<std::int64_t, std::string>> want = {
        {3, "0."}, {1, "2"}, {1, "1.5"}, {100, "1000."}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(c.at_end());
}

TEST(KeywordSyntax, RepeatCountsAreNearestWholeAndAtLeastOne) {
    // Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4. A count that is missing, not a
    // number, zero or negative becomes 1, and a huge one is capped at 2^62 so that it fits the
    // integer.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"*5", 1},    {"x*5", 1},   {"0*5", 1}, {"-2*5", 1},   {"2.5*1", 2},
        {"3.5*1", 4}, {"1.4*1", 1}, {"3*", 3},  {"1D1*2", 10}, {"1e300*2", std::int64_t{1} << 62},
    };
    for (const auto& [token, count] : cases) {
        KeywordTokenCursor c(token);
        const auto t = c.next();
        ASSERT_TRUE(t) << token;
        EXPECT_EQ(t->count, count) << token;
    }
    // The split is at the first star; later ones belong to the value.
    EXPECT_EQ(Split_Keyword_Token("2*3*4").value, "3*4");
    EXPECT_EQ(Keyword_Value(Split_Keyword_Token("2*").value), 0.0);
    EXPECT_EQ(Keyword_Value("1.0D+02"), 100.0);
    EXPECT_EQ(Keyword_Value("abc"), 0.0);
}

} // namespace
