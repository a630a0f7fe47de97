#pragma once
// Typed number text: what a box's reader would take otherwise than the user meant. The readers of
// numbers.h and number_forms.h stop at the first character that does not continue a number, so a
// decimal comma ("50,5") would be read as the whole number before it, ",5" as 0 and a point used to
// group thousands ("1.000.000") as 1; file readers keep that rule, typed boxes refuse such a text
// where they read it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// Where the number `text` begins with ends: after blanks and tabs, an optional sign, digits with an
// optional point and fraction (one digit at least), and an optional exponent after "E", "e", "D" or
// "d" with its optional sign and one digit at least (an exponent without digits is no part of the
// number). npos when the text begins with no number.
std::size_t leading_number_end(std::string_view text);

// True when a reader of the leading number would take `text` for another number than the one typed:
// - the number (after blanks and tabs; an optional sign, digits with an optional point and fraction,
//   an optional exponent after "E", "e", "D" or "d") is followed by "," and a digit: "50,5", "-1,25",
//   "1.5,3", "1.000,5";
// - it is followed by a second "." and a digit: "1.000.5", "1.000.000", "1..5";
// - the first character other than a blank, or the one after a sign, is "," and a digit follows:
//   ",5", "-,5".
// With `blanks_dropped` (the reading of read_typed_number) blanks, tabs and line feeds anywhere in
// the text are dropped first, so "50 ,5" counts too. A letter after the number ("1O"), a blank and a
// unit ("12.5 m"), a comma or point without a digit after it ("5,", "5.."), ".5" and "-.5" do not
// count.
bool misread_number(std::string_view text, bool blanks_dropped = false);

// The refusal of such a text in the box with the given caption (the caption's closing colons, equals
// signs and blanks dropped): Size [m]: "1.000.5" is not a number; use a point as the decimal sign and
// no thousands separator. Nothing when the text is read as typed.
std::optional<std::string> typed_number_refusal(std::string_view caption, std::string_view text,
                                                bool blanks_dropped = false);

// For a table cell that reads "," as "." ("1,5" is 1.5): true when its text, each comma read as a
// point, would be read as another number ("1.000,5" as "1.000.5").
bool misread_cell_number(std::string_view text, bool blanks_dropped = false);

// The refusal of such a cell text, worded as typed_number_refusal's and naming the text as typed.
std::optional<std::string> cell_number_refusal(std::string_view caption, std::string_view text,
                                               bool blanks_dropped = false);

// The text the writer of the simulator's input takes for a number typed into a table whose text is
// stored as typed: blanks at both ends dropped and an exponent's "e" made "E" ("1.5e-3" is
// "1.5E-3"). An empty text stays empty (it is written as "0."). Nothing when the writer would not
// take the text as a number: "12,5", "1.000,5", "1.000.000", "1.5D-3", "1E", "abc".
std::optional<std::string> input_number_text(std::string_view typed);

// The refusal of a text that is no number, naming where it was typed:
// <where>: "<text>" is not a number; use a point as the decimal sign and no thousands separator.
std::string not_a_number_refusal(std::string_view where, std::string_view text);

// The advice that closes every refusal of a typed number: "use a point as the decimal sign and no
// thousands separator".
extern const char* const kTypedNumberAdvice;

// The type a typed number is read into: its range decides which number is too large. Integer is
// 16 bits, Long 32 bits; both take whole numbers only.
enum class Number_Type { Integer, Long, Single, Double };

// The refusal of a typed number by the field `where` (named as the window shows it), or nothing when
// the field takes the text. Blanks and tabs at both ends do not count, and an empty text passes (a
// field that needs a value says so itself). The field takes one number: an optional sign, digits
// with at most one point and an optional exponent after "E" or "e" (Integer and Long: digits only).
// - any other text (a decimal comma, a point grouping thousands, a double quote, a word, and in a
//   whole-number field "20.000"):
//   <where>: "<text>" is not a number; use a point as the decimal sign and no thousands separator.
// - a number with a fraction or an exponent in a whole-number field ("2.5", "1e3"):
//   <where>: "<text>" is not a whole number.
// - a number beyond the range of `type` ("1e400"; "1e39" as Single; "40000" as Integer; in a
//   whole-number field also with a fraction or an exponent, "1e400", "1E10" as Long):
//   <where>: "<text>" is too large; it takes numbers from -3.4E+38 to 3.4E+38.
// <text> is the text without its blanks at both ends.
std::optional<std::string> number_refusal(std::string_view where, std::string_view typed, Number_Type type);

// The refusal of an empty text where a number is needed: <where> is empty; a number is needed there.
std::string empty_number_refusal(std::string_view where);

// For a field that reads the number its text begins with: the refusal of a leading number beyond the
// range of `type`, worded as number_refusal's; nothing for a text that begins with no number. With
// `blanks_dropped` the number is read as read_typed_number reads it, blanks and tabs dropped.
std::optional<std::string> number_size_refusal(std::string_view where, std::string_view typed,
                                               Number_Type type, bool blanks_dropped = false);

// typed_number_refusal, else number_size_refusal: the refusal of a text that a field reading its
// leading number into `type` would take for another number, or whose number is too large for it.
std::optional<std::string> typed_number_refusal(std::string_view caption, std::string_view text,
                                                Number_Type type, bool blanks_dropped = false);

// cell_number_refusal, else the refusal of the cell's leading number (each comma read as a point)
// beyond the range of `type`, worded as number_refusal's and naming the text as typed: a cell reading
// "1,5" as 1.5 refuses "1e400" and "1,5e400" as too large.
std::optional<std::string> cell_number_refusal(std::string_view caption, std::string_view text,
                                               Number_Type type, bool blanks_dropped = false);

// The refusal of a number beyond the range of a field that takes the whole numbers from `low` to
// `high`, worded as number_refusal's: <where>: "<text>" is too large; it takes numbers from <low> to
// <high>.
std::string too_large_refusal(std::string_view where, std::string_view text, long long low, long long high);

// The refusal of a value wider than its field of the file, which holds `width` characters (counted
// as the file's bytes): <where>: "<text>" is too long; its field of the file takes <width>
// characters. Nothing when it fits.
std::optional<std::string> field_width_refusal(std::string_view where, std::string_view text,
                                               std::size_t width);

} // namespace qx
