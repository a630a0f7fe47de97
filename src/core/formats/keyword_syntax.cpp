/*
 * Writes and parses the tokens of keyword files. KeywordTokenCursor walks the text once, cutting
 * out each token between separators and handing it to Split_Keyword_Token; the value stays text
 * until Keyword_Value turns it into a number.
 */
#include "core/formats/keyword_syntax.h"

#include "platform/numbers.h"

#include <charconv>
#include <cmath>

namespace qx::core {

namespace {

constexpr ByteSet make_delimiters() {
    ByteSet set{};
    for (unsigned char c : {' ', '\t', ',', '\r', '\n'})
        set[c] = true;
    return set;
}

constexpr ByteSet kDelimiters = make_delimiters();

bool separator(char c) {
    // Without the cast a byte above 127 would be a negative index where char is signed.
    return kDelimiters[static_cast<unsigned char>(c)];
}

} // namespace

std::string Keyword_Line(std::string_view key) {
    std::string s = "# ";
    s += key;
    return s;
}

void Append_Token(std::string& line, std::string_view value_text, std::int64_t count) {
    if (count != 1) {
        // The longest 64-bit count takes 20 characters, so the conversion fits.
        char buf[24];
        line.append(buf, std::to_chars(buf, buf + sizeof buf, count).ptr);
        line += '*';
    }
    line += value_text;
    line += ' ';
}

void KeywordTokenCursor::skip_separators() {
    while (pos_ < text_.size() && separator(text_[pos_]))
        ++pos_;
}

bool KeywordTokenCursor::at_end() {
    skip_separators();
    return pos_ >= text_.size();
}

std::optional<Keyword_Token> KeywordTokenCursor::next() {
    skip_separators();
    if (pos_ >= text_.size()) return std::nullopt;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !separator(text_[pos_]))
        ++pos_;
    // The token's value is a view into the cursor's text and must not outlive it.
    return Split_Keyword_Token(text_.substr(start, pos_ - start));
}

const ByteSet& Keyword_Delimiters() {
    return kDelimiters;
}

Keyword_Token Split_Keyword_Token(std::string_view token) {
    const std::size_t star = token.find('*');
    if (star == std::string_view::npos) return Keyword_Token{1, token};
    constexpr double kMaxCount = 4611686018427387904.0; // 2^62
    const double count = round_half_even(read_number_ed(token.substr(0, star)));
    // The negated test also catches NaN. "2.5*7." rounds to 2 copies, "*7." has no count and gives
    // 1, and the cap keeps the cast within 64 bits.
    const std::int64_t n = !(count >= 1)        ? 1
                           : count >= kMaxCount ? std::int64_t{1} << 62
                                                : static_cast<std::int64_t>(count);
    return Keyword_Token{n, token.substr(star + 1)};
}

double Keyword_Value(std::string_view value) {
    return read_number_ed(value);
}

} // namespace qx::core
