#include "platform/number_forms.h"

#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace qx {

namespace {

// The sign-blank short form of `v` with `digits` significant digits.
std::string sign_blank_digits(float v, int digits) {
    if (std::isnan(v) || std::isinf(v) || v == 0 || digits <= 7) return sign_blank(v);
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out = text.front() == '-' ? "-" : " ";
    std::size_t p = text.front() == '-' ? 1 : 0;
    const std::size_t e_at = text.find('e');
    std::string mantissa;
    for (std::size_t i = p; i < e_at; ++i)
        if (text[i] != '.') mantissa += text[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    int e = 0;
    std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(), e);
    const int n = static_cast<int>(mantissa.size());
    if (e >= -4 && e <= 6) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                out += i < n ? mantissa[i] : '0';
            if (n > e + 1) out += '.' + mantissa.substr(e + 1);
        } else {
            out += '.' + std::string(-e - 1, '0') + mantissa;
        }
        return out;
    }
    out += mantissa[0];
    if (n > 1) out += '.' + mantissa.substr(1);
    out += e < 0 ? "E-" : "E+";
    const std::string digits_text = std::to_string(std::abs(e));
    if (digits_text.size() < 2) out += '0';
    out += digits_text;
    return out;
}

} // namespace

std::string sign_blank_exact(float v) {
    for (int digits = 7; digits < 9; ++digits) {
        std::string text = sign_blank_digits(v, digits);
        if (read_single(text) == v) return text;
    }
    return sign_blank_digits(v, 9);
}

std::string exp_pattern_text(double v) {
    std::string out = " ";
    if (std::isnan(v) || std::isinf(v)) return out + short_text(v);
    if (v < 0) {
        out += '-';
        v = -v;
    }
    if (v == 0) return out + "0.E+0";
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 5);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf)); // d.ddddde±xx
    const std::size_t e_at = text.find('e');
    std::string decimals(text.substr(2, e_at - 2));
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    int e = 0;
    std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(), e);
    out += text[0];
    out += '.';
    out += decimals;
    out += e < 0 ? "E-" : "E+";
    out += std::to_string(std::abs(e));
    return out;
}

double read_typed_number(std::string_view text) {
    std::string t;
    t.reserve(text.size());
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n') t += c;
    if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h' || t[1] == 'O' || t[1] == 'o')) {
        const bool hex = t[1] == 'H' || t[1] == 'h';
        std::uint64_t v = 0;
        std::size_t digits = 0;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const char c = t[i];
            int d = -1;
            if (c >= '0' && c <= (hex ? '9' : '7'))
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            if (d < 0) break;
            v = v * (hex ? 16 : 8) + static_cast<std::uint64_t>(d);
            if (++digits > 11) raise(6);
        }
        const bool short_form = digits <= (hex ? 4u : 6u) && v <= 0xFFFF;
        if (short_form) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
        if (v > 0xFFFFFFFFu) raise(6);
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    // "D" is an exponent letter as "E" is.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == 'D' || c == 'd') {
            t[i] = 'E';
            break;
        }
        if (c == 'E' || c == 'e') break;
    }
    return read_number(t);
}

std::string exp_form_text(double v) {
    if (std::isnan(v) || std::isinf(v)) return short_text(v);
    char buf[64];
    // %.3E rounds the mantissa and carries into the exponent (9.9996 -> 1.000E+01) as the pattern does.
    std::snprintf(buf, sizeof buf, "%.3E", v);
    std::string t = buf;
    // The C library may write a comma for the point under another locale.
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

std::string right_aligned(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

std::string digits_or_empty(std::int64_t v) {
    return v == 0 ? std::string() : std::to_string(v);
}

} // namespace qx
