#include "core/formats/keyword_syntax.h"

#include "platform/runtime_error.h"

#include <charconv>

namespace qx::core {

namespace {

bool separator(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

} // namespace

std::string Keyword_Line(std::string_view key) {
    std::string s = "# ";
    s += key;
    return s;
}

void Append_Token(std::string& line, std::string_view value_text, std::int64_t count) {
    if (count != 1) {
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
    const std::string_view token = text_.substr(start, pos_ - start);
    const std::size_t star = token.find('*');
    if (star == std::string_view::npos) return Keyword_Token{1, token};
    std::int64_t count = 0;
    const auto [p, ec] = std::from_chars(token.data(), token.data() + star, count);
    if (star == 0 || ec != std::errc() || p != token.data() + star || count < 1)
        raise(13, "Type mismatch: the repeat count of \"" + std::string(token) + "\" is not a whole number");
    return Keyword_Token{count, token.substr(star + 1)};
}

} // namespace qx::core
