#pragma once
// The small text helpers the writer's readers share: blanks and tabs trimmed, and a field cut out of
// a fixed-column line.

#include <cstddef>
#include <string>
#include <string_view>

namespace qx::writer {

// The text without its leading and trailing blanks and tabs.
inline std::string trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// Columns `from` (from 1) to `from + width - 1` of s; what the line lacks is empty.
inline std::string columns(const std::string& s, std::size_t from, std::size_t width) {
    if (from < 1 || from > s.size()) return {};
    return s.substr(from - 1, width);
}

} // namespace qx::writer
