#pragma once
// Reading an open file from its start to its end by pread, piece by piece, whatever its offset:
// the one loop of the readers of whole records and of the fingerprints of files.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

// Hands each piece read from `fd` (from offset 0 to its end) to `piece`; a non-zero answer of
// `piece` ends the reading with that answer. 0 once the end is reached, else the errno of a
// failed read (EINTR is read again).
int pread_each(int fd, const std::function<int(std::string_view)>& piece);

// What `fd` holds from its start to its end; nothing where a read fails (`error` its errno) or the
// file holds more than `max` bytes (`error` EFBIG).
std::optional<std::string> pread_whole(int fd, std::size_t max, int* error = nullptr);

} // namespace qx
