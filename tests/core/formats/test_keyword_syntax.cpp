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
    Append_Token(line, "0.", 3);
    Append_Token(line, "2", 1);
    Append_Token(line, "1.E-05", 1000000);
    EXPECT_EQ(line, "3*0. 2 1000000*1.E-05 ");
}

TEST(KeywordSyntax, ReaderTakesRunsOfSeparatorsAsOne) {
    KeywordTokenCursor c("  3*0. 2,,\t1.5\r\n\r\n 100*1000.  ,\n");
    std::vector<std::pair<std::int64_t, std::string>> got;
    while (auto t = c.next())
        got.emplace_back(t->count, std::string(t->value));
    const std::vector<std::pair<std::int64_t, std::string>> want = {
        {3, "0."}, {1, "2"}, {1, "1.5"}, {100, "1000."}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(c.at_end());
}

TEST(KeywordSyntax, ABadRepeatCountIsATypeMismatch) {
    for (const char* bad : {"*5", "x*5", "0*5", "-2*5", "2.5*1"}) {
        KeywordTokenCursor c(bad);
        EXPECT_EQ(test::error_of([&] { c.next(); }), 13) << bad;
    }
}

} // namespace
