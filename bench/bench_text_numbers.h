#pragma once
// The baseline of the text readers' benchmarks: the numbers of a text after its first three lines,
// separated by blanks and line ends, read with std::from_chars alone.

#include <charconv>
#include <cstddef>
#include <string>
#include <vector>

namespace qx::bench {

template <class T> std::size_t from_chars_after_header(const std::string& t, std::vector<T>& values) {
    const char* p = t.data();
    const char* const end = p + t.size();
    for (int skip = 0; skip < 3; ++skip)
        while (p < end && *p++ != '\n') {
        }
    std::size_t n = 0;
    while (p < end && n < values.size()) {
        while (p < end && (*p == ' ' || *p == '\r' || *p == '\n'))
            ++p;
        T v = 0;
        p = std::from_chars(p, end, v).ptr;
        values[n++] = v;
    }
    return n;
}

} // namespace qx::bench
