#include "viewers/log_counts.h"

#include "platform/numbers.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace qx::viewers {

namespace {

// The whole number written right before `tag` in `line` ("2*CONC" gives 2); nullopt without the tag.
std::optional<int> count_before(const std::string& line, const char* tag) {
    const auto at = line.find(tag);
    if (at == std::string::npos) return std::nullopt;
    std::size_t from = at;
    while (from > 0 && std::isdigit(static_cast<unsigned char>(line[from - 1])))
        --from;
    // A count beyond the 16-bit range raises 6.
    return to_int16(read_number(std::string_view(line).substr(from, at - from)));
}

} // namespace

Log_Counts Read_Log_Counts(const std::string& line2) {
    Log_Counts c;
    if (const auto s = count_before(line2, "*CONC")) {
        c.substances = *s;
        c.substances_given = true;
        c.minerals = count_before(line2, "*MIN").value_or(0);
    }
    return c;
}

} // namespace qx::viewers
