#pragma once
// How messages name a file's owner, a file's time and a name someone else chose.

#include <cstdint>
#include <string>

namespace qx {

// `text` as a message shows a name someone else chose: its control characters (a line break) as
// "\xNN", so that every line of the message is the program's own.
std::string shown_text(const std::string& text);

// "user <name> (<uid>)", or "user <uid>" where the user database has no name for it; control
// characters of a name shown as "\xNN".
std::string user_text(unsigned uid);

// A time in seconds as the local date and time "YYYY-MM-DD hh:mm:ss".
std::string local_time_text(std::int64_t seconds);

} // namespace qx
