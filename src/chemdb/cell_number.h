#pragma once
// The number of an edited table cell or text box of the chemistry editors.

#include <optional>
#include <string>

namespace qx::chemdb {

// Blanks and tabs around the text are allowed; the rest must be one well-formed number (an
// optional sign, digits with at most one point, an optional exponent after "E" or "e"). Anything
// else, the empty text included, gives nothing; so does a magnitude beyond the double range.
std::optional<double> Cell_Number(const std::string& text);

// Empty when Cell_Number takes the text; otherwise its refusal naming `where` (the row and column
// of the cell, or the box): "<where> is empty; a number is needed there." for a text of blanks
// only, else the refusal of number_refusal (typed_numbers.h) for a double: not a number, with the
// advice on the decimal sign, or too large.
std::string Cell_Number_Refusal(const std::string& where, const std::string& text);

} // namespace qx::chemdb
