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

} // namespace qx
