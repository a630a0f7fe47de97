#pragma once
// The value syntax of the simulator's keyword files (".nml", ".nlo"), shared by their writers and
// readers.
//
// A section is a key line ("# " and the key name) followed by value lines. A value line holds
// tokens: a value ("2.5", "3") or a run of equal values ("100*0.": the count, "*", the value), each
// token followed by one blank. Reals always carry a decimal point (point_numbers.h).
//
// The token rule, one for the writers, the result readers and the viewers: tokens are separated by
// blanks, tabs, commas or line ends (CR, LF), a run of separators counting as one (an empty field
// between two commas is no value). A token with an asterisk is a repeat: the part before the first
// "*" is the count, taken as the nearest whole number (half to even), a count below 1 counting as
// 1; the part after it is the value. A value is the leading number of its text, with an exponent
// introduced by "E" or "D" in either case; a text without a leading number is 0.

#include "platform/text_stream.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::core {

// "# " followed by the key.
std::string Keyword_Line(std::string_view key);

// Appends one token of `value_text` to `line`: the text and a blank when `count` is 1, otherwise the
// count in decimal, "*", the text and a blank.
void Append_Token(std::string& line, std::string_view value_text, std::int64_t count);

// A token as read: `count` copies of the value text `value`.
struct Keyword_Token {
    std::int64_t count = 1;
    std::string_view value;
};

// The separators of the token rule, for TextStream::next_token.
const ByteSet& Keyword_Delimiters();

// Splits a token into its count and value text (a token without "*" is one copy of itself). The
// count is never below 1 and at most 2^62; a count beyond the double range raises 6.
Keyword_Token Split_Keyword_Token(std::string_view token);

// The value of a value text ("abc" and "" read 0); a magnitude beyond the double range raises 6.
double Keyword_Value(std::string_view value);

// Reads tokens from keyword-file text by the token rule.
class KeywordTokenCursor {
public:
    explicit KeywordTokenCursor(std::string_view text, std::size_t position = 0)
        : text_(text), pos_(position < text.size() ? position : text.size()) {}

    // The next token, split by Split_Keyword_Token, or nothing at the end of the text.
    std::optional<Keyword_Token> next();

    // True when only separators are left.
    bool at_end();
    std::size_t position() const { return pos_; }

private:
    void skip_separators();
    std::string_view text_;
    std::size_t pos_;
};

} // namespace qx::core
