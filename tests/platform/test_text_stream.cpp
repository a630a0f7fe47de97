/*
 * Checks reading a text by whole lines and by tokens from one stream, where both kinds of read
 * share a single position. Most texts come from memory with a window of 16 or 8 bytes, so that
 * short samples already cross its edge; the last test opens a real file. The tests also pin down
 * how line ends are counted, how a saved position brings back its line number, and how the end
 * differs: a line read past it raises error 62, a token read returns an empty text.
 */
#include "platform/runtime_error.h"
#include "platform/text_stream.h"

#include "common/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qx;
using qx::test::error_of;

constexpr ByteSet delimiters() {
    ByteSet set{};
    // Going through unsigned char keeps the index from being negative for bytes above 127.
    for (unsigned char c : {' ', '\t', ',', '\r', '\n'})
        set[c] = true;
    return set;
}
constexpr ByteSet kDelims = delimiters();

// Stops at the first empty token, which only the end of the text gives, since runs of delimiters
// are skipped. Each view is copied before the next read.
std::vector<std::string> tokens(TextStream& in) {
    std::vector<std::string> got;
    for (std::string_view t; !(t = in.next_token(kDelims)).empty();)
        got.emplace_back(t);
    return got;
}

// Every case runs with a window of 16 bytes, so tokens and line ends straddle refills.
TEST(TextStream, LinesAndTokensAcrossWindowsAndLineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
        std::vector<std::string> tokens;
    };
    // At 40 bytes it is longer than two windows of 16, so it must be put together across refills.
    const std::string long_token(40, 'x');
    const Case cases[] = {
        {"a b\r\nc\r\n", {"a b", "c"}, {"a", "b", "c"}},
        {"a b\nc\n", {"a b", "c"}, {"a", "b", "c"}},
        {"a b\rc\r", {"a b", "c"}, {"a", "b", "c"}},
        {"a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}, {"a", "b", "c"}},
        {"1,,2\t 3", {"1,,2\t 3"}, {"1", "2", "3"}},
        {long_token + " 5", {long_token + " 5"}, {long_token, "5"}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        TextStream lines = TextStream::from_bytes(c.bytes, "t", 16);
        std::vector<std::string> got;
        while (!lines.eof())
            got.push_back(lines.line_input());
        EXPECT_EQ(got, c.lines) << c.bytes;
        EXPECT_EQ(error_of([&] { lines.line_input(); }), 62);
        // Tokens need a stream of their own, as the first one has been read to its end.
        TextStream toks = TextStream::from_bytes(c.bytes, "t", 16);
        EXPECT_EQ(tokens(toks), c.tokens) << c.bytes;
    }
}

TEST(TextStream, ALineReadAfterATokenReturnsTheRestOfItsLine) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const std::string text = std::string("1 2 rest of line") + end + "3" + end + "# NEXT" + end;
        TextStream in = TextStream::from_bytes(text, "t", 16);
        EXPECT_EQ(in.next_token(kDelims), "1");
        EXPECT_EQ(in.next_token(kDelims), "2");
        EXPECT_EQ(in.line_input(), "rest of line");
        EXPECT_EQ(in.next_token(kDelims), "3");
        EXPECT_EQ(in.line_input(), ""); // the token ended its line
        EXPECT_EQ(in.line_input(), "# NEXT");
        EXPECT_TRUE(in.eof());
    }
    // After a CR only an LF is dropped: "\r\r" is two line ends.
    TextStream in = TextStream::from_bytes("a\r\rb", "t", 16);
    EXPECT_EQ(in.line_input(), "a");
    EXPECT_EQ(in.line_input(), "");
    EXPECT_EQ(in.line_input(), "b");
}

TEST(TextStream, TheEndOfTheFileEndsAToken) {
    TextStream in = TextStream::from_bytes("1 2", "t", 16);
    EXPECT_EQ(in.next_token(kDelims), "1");
    EXPECT_EQ(in.next_token(kDelims), "2");
    EXPECT_EQ(in.next_token(kDelims), "");
    EXPECT_TRUE(in.eof());
}

TEST(TextStream, CountsLinesAndMarksLineStarts) {
    TextStream in = TextStream::from_bytes("1\r\n2 3\n\n# K\r4", "t", 16);
    std::vector<std::pair<std::string, std::uint64_t>> got;
    std::vector<bool> starts;
    for (std::string_view t; !(t = in.next_token(kDelims)).empty();) {
        got.emplace_back(std::string(t), in.token_line());
        starts.push_back(in.token_at_line_start());
    }
    const std::vector<std::pair<std::string, std::uint64_t>> want = {{"1", 1}, {"2", 2}, {"3", 2},
                                                                     {"#", 4}, {"K", 4}, {"4", 5}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(starts, (std::vector<bool>{true, true, false, true, false, true}));
}

TEST(TextStream, TellAndSeekGoBackWithTheLineCount) {
    std::string text;
    for (int n = 1; n <= 50; ++n)
        text += std::to_string(n) + "\r\n";
    TextStream in = TextStream::from_bytes(text, "t", 16);
    for (int n = 0; n < 3; ++n)
        in.next_token(kDelims);
    const TextStream::Mark mark = in.tell();
    for (int n = 0; n < 40; ++n)
        in.next_token(kDelims);
    EXPECT_EQ(in.next_token(kDelims), "44");
    in.seek(mark);
    EXPECT_EQ(in.line_input(), "");
    EXPECT_EQ(in.next_token(kDelims), "4");
    EXPECT_EQ(in.token_line(), 4u);
}

TEST(TextStream, FindsTheNextLineWithAPrefix) {
    TextStream in = TextStream::from_bytes("# A\r\n1 # B\r\n2\r\n# B2\r\n3\r\n", "t", 8);
    // The prefix counts only at the start of a line, so "1 # B" is passed over. The found line is
    // returned whole and consumed, which leaves "3" as the next token.
    EXPECT_EQ(in.next_line_starting_with("# B"), "# B2");
    EXPECT_EQ(in.next_token(kDelims), "3");
    EXPECT_EQ(in.next_line_starting_with("#"), std::nullopt);
}

TEST(TextStream, OpensFilesWithoutRegardToCase) {
    test::TempDir dir;
    test::write_bytes(dir / "Result.NLO", "7 8\r\n");
    TextStream in(dir / "result.nlo");
    // The size is in bytes with the line end: 3 for "7 8" and 2 for CR LF.
    EXPECT_EQ(in.size(), 5u);
    EXPECT_EQ(tokens(in), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(error_of([&] { TextStream missing(dir / "none.nlo"); }), 53);
}

} // namespace
