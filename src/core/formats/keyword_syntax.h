#pragma once
// The value syntax of the simulator's keyword files (".nml", ".nlo"), shared by their writers and
// readers.
//
// A section is a key line ("# " and the key name) followed by value lines. A value line holds
// tokens: a value ("2.5", "3") or a run of equal values ("100*0.": the count, "*", the value), each
// token followed by one blank. Reals always carry a decimal point (point_numbers.h). Readers take
// tokens separated by blanks, tabs, commas or line ends, a run of separators counting as one.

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

// Reads tokens from keyword-file text by the token rule.
class KeywordTokenCursor {
public:
    explicit KeywordTokenCursor(std::string_view text, std::size_t position = 0)
        : text_(text), pos_(position < text.size() ? position : text.size()) {}

    // The next token, or nothing at the end of the text. A "*" splits the token into count and
    // value; a count that is not a positive whole number raises 13 naming the token.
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
