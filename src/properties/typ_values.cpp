/*
 * Refuses a text that would upset a comma-delimited line.
 */
#include "properties/typ_values.h"

#include "properties/transport_helpers.h"

namespace qx::properties {

std::string Typ_Value_Refusal(const std::string& what, const std::string& text) {
    const std::string t = transport::trim(text);
    // The quote counts only at the start of the trimmed text, so a"b passes, as does an empty
    // text.
    if (t.find(',') == std::string::npos && !t.starts_with('"')) return {};
    return "The " + what + " \"" + t +
           "\" cannot be stored in the run settings file: it may not hold a comma or begin with a double "
           "quote.";
}

} // namespace qx::properties
