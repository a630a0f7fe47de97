#include "chemdb/cell_number.h"

#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/typed_numbers.h"

namespace qx::chemdb {

namespace {

std::string trimmed(const std::string& text) {
    const auto a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const auto b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

} // namespace

std::optional<double> Cell_Number(const std::string& text) {
    std::string t = trimmed(text);
    if (t.empty()) return std::nullopt;
    for (char& c : t)
        if (c == 'e') c = 'E';
    if (!is_number_text(t)) return std::nullopt;
    // A magnitude beyond the double range ("1e400") is no number of a cell either.
    try {
        return read_number(t);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

std::string Cell_Number_Refusal(const std::string& where, const std::string& text) {
    if (Cell_Number(text)) return {};
    const std::string t = trimmed(text);
    if (t.empty()) return where + " is empty; a number is needed there.";
    return not_a_number_refusal(where, t);
}

} // namespace qx::chemdb
