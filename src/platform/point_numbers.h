#pragma once
// Number text that always holds a decimal point, as the simulator's keyword file wants its reals.

#include <string>
#include <string_view>

namespace qx {

// Room a buffer needs for write_point_text.
inline constexpr std::size_t kPointTextMax = 34;

// The plain form (numbers.h; for a double its default text below) with a decimal point made sure: zero (also
// -0, and any value whose plain form reads back as zero) is "0."; a text without "." gets it before its "E"
// (1E-05 -> "1.E-05") or at its end (2400 -> "2400."); 0.5 stays "0.5", -0.25 "-0.25".
std::string point_text(float v);
std::string point_text(double v);
char* write_point_text(char* out, float v);
char* write_point_text(char* out, double v);

// The default text of a double as the keyword file writes it: at most 15 significant digits,
// trailing zeros dropped, a zero before a leading point, and the exponent form (mantissa, "E", sign,
// at least two digits) only for a decimal exponent below -4 or from 15 on: 31536000 gives
// "31536000", 1E+15 "1E+15", 0.00001 "1E-05". Zero is "0".
std::string default_text(double v);
char* write_default_text(char* out, double v);

// A number text given the same treatment: a text that reads as zero (or as no number) is "0.";
// otherwise the text, blanks trimmed, with the point inserted as above.
std::string point_text(std::string_view text);

// True for a well-formed number text: an optional sign, digits with at most one point (at least one
// digit in all), and optionally "E", an optional sign and at least one digit. Nothing else: no
// blanks, no grouping, no lower-case "e".
bool is_number_text(std::string_view text);

} // namespace qx
