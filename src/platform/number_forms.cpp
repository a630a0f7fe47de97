/*
 * Turns numbers into fixed text patterns and typed text back into numbers. Most writers let
 * std::to_chars produce the digits in the C locale's form, then rebuild the text: they split off
 * the exponent, trim or pad zeros and put sign, point and "E" where the pattern wants them. The
 * sign-blank writer also reads its own result back to decide how many digits it needs. The
 * typed-number reader handles the "&H" and "&O" forms itself and passes the rest to read_number.
 * No state is kept between calls, so they may come in any order.
 */
#include "platform/number_forms.h"

#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace qx {

namespace {

// The sign-blank short form of `v` with `digits` significant digits.
std::string sign_blank_digits(float v, int digits) {
    // Special values, and requests for seven digits or fewer, go to sign_blank, so the code below
    // only meets finite, nonzero values with more than seven digits.
    if (std::isnan(v) || std::isinf(v) || v == 0 || digits <= 7) return sign_blank(v);
    char buf[48];
    // The precision counts the digits after the point, hence one less than the significant digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out = text.front() == '-' ? "-" : " ";
    std::size_t p = text.front() == '-' ? 1 : 0;
    const std::size_t e_at = text.find('e');
    std::string mantissa;
    // Collects the digits without sign and point, so that the point can be set anew: 16777215 with
    // eight digits gives "16777215" and exponent 7.
    for (std::size_t i = p; i < e_at; ++i)
        if (text[i] != '.') mantissa += text[i];
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();
    int e = 0;
    // from_chars accepts a minus sign but no plus sign, so a "+" is stepped over and a "-" is left
    // for it to read.
    std::from_chars(text.data() + e_at + (text[e_at + 1] == '+' ? 2 : 1), text.data() + text.size(), e);
    const int n = static_cast<int>(mantissa.size());
    if (e >= -4 && e <= 6) {
        if (e >= 0) {
            // Mantissa digits fill the e + 1 places before the point, with zeros where they run
            // out. 1234567.5 has digits "12345675" and e = 6, so seven go before the point and "5"
            // after it.
            for (int i = 0; i <= e; ++i)
                out += i < n ? mantissa[i] : '0';
            if (n > e + 1) out += '.' + mantissa.substr(e + 1);
        } else {
            // The first significant digit stands at decimal place -e, so -e - 1 zeros precede it:
            // e = -3 gives ".00" and then the digits.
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

// Tries seven digits, then eight, and keeps the first text that reads back equal. Nine significant
// digits identify any single, so the last form needs no check.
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
    // The sign is written here and dropped from v, so that the text below starts with its digit
    // and the fixed positions 0 and 2 hold. Negative zero is not below 0 and comes out without a
    // sign.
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
    // Going through the integer drops the leading zero that to_chars writes: "e+02" becomes "E+2".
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
            // The first character that is no digit of the base ends the number; "&H" with no digit
            // after it gives 0.
            if (d < 0) break;
            v = v * (hex ? 16 : 8) + static_cast<std::uint64_t>(d);
            // Leading zeros count too. Eleven hexadecimal digits are 44 bits, so v cannot overflow
            // before a twelfth digit raises.
            if (++digits > 11) raise(6);
        }
        // Six octal digits can exceed 16 bits, hence the second test: "&O177777" is -1, but
        // "&O200000" is 65536 and takes the 32-bit way. The digit count matters as well: "&H0FFFF"
        // has five and gives 65535.
        const bool short_form = digits <= (hex ? 4u : 6u) && v <= 0xFFFF;
        if (short_form) return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(v)));
        if (v > 0xFFFFFFFFu) raise(6);
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    // "D" is an exponent letter as "E" is.
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        // Only the first exponent letter counts: "1D3" becomes "1E3", while a "D" after an earlier
        // "E" is left as it is.
        if (c == 'D' || c == 'd') {
            t[i] = 'E';
            break;
        }
        if (c == 'E' || c == 'e') break;
    }
    return read_number(t);
}

namespace {

// Rounds the fixed-point text `digits` (no sign, at least one digit before an optional point) to
// three decimals, half to even, and keeps one to three of them.
std::string round_to_three(std::string_view text, bool negative) {
    const std::size_t point = text.find('.');
    std::string whole(text.substr(0, point));
    std::string frac = point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
    // Padding with zeros gives exactly three decimals, so the point can be left out and put back
    // three places from the end.
    std::string digits = whole + (frac + "000").substr(0, 3);
    const std::string rest = frac.size() > 3 ? frac.substr(3) : std::string();
    bool up = false;
    if (!rest.empty()) {
        if (rest[0] > '5')
            up = true;
        else if (rest[0] == '5')
            up = rest.find_first_not_of('0', 1) != std::string::npos || ((digits.back() - '0') % 2 == 1);
    }
    // Carries from the right through the nines. For "9.9996" the digits "9999" turn to "0000" and
    // a 1 is put in front, which gives "10.0".
    if (up) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0) digits.insert(digits.begin(), '1');
        }
    }
    std::string out = digits.substr(0, digits.size() - 3);
    std::string dec = digits.substr(digits.size() - 3);
    const std::size_t first = out.find_first_not_of('0');
    out = first == std::string::npos ? "0" : out.substr(first);
    while (dec.size() > 1 && dec.back() == '0')
        dec.pop_back();
    // A negative value that rounds to zero loses its sign: -0.0001 gives "0.0".
    const bool zero = out == "0" && dec == "0";
    return (negative && !zero ? "-" : "") + out + "." + dec;
}

template <class T> std::string three_decimals(T v) {
    if (std::isnan(v) || std::isinf(v)) return short_text(v);
    char buf[400];
    std::to_chars_result r;
    if constexpr (std::is_same_v<T, float>) {
        // The value as its 7-digit short text gives it, in fixed notation.
        const double shown = read_number(short_text(v));
        r = std::to_chars(buf, buf + sizeof buf, std::fabs(shown), std::chars_format::fixed);
    } else {
        // Without a precision to_chars writes the shortest digits that read back to v, so the
        // rounding sees the decimal value as shown: 1.0005 is a true tie and gives "1.0". The sign
        // is passed on separately because the rounding expects none.
        r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
    }
    return round_to_three(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), std::signbit(v));
}

} // namespace

std::string one_to_three_decimals(float v) {
    return three_decimals(v);
}
std::string one_to_three_decimals(double v) {
    return three_decimals(v);
}

std::string exp_form_text(double v) {
    // Four significant digits, the mantissa rounded and carried into the exponent (9.9996 ->
    // 1.000E+01) as the pattern does; the exponent has a sign and at least two digits.
    return exp_form_text(v, 3);
}

std::string exp_form_text(double v, int decimals) {
    if (std::isnan(v) || std::isinf(v)) return short_text(v);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    std::string t(buf, r.ptr);
    for (char& c : t)
        if (c == 'e') c = 'E';
    return t;
}

std::string right_aligned(std::string_view text, std::size_t width) {
    std::string out;
    // The test also keeps the unsigned subtraction from wrapping when the text is longer than the
    // width.
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out.append(text);
    return out;
}

std::string digits_or_empty(std::int64_t v) {
    return v == 0 ? std::string() : std::to_string(v);
}

std::string fixed_point_text(double v, int decimals) {
    // The limit bounds the length: the largest double has 309 digits before the point, which with
    // sign, point and 30 decimals still fits the buffer.
    decimals = std::clamp(decimals, 0, 30);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string out(buf, r.ptr);
    // to_chars writes no point when no decimals are asked for, but the pattern always shows one.
    if (decimals == 0) out += '.';
    return out;
}

std::string exponent_point_text(double v, int decimals) {
    decimals = std::clamp(decimals, 0, 30);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, decimals);
    const std::string text(buf, r.ptr);
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (mantissa.find('.') == std::string::npos) mantissa += '.';
    std::string exponent = e == std::string::npos ? "+00" : text.substr(e + 1);
    if (exponent.empty() || (exponent[0] != '+' && exponent[0] != '-')) exponent.insert(0, "+");
    // Three characters are the sign and two digits; zeros go in behind the sign.
    while (exponent.size() < 3)
        exponent.insert(1, "0");
    return mantissa + "E" + exponent;
}

} // namespace qx
