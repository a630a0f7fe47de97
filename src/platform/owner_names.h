#pragma once
// How messages name a file's owner and a file's time.

#include <cstdint>
#include <string>

namespace qx {

// "user <name> (<uid>)", or "user <uid>" where the user database has no name for it; control
// characters of a name shown as "\xNN".
std::string user_text(unsigned uid);

// A time in seconds as the local date and time "YYYY-MM-DD hh:mm:ss".
std::string local_time_text(std::int64_t seconds);

} // namespace qx
