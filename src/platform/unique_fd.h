#pragma once
// A file descriptor owned by one value: closed when the value goes, handed on by a move.

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace qx {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }
    // Closes the descriptor held (keeping errno) and holds `fd` in its place.
    void reset(int fd = -1) noexcept {
        if (fd_ >= 0) {
            const int e = errno;
            ::close(fd_);
            errno = e;
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

} // namespace qx
