#pragma once
// The one ASCII case fold and the one UTF-8 character count of the program. Names are compared
// without regard to case by folding A-Z only (as the Windows program compared file names and keys);
// texts in memory are UTF-8, and "characters" are counted by their lead bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

// ---- ASCII case ------------------------------------------------------------------------------

constexpr char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with A-Z made lower case (the folded form every case-blind comparison uses).
std::string fold_case(std::string_view s);
// The text with a-z made upper case (captions that show a name in capitals).
std::string upper_case(std::string_view s);
bool equal_nocase(std::string_view a, std::string_view b);
// True when `text` ends in `tail`, compared without regard to case.
bool ends_with_nocase(std::string_view text, std::string_view tail);

// The text without the leading and trailing characters found in `blanks` (blanks and tabs unless
// told).
std::string_view strip_blanks(std::string_view s, std::string_view blanks = " \t");

// ---- UTF-8 characters ------------------------------------------------------------------------

// True for the bytes that continue a character (10xxxxxx) and so start none.
constexpr bool utf8_continuation(char c) noexcept {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The number of characters of UTF-8 text.
std::size_t utf8_length(std::string_view utf8);

// The number of bytes the first `n` characters take (the whole text when it has fewer).
std::size_t utf8_prefix_bytes(std::string_view utf8, std::size_t n);

// The first `n` characters, the last `n` characters (the whole text when it has fewer).
std::string utf8_left(std::string_view utf8, std::size_t n);
std::string utf8_right(std::string_view utf8, std::size_t n);

} // namespace qx
