/*
 * Writes numbers as text that holds a decimal point, and checks whether a text is a number. Floats
 * start from the short form and doubles from the fifteen-digit default text; write_point then
 * settles the leading zero, turns whatever reads as zero into "0.", and has add_point supply a
 * missing point. Text input takes a similar path after its blanks are stripped. The char* writers
 * add no terminator and return the new end, so callers must supply the room.
 */
#include "platform/point_numbers.h"

#include "platform/numbers.h"
#include "platform/text_units.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qx {

namespace {

// Makes sure the text in [out, end) holds a point; returns the new end (room for one more byte).
char* add_point(char* out, char* end) {
    if (std::memchr(out, '.', static_cast<std::size_t>(end - out))) return end;
    char* e = static_cast<char*>(std::memchr(out, 'E', static_cast<std::size_t>(end - out)));
    if (!e) {
        *end = '.';
        return end + 1;
    }
    // The point belongs to the mantissa, so the exponent moves up one byte: "1E+20" becomes
    // "1.E+20".
    std::memmove(e + 1, e, static_cast<std::size_t>(end - e));
    *e = '.';
    return end + 1;
}

char* write_text(char* out, float v) {
    return write_short_text(out, v);
}
char* write_text(char* out, double v) {
    return write_default_text(out, v);
}

template <class F> char* write_point(char* out, F v) {
    // The plain form: the short form (a double's default text) with a zero before a leading point.
    char buf[kPointTextMax + 2];
    // Starting one byte in leaves room for a zero in front: ".5" grows downwards to "0.5". For
    // "-.5" the sign moves to buf[0] and the zero takes its old place.
    char* start = buf + 1;
    char* end = write_text(start, v);
    if (*start == '.') {
        *--start = '0';
    } else if (start[0] == '-' && start[1] == '.') {
        buf[0] = '-';
        buf[1] = '0';
        start = buf;
    }
    // Infinite and NaN doubles also end here, since their default text is "0".
    if (read_number(std::string_view(start, static_cast<std::size_t>(end - start))) == 0) {
        out[0] = '0';
        out[1] = '.';
        return out + 2;
    }
    const std::size_t n = static_cast<std::size_t>(end - start);
    std::memcpy(out, start, n);
    return add_point(out, out + n);
}

template <class F> std::string point_string(F v) {
    char buf[kPointTextMax];
    return std::string(buf, write_point_text(buf, v));
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

char* write_default_text(char* out, double v) {
    // Negative zero loses its sign here. Infinities and NaN must leave early too, as their
    // to_chars text has no 'e' for the search below.
    if (v == 0 || !std::isfinite(v)) {
        *out = '0';
        return out + 1;
    }
    char* p = out;
    if (v < 0) {
        *p++ = '-';
        v = -v;
    }
    // Fifteen significant digits: d.dddddddddddddde[+-]x
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 14);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(r.ptr - sci)));
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so only the plus is skipped. The exponent is that
    // of the rounded digits, so a value that rounds up to the next power of ten is laid out
    // correctly.
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, r.ptr, exponent);
    char digits[16];
    int n = 0;
    for (const char* c = sci; c < e; ++c)
        if (*c != '.') digits[n++] = *c;
    while (n > 1 && digits[n - 1] == '0')
        --n;
    // Fixed notation covers exponents -4 to 14: 0.0001 stays "0.0001", while 0.00001 gives "1E-05"
    // and 1e15 gives "1E+15".
    if (exponent < -4 || exponent >= 15) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<std::size_t>(n - 1));
            p += n - 1;
        }
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        const int a = exponent < 0 ? -exponent : exponent;
        if (a < 10) *p++ = '0';
        return std::to_chars(p, p + 4, a).ptr;
    }
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        // Writes one zero fewer than the exponent's size: 0.00123 has exponent -3, so two zeros
        // precede "123".
        for (int i = -1; i > exponent; --i)
            *p++ = '0';
        std::memcpy(p, digits, static_cast<std::size_t>(n));
        return p + n;
    }
    // Zeros trimmed above are put back up to the units place: 1200 has digits "12" and exponent 3.
    // For 12.5, "12" is written here and ".5" below.
    for (int i = 0; i <= exponent; ++i)
        *p++ = i < n ? digits[i] : '0';
    if (n > exponent + 1) {
        *p++ = '.';
        std::memcpy(p, digits + exponent + 1, static_cast<std::size_t>(n - exponent - 1));
        p += n - exponent - 1;
    }
    return p;
}

std::string default_text(double v) {
    char buf[kPointTextMax];
    return std::string(buf, write_default_text(buf, v));
}

char* write_point_text(char* out, float v) {
    return write_point(out, v);
}
char* write_point_text(char* out, double v) {
    return write_point(out, v);
}
std::string point_text(float v) {
    return point_string(v);
}
std::string point_text(double v) {
    return point_string(v);
}

std::string point_text(std::string_view text) {
    text = strip_blanks(text);
    if (text.empty()) return "0.";
    // Text without a number, such as "abc", also reads 0 and gives "0.".
    if (read_number(text) == 0) return "0.";
    std::string s(text);
    // Spare byte for the point add_point may write; the resize drops it when the text already had
    // one.
    s.push_back('\0');
    char* end = add_point(s.data(), s.data() + text.size());
    s.resize(static_cast<std::size_t>(end - s.data()));
    return s;
}

// Stricter than read_number: the whole text must match, with no blanks and only a capital "E".
// "5.", ".5" and "1E5" pass; "", ".", "1E" and "1e5" do not.
bool is_number_text(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    int digits = 0, points = 0;
    for (; i < t.size() && (digit(t[i]) || t[i] == '.'); ++i) {
        if (t[i] == '.')
            ++points;
        else
            ++digits;
    }
    if (digits == 0 || points > 1) return false;
    if (i == t.size()) return true;
    if (t[i] != 'E') return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (!digit(t[i])) return false;
    return true;
}

} // namespace qx
