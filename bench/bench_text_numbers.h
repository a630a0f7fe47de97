#pragma once
// The baselines of the text readers' benchmarks: numbers separated by blanks and line ends read
// with std::from_chars alone, and the text of such numbers with repeat tokens that they read.

#include <charconv>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace qx::bench {

// The numbers from `p` to `end` into `values` (at most its size); returns how many were stored.
template <class T>
std::size_t from_chars_numbers(const char* p, const char* const end, std::vector<T>& values) {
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

// The numbers after the text's first three lines.
template <class T> std::size_t from_chars_after_header(const std::string& t, std::vector<T>& values) {
    const char* p = t.data();
    const char* const end = p + t.size();
    for (int skip = 0; skip < 3; ++skip)
        while (p < end && *p++ != '\n') {
        }
    return from_chars_numbers(p, end, values);
}

// `cells` random values from -1000 to 1000 in scientific form with seven digits, every tenth token a
// repeat of five ("5*v"), eight tokens a line (CR LF), the others followed by a blank.
inline std::string repeat_token_text(std::size_t cells, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::string t;
    t.reserve(cells * 14);
    std::size_t n = 0, tokens = 0;
    char buf[32];
    while (n < cells) {
        const bool repeat = ++tokens % 10 == 0 && cells - n >= 5;
        if (repeat) t += "5*";
        t.append(buf, std::to_chars(buf, buf + sizeof buf, value(rng), std::chars_format::scientific, 6).ptr);
        t += tokens % 8 == 0 ? "\r\n" : " ";
        n += repeat ? 5 : 1;
    }
    return t;
}

// The numbers from `p` to `end` into `values` (at most its size), a token "n*v" giving n copies of
// v; returns how many were stored.
inline std::size_t from_chars_repeats(const char* p, const char* const end, std::vector<float>& values) {
    std::size_t n = 0;
    while (n < values.size() && p < end) {
        while (p < end && (*p == ' ' || *p == '\r' || *p == '\n'))
            ++p;
        float v = 0;
        auto r = std::from_chars(p, end, v);
        if (r.ptr < end && *r.ptr == '*') {
            const float count = v;
            r = std::from_chars(r.ptr + 1, end, v);
            for (int c = 0; c < static_cast<int>(count) && n < values.size(); ++c)
                values[n++] = v;
        } else {
            values[n++] = v;
        }
        p = r.ptr;
    }
    return n;
}

} // namespace qx::bench
