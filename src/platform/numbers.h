#pragma once
// Number text: the one place where numbers become text and text becomes numbers, for every writer
// and reader. Independent of the C library's locale (the decimal separator is always ".").

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// ---- Writing ---------------------------------------------------------------------------------

// Room a buffer needs for any text written by the write_* functions below.
inline constexpr std::size_t kNumberTextMax = 32;

// Short form: the value rounded to 7 significant digits (single) or 15 (double). Fixed notation
// while the decimal exponent of the rounded value is between -4 and 6 (both precisions);
// otherwise one digit, the remaining digits after a point, "E", the exponent's sign and
// at least two exponent digits. Trailing zeros and a trailing point are dropped, there is no zero
// before the point when |value| < 1, negatives start with "-", zero is "0" and there are no blanks:
// 0.05 -> ".05", -0.5 -> "-.5", 1000000 -> "1000000", 10000000 -> "1E+07", 0.00001 -> "1E-05",
// 16711680 -> "1.671168E+07", 12345678.9 (double) -> "1.23456789E+07". Infinities and NaN are written
// "1.#INF", "-1.#INF" and "1.#QNAN".
std::string short_text(float v);
std::string short_text(double v);
std::string short_text(std::int64_t v);
inline std::string short_text(std::int32_t v) {
    return short_text(static_cast<std::int64_t>(v));
}
inline std::string short_text(std::int16_t v) {
    return short_text(static_cast<std::int64_t>(v));
}

// The short form written at `out` (which has room for kNumberTextMax characters); returns the end.
char* write_short_text(char* out, float v);
char* write_short_text(char* out, double v);
char* write_short_text(char* out, std::int64_t v);

// Sign-blank form: the short form with a blank in front of zero and positive values
// (0.5 -> " .5", -0.25 -> "-.25", 50000 -> " 50000").
std::string sign_blank(float v);
std::string sign_blank(double v);
std::string sign_blank(std::int64_t v);
inline std::string sign_blank(std::int32_t v) {
    return sign_blank(static_cast<std::int64_t>(v));
}
inline std::string sign_blank(std::int16_t v) {
    return sign_blank(static_cast<std::int64_t>(v));
}

// Plain form: the short form with a zero before the point when |value| < 1 (0.5 -> "0.5",
// -0.25 -> "-0.25"); exponent forms unchanged ("1E-05").
std::string plain_text(float v);
std::string plain_text(double v);
// Plain form of `v` rounded to `digits` significant digits (1 to 15), for a text that must fit a
// narrow field.
std::string plain_text_digits(double v, int digits);
// The plain form written at `out` (room for kNumberTextMax characters); returns the end.
char* write_plain_text(char* out, float v);
char* write_plain_text(char* out, double v);

// The plain form in the fewest significant digits (up to 17) that read back to exactly `v`; when
// that is wider than `width`, the widest plain form with fewer digits that fits (1/3 at width 10:
// "0.33333333"; 0.25 stays "0.25"). A value that fits in no width gets its one-digit form.
std::string fitting_text(double v, std::size_t width);

// Integer item: sign or blank, the digits, one trailing blank (" 5 ", "-3 ").
std::string integer_item(std::int64_t v);

// ---- Reading ---------------------------------------------------------------------------------

// The number at the start of `text`. Blanks (spaces, tabs) are skipped; then an optional "+" or
// "-", digits, an optional "." with digits, and an optional exponent ("E" or "e", optional sign, at
// least one digit; without a digit the exponent is not taken). Reading stops at the first character
// that does not continue the number. Text without a number reads 0 ("", ".", "-", "abc"; so do
// "inf" and "nan"). A magnitude beyond the double range raises 6; one too small gives 0.
double read_number(std::string_view text);

// As read_number, with the exponent introduced by "E" or "D" in either case ("1.0D+02" reads 100),
// as the simulator's keyword files write them.
double read_number_ed(std::string_view text);

// The lenient field reading of the chemistry files: blanks, tabs and line ends anywhere in the
// text are ignored ("1 2.5" reads 12.5), then read_number of what remains.
double read_number_ignoring_blanks(std::string_view text);

// As read_number, rounded once from the text to single precision; a magnitude beyond the single
// range raises 6 (too small gives 0 or a denormal).
float read_single(std::string_view text);

// True when `text` begins with a number read_number would take (after blanks, an optional sign,
// then a digit, or "." and a digit): "12abc", " -.5" yes; "", "abc", "-", "." no.
bool begins_with_number(std::string_view text);

// ---- Rounding and checked conversions --------------------------------------------------------

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double round_half_even(double v);

// Rounded half to even, then checked: a result outside the type's range, or NaN, raises 6.
std::int16_t to_int16(double v);
std::int32_t to_int32(double v);

// ---- Free-format fields ----------------------------------------------------------------------

// A read position in free-format text, where numbers are separated by blanks, tabs, commas or line
// ends. Reading one number field:
//   1. Blanks, tabs and line ends (CR, LF) are skipped; line structure does not matter.
//   2. At the end of the text there is no field (next_number gives nothing).
//   3. A comma here is an empty field: it reads 0 and the comma is consumed.
//   4. Otherwise the field runs up to the next blank, tab, comma, CR, LF or the end of the text, and
//      its value is read_number of the field ("12abc" reads 12, "abc" reads 0).
//   5. After the field, blanks and tabs are skipped, then one separator is consumed: a comma, or a
//      line end (CR LF, LF or a lone CR). So "1, ,3" reads 1, 0, 3 and "1,\n,2" reads 1, 0, 2.
// A magnitude beyond the double range raises 6.
class FreeFormatCursor {
public:
    explicit FreeFormatCursor(std::string_view text, std::size_t position = 0)
        : text_(text), pos_(position < text.size() ? position : text.size()) {}

    std::optional<double> next_number();
    // False when the field next_number read last held no number ("abc", which read 0); an empty
    // field between commas counts as the number 0.
    bool last_field_had_number() const { return last_had_number_; }

    bool at_end() const { return pos_ >= text_.size(); }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_;
    bool last_had_number_ = true;
};

} // namespace qx
