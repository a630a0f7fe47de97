#pragma once
// Typed number text: what a box's reader would take otherwise than the user meant. The readers of
// numbers.h and number_forms.h stop at the first character that does not continue a number, so a
// decimal comma ("50,5") would be read as the whole number before it; file readers keep that rule,
// typed boxes refuse such a text where they read it.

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

// True when the number `text` begins with (after blanks and tabs; an optional sign, digits with an
// optional point and fraction, an optional exponent after "E", "e", "D" or "d") is followed by ","
// and a digit: "50,5", "-1,25", "1.5,3". With `blanks_dropped` (the reading of read_typed_number)
// blanks, tabs and line feeds anywhere in the text are dropped first, so "50 ,5" counts too. A letter
// after the number ("1O"), a blank and a unit ("12.5 m") or a comma without a digit after it ("5,")
// do not count.
bool has_decimal_comma(std::string_view text, bool blanks_dropped = false);

// The refusal of a typed text with a decimal comma in the box with the given caption (the caption's
// closing colons, equals signs and blanks dropped): Size [m]: "50,5" is not a number; use a point as the
// decimal sign. Nothing when the text has none.
std::optional<std::string> decimal_comma_refusal(std::string_view caption, std::string_view text,
                                                 bool blanks_dropped = false);

} // namespace qx
