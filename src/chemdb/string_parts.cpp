/*
 * Cuts blank-trimmed parts out of delimited lines with 1-based positions, where 0 stands for "not
 * found". Both public functions walk the line with the same position search, which resumes one
 * character after the last hit and not behind the whole delimiter, so hits may overlap. No state
 * is kept between calls.
 */
#include "chemdb/string_parts.h"

namespace qx::chemdb {

std::string trim_blanks(std::string_view s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    const auto b = s.find_last_not_of(' ');
    return std::string(s.substr(a, b - a + 1));
}

namespace {

// 1-based position of `what` in `s` searching from `from` (1-based), 0 when absent.
std::size_t instr(std::size_t from, const std::string& s, const std::string& what) {
    if (from < 1) from = 1;
    // One past the last character is still a legal start, which is where the search lands after a
    // delimiter that ends the line.
    if (from > s.size() + 1) return 0;
    const std::size_t p = s.find(what, from - 1);
    return p == std::string::npos ? 0 : p + 1;
}

// Text from 1-based position a to b inclusive (empty when b < a).
std::string mid(const std::string& s, std::size_t a, std::size_t b) {
    if (a < 1) a = 1;
    if (a > s.size() || b < a) return {};
    return s.substr(a - 1, std::min(b, s.size()) - a + 1);
}

} // namespace

std::int16_t Search_In_String(const std::string& sLine, const std::string& sSearch) {
    if (sSearch.empty()) return 0;
    std::int16_t count = 0;
    std::size_t p = 0;
    while ((p = instr(p + 1, sLine, sSearch)) != 0)
        ++count;
    return count;
}

std::string Get_Part_of_String(const std::string& sLine, std::int16_t nPart, std::int16_t nStart,
                               const std::string& sDelimiter) {
    if (nPart < 1) return trim_blanks(sLine);
    const std::size_t start = nStart < 1 ? 1 : static_cast<std::size_t>(nStart);
    if (sDelimiter.empty()) return trim_blanks(mid(sLine, start, sLine.size()));
    std::size_t p = instr(start, sLine, sDelimiter);
    if (nPart == 1) return trim_blanks(p == 0 ? mid(sLine, start, sLine.size()) : mid(sLine, start, p - 1));
    if (p == 0) return {};
    std::size_t q = 0;
    // p stops on delimiter nPart - 1 and q on delimiter nPart. For "a,b,c" and part 2, p is 2 and
    // q is 4, which leaves position 3, "b".
    for (int k = 2; k <= nPart; ++k) {
        q = instr(p + 1, sLine, sDelimiter);
        if (k < nPart) {
            if (q == 0) return {};
            p = q;
        }
    }
    return trim_blanks(q == 0 ? mid(sLine, p + sDelimiter.size(), sLine.size())
                              : mid(sLine, p + sDelimiter.size(), q - 1));
}

} // namespace qx::chemdb
