/*
 * Walks the text line by line and, from the first line starting with "# GEOLOGY" or "# PRES"
 * onwards, turns every line that begins with "#" into a key.
 */
#include "viewers/other_keys.h"

#include "platform/text_units.h"

namespace qx::viewers {

std::vector<std::string> Other_Keys(const std::string& text) {
    std::vector<std::string> keys;
    bool listing = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!listing && (line.rfind("# GEOLOGY", 0) == 0 || line.rfind("# PRES", 0) == 0)) listing = true;
        // The key is at most 25 characters from the third one on; a bare "#" still adds an entry.
        if (listing && !line.empty() && line[0] == '#')
            keys.emplace_back(strip_blanks(line.size() > 2 ? std::string_view(line).substr(2, 25) : "", " "));
    }
    return keys;
}

} // namespace qx::viewers
