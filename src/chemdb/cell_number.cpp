#include "chemdb/cell_number.h"

#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_units.h"
#include "platform/typed_numbers.h"

namespace qx::chemdb {

std::optional<double> Cell_Number(const std::string& text) {
    const std::optional<std::string> t = input_number_text(text);
    if (!t || t->empty()) return std::nullopt;
    // A magnitude beyond the double range ("1e400") is no number of a cell either.
    try {
        return read_number(*t);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

std::string Cell_Number_Refusal(const std::string& where, const std::string& text) {
    if (const auto refusal = number_refusal(where, text, Number_Type::Double)) return *refusal;
    if (strip_blanks(text).empty()) return empty_number_refusal(where);
    return {};
}

} // namespace qx::chemdb
