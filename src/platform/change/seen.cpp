/*
 * Packs looks into Seen values and compares two: absence first, then looks, then prints.
 */
#include "platform/change/seen.h"

namespace qx {

// A print passed with an empty look is dropped.
Seen seen_of(const FileLook& look, std::optional<std::uint64_t> print) {
    if (look.none()) return Seen{};
    return Seen{false, look.id, print};
}

Seen seen_of(const FileId& id, std::optional<std::uint64_t> print) {
    return Seen{false, id, print};
}

// A print that only `now` holds is ignored.
bool still_seen(const Seen& now, const Seen& then, bool numbers) {
    if (now.none || then.none) return now.none == then.none;
    if (!looks_agree(now.id, then.id, numbers)) return false;
    return !then.print || (now.print && *now.print == *then.print);
}

} // namespace qx
