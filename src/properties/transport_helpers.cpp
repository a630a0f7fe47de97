/*
 * Trims blanks and tabs from a text and tests, by walking one index over it, whether all of it is
 * one number; nothing is converted.
 */
#include "properties/transport_helpers.h"

#include <cctype>

namespace qx::properties::transport {

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

bool whole_number(const std::string& text, bool exponent) {
    const std::string t = trim(text);
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t n = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        n += digits();
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass but "." and "-" do
    // not.
    if (n == 0) return false;
    if (exponent && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Leftover characters refuse the text: "1.2.3" stops at its second point.
    return i == t.size();
}

} // namespace qx::properties::transport
