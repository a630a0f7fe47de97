#include "platform/numbers.h"
#include "platform/number_checks.h"

#include "platform/runtime_error.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace qx {

namespace {

char* copy_text(char* out, std::string_view s) {
    std::memcpy(out, s.data(), s.size());
    return out + s.size();
}

// The short form with `Digits` (1 to 17) significant digits, fixed notation for exponents
// -4 .. MaxFixedExponent.
char* write_short_digits(char* out, double v, int Digits, int MaxFixedExponent) {
    if (std::isnan(v)) return copy_text(out, "1.#QNAN");
    if (std::isinf(v)) return copy_text(out, v < 0 ? "-1.#INF" : "1.#INF");
    if (v == 0) {
        *out = '0';
        return out + 1;
    }

    // to_chars rounds the exact binary value to the significant digits: [-]d.ddd...e±xx[x].
    char buf[48];
    const char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, Digits - 1).ptr;
    const char* p = buf;
    if (*p == '-') {
        *out++ = '-';
        ++p;
    }
    char digits[17];
    int n = 0;
    digits[n++] = *p++;
    if (*p == '.')
        for (++p; *p != 'e';)
            digits[n++] = *p++;
    ++p; // 'e'
    const bool negative_exponent = *p++ == '-';
    int e = 0;
    while (p < end)
        e = e * 10 + (*p++ - '0');
    if (negative_exponent) e = -e;
    while (n > 1 && digits[n - 1] == '0')
        --n;

    if (e >= -4 && e <= MaxFixedExponent) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                *out++ = i < n ? digits[i] : '0';
            if (n > e + 1) {
                *out++ = '.';
                for (int i = e + 1; i < n; ++i)
                    *out++ = digits[i];
            }
        } else {
            *out++ = '.';
            for (int i = 0; i < -e - 1; ++i)
                *out++ = '0';
            for (int i = 0; i < n; ++i)
                *out++ = digits[i];
        }
        return out;
    }

    *out++ = digits[0];
    if (n > 1) {
        *out++ = '.';
        for (int i = 1; i < n; ++i)
            *out++ = digits[i];
    }
    *out++ = 'E';
    *out++ = negative_exponent ? '-' : '+';
    if (e < 0) e = -e;
    if (e >= 100) *out++ = static_cast<char>('0' + e / 100);
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
}

// The short form with `Digits` (1 to 17) significant digits, fixed notation for exponents
// -4 .. MaxFixedExponent. A float is widened exactly, so its digits are those of its own value.
template <int Digits, int MaxFixedExponent, class F> char* write_short(char* out, F v) {
    static_assert(Digits >= 1 && Digits <= 17);
    return write_short_digits(out, static_cast<double>(v), Digits, MaxFixedExponent);
}

template <class T> std::string short_string(T v) {
    char buf[kNumberTextMax];
    return std::string(buf, write_short_text(buf, v));
}

template <class T> std::string sign_blank_string(T v) {
    char buf[kNumberTextMax + 1];
    buf[0] = ' ';
    char* end = write_short_text(buf + 1, v);
    return buf[1] == '-' ? std::string(buf + 1, end) : std::string(buf, end);
}

// The plain form of the short text from `out` to `end`: a zero put before a leading point ("-.5"
// becomes "-0.5"; `out` has room for one more character). Returns the new end.
char* zero_before_point(char* out, char* end) {
    const std::size_t sign = out[0] == '-' ? 1 : 0;
    if (out[sign] == '.') {
        std::memmove(out + sign + 1, out + sign, static_cast<std::size_t>(end - out) - sign);
        out[sign] = '0';
        ++end;
    }
    return end;
}

// The plain form written at `out`: the short form with a zero put before a leading point.
template <class T> char* write_plain(char* out, T v) {
    return zero_before_point(out, write_short_text(out, v));
}

template <class T> std::string plain_string(T v) {
    char buf[kNumberTextMax + 1];
    return std::string(buf, write_plain(buf, v));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The parts of a number's text after blanks and sign: the digits before the point, and the point
// with the digits after it (a point after digits belongs to the number even without fraction digits).
struct Mantissa {
    const char* first;
    const char* int_end;
    const char* frac_end;
    bool empty() const { return int_end == first && frac_end - int_end <= 1; }
};

Mantissa scan_mantissa(const char* p, const char* end) {
    Mantissa m{p, p, p};
    while (m.int_end < end && is_digit(*m.int_end))
        ++m.int_end;
    m.frac_end = m.int_end;
    if (m.frac_end < end && *m.frac_end == '.') {
        ++m.frac_end;
        while (m.frac_end < end && is_digit(*m.frac_end))
            ++m.frac_end;
    }
    return m;
}

// The exponent after the mantissa ("E", "e", and with AllowD "D" or "d", a sign, digits),
// saturated, since only its rough size matters: where it ends, or `p` when there is none.
template <bool AllowD> const char* scan_exponent(const char* p, const char* end, long long& exponent) {
    exponent = 0;
    if (!(p < end && (*p == 'E' || *p == 'e' || (AllowD && (*p == 'D' || *p == 'd'))))) return p;
    const char* q = p + 1;
    bool negative_exponent = false;
    if (q < end && (*q == '+' || *q == '-')) negative_exponent = *q++ == '-';
    if (!(q < end && is_digit(*q))) return p;
    while (q < end && is_digit(*q)) {
        if (exponent < 1'000'000) exponent = exponent * 10 + (*q - '0');
        ++q;
    }
    if (negative_exponent) exponent = -exponent;
    return q;
}

// The decimal exponent of the mantissa's first significant digit; false when it has none.
bool leading_magnitude(const Mantissa& m, long long& magnitude) {
    const char* d = m.first;
    while (d < m.int_end && *d == '0')
        ++d;
    if (d < m.int_end) {
        magnitude = m.int_end - d - 1;
        return true;
    }
    d = m.int_end + 1;
    while (d < m.frac_end && *d == '0')
        ++d;
    magnitude = -(d - m.int_end);
    return d < m.frac_end;
}

// Reads the number at the start of `text` into T (double or float); see read_number. With AllowD
// the exponent may also be introduced by "D" or "d".
template <class T, bool AllowD = false> T parse_number(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && is_blank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // Most numbers are read whole by from_chars: it takes the same mantissa and exponent and stops
    // where they end. A "D" exponent and a value out of range take the scan below.
    if (p < end && (is_digit(*p) || *p == '.')) {
        T value{};
        const std::from_chars_result r = std::from_chars(p, end, value, std::chars_format::general);
        if (r.ec == std::errc{} && !(AllowD && r.ptr < end && (*r.ptr == 'D' || *r.ptr == 'd')))
            return negative ? -value : value;
    }

    const Mantissa m = scan_mantissa(p, end);
    if (m.empty()) return 0;
    const char* const first = m.first;
    const char* const mantissa_end = m.frac_end;
    long long exponent = 0;
    p = scan_exponent<AllowD>(mantissa_end, end, exponent);
    const bool d_exponent = p != mantissa_end && (*mantissa_end == 'D' || *mantissa_end == 'd');

    T value{};
    std::from_chars_result parsed;
    if (d_exponent) {
        // from_chars knows only "e": read a copy with the exponent letter replaced.
        char small[64];
        std::string large;
        const std::size_t n = static_cast<std::size_t>(p - first);
        char* copy = small;
        if (n > sizeof small) {
            large.assign(first, p);
            copy = large.data();
        } else {
            std::memcpy(small, first, n);
        }
        copy[mantissa_end - first] = 'e';
        parsed = std::from_chars(copy, copy + n, value, std::chars_format::general);
    } else {
        parsed = std::from_chars(first, p, value, std::chars_format::general);
    }
    if (parsed.ec == std::errc::result_out_of_range) {
        // Too large or too small: tell them apart by the decimal exponent of the first significant
        // digit (overflow needs it far above zero, underflow far below).
        long long magnitude = 0;
        leading_magnitude(m, magnitude);
        if (magnitude + exponent >= 0) raise(6);
        return 0;
    }
    return negative ? -value : value;
}

} // namespace

char* write_short_text(char* out, float v) {
    return write_short<7, 6>(out, v);
}
char* write_short_text(char* out, double v) {
    return write_short<15, 6>(out, v);
}
char* write_short_text(char* out, std::int64_t v) {
    return std::to_chars(out, out + kNumberTextMax, v).ptr;
}

std::string short_text(float v) {
    return short_string(v);
}
std::string short_text(double v) {
    return short_string(v);
}
std::string short_text(std::int64_t v) {
    return short_string(v);
}

std::string sign_blank(float v) {
    return sign_blank_string(v);
}
std::string sign_blank(double v) {
    return sign_blank_string(v);
}
std::string sign_blank(std::int64_t v) {
    return sign_blank_string(v);
}

std::string plain_text(float v) {
    return plain_string(v);
}
std::string plain_text(double v) {
    return plain_string(v);
}

char* write_plain_text(char* out, float v) {
    return write_plain(out, v);
}
char* write_plain_text(char* out, double v) {
    return write_plain(out, v);
}

std::string integer_item(std::int64_t v) {
    return sign_blank(v) + ' ';
}

double read_number(std::string_view text) {
    return parse_number<double>(text);
}
float read_single(std::string_view text) {
    return parse_number<float>(text);
}

double read_number_ed(std::string_view text) {
    return parse_number<double, true>(text);
}

bool read_number_ed_below_1e38(std::string_view text) {
    // The same scan as read_number_ed.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && is_blank(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    const Mantissa m = scan_mantissa(p, end);
    if (m.empty()) return true; // no number: 0
    long long exponent = 0;
    scan_exponent<true>(m.frac_end, end, exponent);
    long long magnitude = 0;
    // No significant digit: 0, told without reading only where no exponent could raise.
    if (!leading_magnitude(m, magnitude)) return exponent <= 0;
    // Below 10^(magnitude + exponent + 1); far below 1e-38 the reading gives a tiny value or 0.
    return magnitude + exponent <= 37;
}

bool begins_with_number(std::string_view text) {
    std::size_t p = 0;
    while (p < text.size() && is_blank(text[p]))
        ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    if (p < text.size() && text[p] == '.') ++p;
    return p < text.size() && is_digit(text[p]);
}

std::string fitting_text(double v, std::size_t width) {
    char buf[kNumberTextMax + 1];
    auto form = [&](int digits) {
        return std::string(buf, zero_before_point(buf, write_short_digits(buf, v, digits, 6)));
    };
    int digits = 1;
    std::string s = form(digits);
    while (digits < 17 && !std::isnan(v) && read_number(s) != v)
        s = form(++digits);
    while (s.size() > width && digits > 1)
        s = form(--digits);
    return s;
}

double round_half_even(double v) {
    return std::nearbyint(v);
}

std::int16_t to_int16(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -32768.0 && r <= 32767.0)) raise(6);
    return static_cast<std::int16_t>(r);
}

std::int32_t to_int32(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) raise(6);
    return static_cast<std::int32_t>(r);
}

std::optional<double> FreeFormatCursor::next_number() {
    const std::size_t size = text_.size();
    while (pos_ < size && (is_blank(text_[pos_]) || text_[pos_] == '\r' || text_[pos_] == '\n'))
        ++pos_;
    if (pos_ >= size) return std::nullopt;
    last_had_number_ = true;
    if (text_[pos_] == ',') {
        ++pos_;
        return 0.0;
    }
    const std::size_t start = pos_;
    while (pos_ < size) {
        const char c = text_[pos_];
        if (is_blank(c) || c == ',' || c == '\r' || c == '\n') break;
        ++pos_;
    }
    last_had_number_ = begins_with_number(text_.substr(start, pos_ - start));
    const double value = read_number(text_.substr(start, pos_ - start));
    while (pos_ < size && is_blank(text_[pos_]))
        ++pos_;
    if (pos_ < size) {
        if (text_[pos_] == ',' || text_[pos_] == '\n') {
            ++pos_;
        } else if (text_[pos_] == '\r') {
            ++pos_;
            if (pos_ < size && text_[pos_] == '\n') ++pos_;
        }
    }
    return value;
}

double read_number_ignoring_blanks(std::string_view text) {
    std::string packed;
    packed.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed.push_back(c);
    return read_number(packed);
}

std::string plain_text_digits(double v, int digits) {
    char buf[kNumberTextMax + 1];
    const int d = digits < 1 ? 1 : digits > 15 ? 15 : digits;
    return std::string(buf, zero_before_point(buf, write_short_digits(buf, v, d, 6)));
}

} // namespace qx
