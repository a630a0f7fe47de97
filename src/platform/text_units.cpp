/*
 * Folds ASCII case, compares and trims text, and cuts UTF-8 text by characters. Case folding
 * changes single bytes in place, so lengths stay the same and the bytes of non-ASCII characters
 * are left alone.
 */
#include "platform/text_units.h"

#include <algorithm>

namespace qx {

std::string fold_case(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = ascii_lower(c);
    return r;
}

std::string upper_case(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = ascii_upper(c);
    return r;
}

bool equal_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

bool ends_with_nocase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && equal_nocase(text.substr(text.size() - tail.size()), tail);
}

// The result is a view into `s`, so it lives no longer than that text.
std::string_view strip_blanks(std::string_view s, std::string_view blanks) {
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

std::size_t utf8_length(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        n += !utf8_continuation(c);
    return n;
}

// Stops at the lead byte of the character after the first n: in "aéb" (4 bytes) n = 2 gives 3, the
// index of "b".
std::size_t utf8_prefix_bytes(std::string_view utf8, std::size_t n) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8_continuation(utf8[i])) continue;
        if (chars == n) return i;
        ++chars;
    }
    return utf8.size();
}

std::string utf8_left(std::string_view utf8, std::size_t n) {
    return std::string(utf8.substr(0, utf8_prefix_bytes(utf8, n)));
}

// The cap at the length keeps the unsigned subtraction from wrapping when n is larger.
std::string utf8_right(std::string_view utf8, std::size_t n) {
    const std::size_t length = utf8_length(utf8);
    return std::string(utf8.substr(utf8_prefix_bytes(utf8, length - std::min(n, length))));
}

} // namespace qx
