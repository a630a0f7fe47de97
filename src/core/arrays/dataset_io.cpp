#include "core/arrays/dataset_io.h"

#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qx::core::dataset {

namespace {

constexpr std::size_t kRowsPerTransfer = IOV_MAX < 1024 ? IOV_MAX : 1024;

[[noreturn]] void raise_errno(int error, int fallback) {
    if (fallback == 57 && (error == ENOSPC || error == EDQUOT)) qx::raise(61);
    qx::raise(error_number_for(std::error_code(error, std::generic_category()), fallback));
}

// Moves `rows` runs of `row_bytes` bytes, `stride` bytes apart in memory from `first`, to or from
// the consecutive bytes of the file at `at`. Returns the bytes moved: fewer than asked only when a
// read meets the end of the file.
std::uint64_t move_rows(int fd, bool write, std::uint64_t at, std::byte* first, std::size_t row_bytes,
                        std::size_t rows, std::size_t stride) {
    if (rows == 0 || row_bytes == 0) return 0;
    if (stride == row_bytes) { // rows without a gap: one run
        row_bytes *= rows;
        rows = 1;
    }
    std::array<iovec, kRowsPerTransfer> iov;
    std::size_t row = 0, skip = 0; // `skip`: bytes of `row` already moved
    std::uint64_t done = 0;
    while (row < rows) {
        int n = 0;
        for (std::size_t r = row; r < rows && n < static_cast<int>(iov.size()); ++r, ++n) {
            const std::size_t from = r == row ? skip : 0;
            iov[static_cast<std::size_t>(n)] = {first + r * stride + from, row_bytes - from};
        }
        const auto offset = static_cast<off_t>(at + done);
        const ssize_t got =
            write ? ::pwritev(fd, iov.data(), n, offset) : ::preadv(fd, iov.data(), n, offset);
        if (got < 0) {
            if (errno == EINTR) continue;
            raise_errno(errno, 57);
        }
        if (got == 0) {
            if (write) qx::raise(57); // a write that moves nothing would never end
            break;
        }
        done += static_cast<std::uint64_t>(got);
        const std::size_t moved = skip + static_cast<std::size_t>(got);
        row += moved / row_bytes;
        skip = moved % row_bytes;
    }
    return done;
}

// Type and size of the open file `fd`; false when it cannot be asked. Only these two are asked for:
// a query of the file's times would make the kernel stamp the next write with a fine-grained time,
// at the cost of an inode update on every call.
bool type_and_size(int fd, bool& regular, std::uint64_t& size) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE, &sx) == 0 &&
        (sx.stx_mask & (STATX_TYPE | STATX_SIZE)) == (STATX_TYPE | STATX_SIZE)) {
        regular = S_ISREG(sx.stx_mode);
        size = sx.stx_size;
        return true;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    regular = S_ISREG(st.st_mode);
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

} // namespace

std::optional<OpenDataset> OpenDataset::open(const std::filesystem::path& name, Mode mode) {
    // Not blocking keeps a special file of that name (a pipe) from holding the open; it changes
    // nothing for a regular file.
    // An update goes where file_to_write says; a link made after that is not followed either.
    const int flags =
        (mode == Mode::Read ? O_RDONLY : O_RDWR | O_NOFOLLOW) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const auto file = [&](const std::filesystem::path& p) {
        return mode == Mode::Read ? p : file_to_write(p, WriteUse::Update);
    };
    bool regular = false;
    std::uint64_t size = 0;
    const std::filesystem::path first = file(name);
    int fd = root_open(first, flags);
    if (fd < 0 && errno == EXDEV) throw Refusal(75, link_out_text(first)); // a link out of the folder
    if (fd >= 0) {
        if (type_and_size(fd, regular, size) && regular) return OpenDataset(fd, first, size);
        ::close(fd);
    }
    // No regular file of that spelling: the name in another case, or the error of opening it.
    auto found = find_nocase(name);
    if (!found) return std::nullopt;
    found = file(*found);
    fd = root_open(*found, flags);
    if (fd < 0 && errno == EXDEV) throw Refusal(75, link_out_text(*found));
    if (fd < 0) raise_errno(errno, 75);
    if (!type_and_size(fd, regular, size)) {
        const int error = errno;
        ::close(fd);
        raise_errno(error, 57);
    }
    if (!regular) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenDataset(fd, *found, size);
}

OpenDataset::OpenDataset(OpenDataset&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)), path_(std::move(o.path_)), size_(o.size_) {}

OpenDataset& OpenDataset::operator=(OpenDataset&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
        path_ = std::move(o.path_);
        size_ = o.size_;
    }
    return *this;
}

OpenDataset::~OpenDataset() {
    if (fd_ >= 0) ::close(fd_);
}

void OpenDataset::read(std::uint64_t at, std::span<std::byte> out) const {
    if (fd_ < 0) qx::raise(52);
    const auto got = move_rows(fd_, false, at, out.data(), out.size(), 1, out.size());
    std::memset(out.data() + got, 0, out.size() - got);
}

Tables OpenDataset::tables() const {
    static_assert(kBlockTable == kPeriodTable + 2 * kPeriods && kHeadBytes == kBlockTable + 2 * kPeriods);
    Tables t;
    read(kPeriodTable, std::as_writable_bytes(std::span(t.entries)));
    return t;
}

void OpenDataset::write_entry(std::uint64_t at, std::int16_t value) {
    if (fd_ < 0) qx::raise(52);
    move_rows(fd_, true, at, reinterpret_cast<std::byte*>(&value), 2, 1, 2);
}

void OpenDataset::read_rows(std::uint64_t at, const LayerRows<float>& r) const {
    if (fd_ < 0) qx::raise(52);
    const std::size_t row_bytes = 4 * r.row_values;
    auto* first = reinterpret_cast<std::byte*>(r.first);
    const std::uint64_t got = move_rows(fd_, false, at, first, row_bytes, r.rows, 4 * r.stride);
    // Past the end of the file every value reads as 0.
    for (std::size_t row = 0; row < r.rows; ++row) {
        const std::uint64_t row_start = static_cast<std::uint64_t>(row) * row_bytes;
        if (row_start + row_bytes <= got) continue;
        const std::size_t keep = got > row_start ? static_cast<std::size_t>(got - row_start) : 0;
        std::memset(first + row * 4 * r.stride + keep, 0, row_bytes - keep);
    }
}

void OpenDataset::write_rows(std::uint64_t at, const LayerRows<const float>& r) {
    if (fd_ < 0) qx::raise(52);
    // pwritev only reads the memory it is given.
    auto* first = reinterpret_cast<std::byte*>(const_cast<float*>(r.first));
    size_ = std::max(size_, at + move_rows(fd_, true, at, first, 4 * r.row_values, r.rows, 4 * r.stride));
}

void OpenDataset::close() {
    if (fd_ < 0) return;
    const int rc = ::close(std::exchange(fd_, -1));
    if (rc != 0) raise_errno(errno, 57);
}

} // namespace qx::core::dataset
