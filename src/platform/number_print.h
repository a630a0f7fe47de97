#pragma once
// Numbers written into fixed-width columns of a text file.

#include "platform/numbers.h"
#include "platform/text_file.h"

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qx {

// Any number a column writer takes: floating point, or an integer that fits in 64 signed bits.
template <class T>
concept PrintNumber = std::floating_point<T> || std::signed_integral<T> ||
    (std::unsigned_integral<T> && !std::same_as<T, bool> && sizeof(T) < 8);

namespace detail {

template <PrintNumber T> std::string sign_blank_of(T v) {
    if constexpr (std::same_as<T, float> || std::same_as<T, double>)
        return sign_blank(v);
    else if constexpr (std::floating_point<T>)
        return sign_blank(static_cast<double>(v));
    else
        return sign_blank(static_cast<std::int64_t>(v));
}

// `text` right-aligned in `width` columns (written whole when longer), then the line end if asked.
void print_right(TextOut& out, int width, std::string_view text, bool new_line);

// The exponent form of Print_Exp_Number for a value whose sign-blank form does not fit.
void print_exponent(TextOut& out, int width, double value, bool new_line);

} // namespace detail

// The sign-blank form of `value` right-aligned in `Width` columns (blanks on the left; a longer
// text is written whole), then a line end when `NewLine` is set. Width 3: -1 -> " -1", 0 -> "  0",
// 100 -> " 100".
template <PrintNumber T> void Print_Fixed_String(TextOut& out, std::int16_t Width, T value, bool NewLine) {
    detail::print_right(out, Width, detail::sign_blank_of(value), NewLine);
}

// As Print_Fixed_String while the sign-blank form is shorter than `Width`. Otherwise the value in
// exponent form: a value >= 0 as one digit, ".", Width - 7 decimals, "E", the exponent's sign and
// at least two exponent digits; a negative value as "-", one digit, ".", Width - 8 decimals and the
// same exponent; one blank follows (so with a two-digit exponent the item is Width columns wide).
// The point stays when there are no decimals. Width 10: 123456789 -> "1.235E+08 ",
// -123456789 -> "-1.23E+08 ". Infinities and NaN are written in their short form.
template <PrintNumber T> void Print_Exp_Number(TextOut& out, std::int16_t Width, T value, bool NewLine) {
    const std::string text = detail::sign_blank_of(value);
    if (static_cast<int>(text.size()) < Width)
        detail::print_right(out, Width, text, NewLine);
    else
        detail::print_exponent(out, Width, static_cast<double>(value), NewLine);
}

// Writes values Start .. Count, each as a blank and its plain form right-aligned in 13 columns (a
// longer text whole), ending the line after every 20 values and after the last value unless that
// just ended a line. Start 0 is taken as 1 and the caller's Start is set to 1; Start > Count writes
// nothing.
//
// `values` holds the array's elements from its lower bound on: element i is values[i - lbound], so
// a 1-based array of Count elements is passed as (its Count elements, 1), and a 0-based buffer whose
// index 0 is unused as (all Count + 1 elements, 0). An index outside `values` raises 9 before
// anything is written.
void Print_Wrapped_Array(TextOut& out, std::int16_t Count, std::span<const float> values, int lbound,
                         std::int16_t& Start);

} // namespace qx
