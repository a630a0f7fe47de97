#pragma once
// Lines of the text files the tests write: a text placed at a column, lines joined with CR LF.

#include <cstddef>
#include <string>
#include <vector>

namespace qx::test {

// `text` placed at column `col` (from 1) of `line`, padding with blanks.
inline std::string at(std::string line, std::size_t col, const std::string& text) {
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    return line.substr(0, col - 1) + text;
}

// Lines joined with CR LF, one after the last line too.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

} // namespace qx::test
