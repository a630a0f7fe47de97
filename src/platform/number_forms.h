#pragma once
// Further number texts: a sign-blank form that reads back to the same single, and the exponent
// pattern of the stress-period totals.

#include <cstdint>
#include <string>
#include <string_view>

namespace qx {

// The sign-blank short form (a blank before a value that is not negative, "E" with a signed
// exponent of at least two digits for magnitudes from 1E+07 on and below 1E-04, no zero before the
// point) with 7 significant digits, or 8 or 9 where fewer do not read back to the same single:
// 0.1f -> " .1", 12345670 -> " 1.234567E+07", 16777215 -> " 1.6777215E+07".
std::string sign_blank_exact(float v);

// The pattern " #.#####E+###": a blank, the one digit before the point, the point, up to five
// decimals without trailing zeros, "E", the exponent's sign and its digits without leading zeros.
// 365 -> " 3.65E+2", 100 -> " 1.E+2", 0.0015 -> " 1.5E-3", -2 -> " -2.E+0", 0 -> " 0.E+0".
std::string exp_pattern_text(double v);

// The pattern "##0.0##": at least one digit before the point, at least one and at most three after
// it, rounded half to even on the value's shortest decimal text (7 significant digits for a single),
// no exponent: 1 -> "1.0", 0.5 -> "0.5", 2.34567 -> "2.346", -12 -> "-12.0", 0.0001 -> "0.0".
std::string one_to_three_decimals(float v);
std::string one_to_three_decimals(double v);

// A typed number: blanks, tabs and line feeds anywhere in `text` are dropped, then the longest
// leading number is taken: digits with an optional "." and fraction and an optional exponent after
// "E" or "D" (either case), or a whole number after "&H" (hexadecimal) or "&O" (octal), read as a
// 16-bit value when it has at most 4 (hexadecimal) or 6 (octal) digits and as a 32-bit one
// otherwise, so "&HFFFF" is -1. The rest is ignored; text without a number reads 0. A magnitude
// beyond the double range raises 6.
double read_typed_number(std::string_view text);

// The pattern "0.000E+00": the one digit before the point, three decimals, "E", the exponent's sign
// and at least two digits; negatives start with "-". 123456.7 -> "1.235E+05", -0.5 -> "-5.000E-01",
// 0 -> "0.000E+00".
std::string exp_form_text(double v);
// The same pattern with `decimals` decimals ("0.00E+00" with 2: 1.25E-13).
std::string exp_form_text(double v, int decimals);

// The pattern "@@@@@@@@@" of `width` characters: the text right-aligned, blanks before it; a longer
// text stays whole.
std::string right_aligned(std::string_view text, std::size_t width);

// The pattern "###": the digits of a whole number without blanks; 0 gives the empty text.
std::string digits_or_empty(std::int64_t v);

// The pattern "##########0." followed by `decimals` zeros: rounded to `decimals` decimals, at least
// one digit before the point, no grouping, the point always written: 12 -> "12.", 2.5 with two
// decimals -> "2.50", -0.4 -> "-0.".
std::string fixed_point_text(double v, int decimals);

// The pattern "0." followed by `decimals` zeros and "E+00": one digit, the point, the decimals,
// "E", the exponent's sign and at least two digits: 987.6 with two decimals -> "9.88E+02",
// 0.002 with none -> "2.E-03", 0 -> "0.E+00".
std::string exponent_point_text(double v, int decimals);

} // namespace qx
