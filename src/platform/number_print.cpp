/*
 * Turns numbers into column text and writes it to a TextOut. Text that is already formed goes
 * through print_right, which pads on the left and never cuts. The exponent form is built whole in
 * a string and written as it is. Arrays have their index range checked before the first write.
 */
#include "platform/number_print.h"

#include "platform/runtime_error.h"

#include <charconv>
#include <cmath>

namespace qx {

namespace detail {

void print_right(TextOut& out, int width, std::string_view text, bool new_line) {
    const int len = static_cast<int>(text.size());
    if (len < width) out.print(std::string(static_cast<std::size_t>(width - len), ' '));
    out.print(text);
    if (new_line) out.line();
}

void print_exponent(TextOut& out, int width, double value, bool new_line) {
    // "inf" and "nan" hold no 'e', so the search for the exponent below would find no position to
    // write to.
    if (!std::isfinite(value)) {
        print_right(out, width, sign_blank(value), new_line);
        return;
    }
    const bool negative = value < 0;
    // Digit, point, "E", sign, two exponent digits and the closing blank take 7 columns, a minus
    // one more: width 10 leaves 3 decimals, or 2 for a negative value.
    int decimals = width - (negative ? 8 : 7);
    if (decimals < 0) decimals = 0;

    // to_chars gives d.ddde±xx with at least two exponent digits; the point is kept even without
    // decimals.
    std::string text(static_cast<std::size_t>(decimals) + 16, '\0');
    char* p = text.data();
    if (negative) *p++ = '-';
    p = std::to_chars(p, text.data() + text.size(), std::fabs(value), std::chars_format::scientific, decimals)
            .ptr;
    text.resize(static_cast<std::size_t>(p - text.data()));
    const std::size_t e = text.find('e');
    text[e] = 'E';
    // With no decimals to_chars leaves out the point: "1E+08" becomes "1.E+08".
    if (decimals == 0) text.insert(e, 1, '.');
    text += ' ';
    out.print(text);
    if (new_line) out.line();
}

} // namespace detail

void Print_Wrapped_Array(TextOut& out, std::int16_t Count, std::span<const float> values, int lbound,
                         std::int16_t& Start) {
    if (Start == 0) Start = 1;
    const int first = Start;
    const int last = Count;
    if (first > last) return;
    // Widened so that the subtraction cannot overflow for an extreme lbound.
    if (static_cast<long long>(first) - lbound < 0 ||
        static_cast<long long>(last) - lbound >= static_cast<long long>(values.size()))
        raise(9);

    constexpr int kPerLine = 20;
    constexpr int kWidth = 13;
    int counter = 0;
    for (int i = first; i <= last; ++i) {
        out.print(" ");
        detail::print_right(out, kWidth, plain_text(values[static_cast<std::size_t>(i - lbound)]), false);
        if (++counter == kPerLine) {
            out.line();
            counter = 0;
        }
    }
    if (counter != 0) out.line();
}

} // namespace qx
