#pragma once
// The number of an edited table cell or text box of the chemistry editors.

#include <optional>
#include <string>

namespace qx::chemdb {

// Blanks and tabs around the text are allowed; the rest must be one well-formed number (an
// optional sign, digits with at most one point, an optional exponent after "E" or "e"). Anything
// else, the empty text included, gives nothing; so does a magnitude beyond the double range.
std::optional<double> Cell_Number(const std::string& text);

} // namespace qx::chemdb
