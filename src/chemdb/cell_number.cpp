#include "chemdb/cell_number.h"

#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"

namespace qx::chemdb {

std::optional<double> Cell_Number(const std::string& text) {
    const auto a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return std::nullopt;
    const auto b = text.find_last_not_of(" \t");
    std::string t = text.substr(a, b - a + 1);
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

} // namespace qx::chemdb
