/*
 * Builds the pieces of text that messages use for owners, times and foreign names, with user names
 * passing through the same control-character escaping as other names.
 */
#include "platform/owner_names.h"

#include <pwd.h>
#include <sys/types.h>

#include <ctime>
#include <vector>

namespace qx {

std::string shown_text(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Without the unsigned step, bytes from 0x80 up would be negative where char is signed and
        // count as control characters; UTF-8 text passes unchanged, a line feed becomes "\x0A".
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string user_text(unsigned uid) {
    std::string text = "user " + std::to_string(uid);
    struct passwd pw {
    }, *found = nullptr;
    std::vector<char> buffer(16384);
    // A missing user is no error: the call returns 0 and leaves found null. The name points into
    // buffer, which must outlive its use.
    if (::getpwuid_r(static_cast<uid_t>(uid), &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return text;
    return "user " + shown_text(found->pw_name) + " (" + std::to_string(uid) + ")";
}

std::string local_time_text(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char when[32] = "";
    if (!::localtime_r(&t, &local) || !std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local))
        return "an unknown time";
    return when;
}

} // namespace qx
