/*
 * Reads and writes files at given byte offsets through a POSIX descriptor, and packs or unpacks
 * records in memory. BinaryFile owns its descriptor from the constructor until close() or the
 * destructor, and turns errno into the program's error numbers. RecordWriter appends fields to a
 * byte string, and RecordReader must take them back in the same order and widths, as nothing in
 * the bytes marks a field.
 */
#include "platform/binary_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "records are written in the machine's order");

namespace qx {

namespace {
[[noreturn]] void raise_errno(int fallback) {
    raise(error_number_for(std::error_code(errno, std::generic_category()), fallback));
}

// The error of an open that failed, naming the file ("File not found: <path>").
[[noreturn]] void raise_open_errno(const std::filesystem::path& p, bool update) {
    // An update creates a missing file, so ENOENT there points to a missing folder on the way; a
    // read lets missing_file_error choose the number.
    const int number = errno == ENOENT || errno == ENOTDIR
                           ? (update ? 76 : missing_file_error(p))
                           : error_number_for(std::error_code(errno, std::generic_category()), 75);
    raise(number, std::string(error_text(number)) + ": " + p.string());
}
} // namespace

BinaryFile::BinaryFile(const std::filesystem::path& path, Mode mode) : path_(resolve_nocase(path)) {
    if (mode == Mode::Read) {
        fd_ = open_regular(path_, O_RDONLY);
    } else {
        // A link made after the check is not followed either.
        path_ = file_to_write(path_, WriteUse::Update);
        fd_ = open_regular(path_, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    if (fd_ < 0) raise_open_errno(path_, mode == Mode::Update);
}

BinaryFile::~BinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

void BinaryFile::close() {
    if (fd_ >= 0) {
        int rc = ::close(fd_);
        // Cleared before the result is checked, so neither a second close() nor the destructor
        // closes a number the system may have given to another file. A failure is raised here,
        // while the destructor ignores it.
        fd_ = -1;
        if (rc != 0) raise_errno(57);
    }
}

uint64_t BinaryFile::size() const {
    if (fd_ < 0) raise(52);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) raise_errno(57);
    return static_cast<uint64_t>(st.st_size);
}

void BinaryFile::read_at(uint64_t offset, std::span<std::byte> out) const {
    if (fd_ < 0) raise(52);
    size_t done = 0;
    // pread may deliver less than asked, so the loop goes on until the span is full or the file
    // ends. In a 10-byte file, 4 bytes at offset 8 give 2 bytes, then 0, and the last two are
    // zeroed.
    while (done < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            raise_errno(57);
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    if (done < out.size()) std::memset(out.data() + done, 0, out.size() - done);
}

void BinaryFile::write_at(uint64_t offset, std::span<const std::byte> bytes) {
    if (fd_ < 0) raise(52);
    size_t done = 0;
    // A write may also be partial. If a later piece fails, the pieces before it stay in the file.
    while (done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSPC || errno == EDQUOT) raise(61);
            raise_errno(57);
        }
        done += static_cast<size_t>(n);
    }
}

void BinaryFile::truncate(uint64_t length) {
    if (fd_ < 0) raise(52);
    while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT) raise(61);
        raise_errno(57);
    }
}

// Fields follow each other without alignment gaps: an i16 and then an f64 make 10 bytes.
void RecordWriter::i16(int16_t v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void RecordWriter::i32(int32_t v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void RecordWriter::f32(float v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void RecordWriter::f64(double v) {
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void RecordWriter::text(std::string_view utf8, size_t width) {
    bytes_ += fixed_field_bytes(utf8, width);
}
void RecordWriter::raw(std::span<const std::byte> b) {
    bytes_.append(reinterpret_cast<const char*>(b.data()), b.size());
}

void RecordReader::take(void* out, size_t n) {
    auto* dst = static_cast<char*>(out);
    // The position may lie past the end after a seek or a short read; testing it first keeps the
    // unsigned subtraction from wrapping round.
    size_t avail = pos_ < bytes_.size() ? std::min(n, bytes_.size() - pos_) : 0;
    if (avail) std::memcpy(dst, bytes_.data() + pos_, avail);
    if (avail < n) std::memset(dst + avail, 0, n - avail);
    // Moves by the full width even when bytes were missing, so later fields keep their places in
    // the layout.
    pos_ += n;
}

int16_t RecordReader::i16() {
    int16_t v;
    take(&v, sizeof v);
    return v;
}
int32_t RecordReader::i32() {
    int32_t v;
    take(&v, sizeof v);
    return v;
}
float RecordReader::f32() {
    float v;
    take(&v, sizeof v);
    return v;
}
double RecordReader::f64() {
    double v;
    take(&v, sizeof v);
    return v;
}
// `width` counts bytes in the record; the UTF-8 result can be longer, as characters beyond ASCII
// take several bytes.
std::string RecordReader::text(size_t width) {
    std::string raw(width, '\0');
    take(raw.data(), width);
    return cp1252_to_utf8(raw);
}

} // namespace qx
