/*
 * Reads a descriptor in pieces of up to 64 KiB at explicit offsets; the whole-file reader is a
 * callback that gathers those pieces.
 */
#include "platform/read_whole.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qx {

int pread_each(int fd, const std::function<int(std::string_view)>& piece) {
    std::vector<char> buffer(std::size_t{1} << 16);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // The view points into the buffer that the next read overwrites, so piece must copy what
        // it keeps.
        if (const int stop = piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return stop;
        at += n;
    }
}

std::optional<std::string> pread_whole(int fd, std::size_t max, int* error) {
    std::string out;
    const int e = pread_each(fd, [&](std::string_view piece) {
        // Tested before appending, so out never outgrows max; exactly max bytes still pass.
        if (out.size() + piece.size() > max) return EFBIG;
        out.append(piece);
        return 0;
    });
    if (error) *error = e;
    if (e != 0) return std::nullopt;
    return out;
}

} // namespace qx
