/*
 * Hashes bytes to a 64-bit print, compares files by it and records them with it. Fingerprinter
 * carries a running hash, a byte count and up to seven leftover bytes from one add to the next;
 * value finishes a copy of the hash, so more bytes may follow. The functions that take a path open
 * it without following a link, read a regular file only, and work on through that one descriptor.
 * The last two turn a print into text and back.
 */
#include "platform/change/fingerprint.h"

#include "platform/folder_root.h"
#include "platform/read_whole.h"
#include "platform/runtime_error.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace qx {

namespace {

constexpr std::uint64_t kMul1 = 0x87C37B91114253D5ULL;
constexpr std::uint64_t kMul2 = 0x4CF5AD432745937FULL;

// r must lie between 1 and 63: at 0 the right shift would be by 64, which is undefined.
inline std::uint64_t rotl(std::uint64_t x, int r) {
    return (x << r) | (x >> (64 - r));
}

inline std::uint64_t mix_word(std::uint64_t hash, std::uint64_t word) {
    return rotl(hash ^ (word * kMul1), 31) * kMul2 + 0x52DCE729ULL;
}

// Builds the word from the last byte down, so the result does not depend on the machine's byte
// order or on the alignment of p.
inline std::uint64_t load_le(const unsigned char* p) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = (w << 8) | p[i];
    return w;
}

// Each step can be undone (a shifted xor, a product with an odd number), so two different states
// never become one here.
inline std::uint64_t avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

} // namespace

void Fingerprinter::add(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    length_ += n;
    // Leftovers are filled up to a whole word first, so the cuts between calls leave no trace.
    // With 5 bytes pending and 10 given, 3 complete the word, and the other 7 become the new
    // leftovers.
    if (pending_count_ > 0) {
        const std::size_t take = std::min(n, 8 - pending_count_);
        std::memcpy(pending_ + pending_count_, p, take);
        pending_count_ += take;
        p += take;
        n -= take;
        if (pending_count_ < 8) return;
        hash_ = mix_word(hash_, load_le(pending_));
        pending_count_ = 0;
    }
    std::uint64_t h = hash_;
    for (; n >= 8; p += 8, n -= 8)
        h = mix_word(h, load_le(p));
    hash_ = h;
    std::memcpy(pending_, p, n);
    pending_count_ = n;
}

std::uint64_t Fingerprinter::value() const {
    std::uint64_t h = hash_;
    if (pending_count_ > 0) {
        unsigned char last[8] = {};
        std::memcpy(last, pending_, pending_count_);
        // The marker bit sits just past the last real byte: with 3 bytes pending it is shifted by
        // 24, into byte 3. The zero padding thus differs from zeros that were in the input.
        h = mix_word(h, load_le(last) ^ (std::uint64_t{0x80} << (8 * (pending_count_ % 8))));
    }
    return avalanche(h ^ length_ * 0x9E3779B97F4A7C15ULL);
}

std::uint64_t fingerprint_of(std::string_view bytes) {
    Fingerprinter f;
    f.add(bytes);
    return f.value();
}

std::optional<FileBytesPrint> fingerprint_fd(int fd) {
    Fingerprinter f;
    std::uint64_t at = 0;
    const int e = pread_each(fd, [&](std::string_view piece) {
        f.add(piece);
        // Counted from the pieces hashed, not asked of the file system, so size and print describe
        // the same bytes.
        at += piece.size();
        return 0;
    });
    if (e != 0) return std::nullopt;
    return FileBytesPrint{f.value(), at};
}

std::optional<FileBytesPrint> fingerprint_file(const std::filesystem::path& p) {
    const UniqueFd fd(root_open(p, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return fingerprint_fd(fd.get());
}

bool same_bytes_fd(int fa, int fb) {
    const auto pa = fingerprint_fd(fa), pb = fingerprint_fd(fb);
    // Differing prints settle it, but equal ones do not: different contents can share a 64-bit
    // hash, hence the second reading below.
    if (!pa || !pb || pa->size != pb->size || pa->print != pb->print) return false;
    // Byte for byte, a piece of one against the same stretch of the other.
    std::uint64_t at = 0;
    std::string other;
    const int e = pread_each(fa, [&](std::string_view piece) {
        other.resize(piece.size());
        std::size_t got = 0;
        while (got < piece.size()) {
            const ssize_t n =
                ::pread(fb, other.data() + got, piece.size() - got, static_cast<off_t>(at + got));
            if (n < 0 && errno == EINTR) continue;
            // Zero means the other file ends early; without this exit the loop would never finish.
            if (n <= 0) return EIO;
            got += static_cast<std::size_t>(n);
        }
        at += piece.size();
        return std::string_view(other) == piece ? 0 : EIO;
    });
    // The size check catches a first file whose length changed after its print was taken.
    return e == 0 && at == pa->size;
}

bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto open_regular = [](const std::filesystem::path& p) {
        UniqueFd fd(root_open(p, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        struct stat st {};
        // A file of another kind is closed here, so the caller's one test covers it and a failed
        // open alike.
        if (fd && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) fd.reset();
        return fd;
    };
    const UniqueFd fa = open_regular(a), fb = open_regular(b);
    if (!fa || !fb) return false;
    return same_bytes_fd(fa.get(), fb.get());
}

std::optional<RecordedFile> record_change_file(const std::filesystem::path& p, bool built) {
    const auto raise_for = [&p](int error) {
        const int number = error == ENOSPC || error == EDQUOT ? 61 : 75;
        raise(number, std::string(error_text(number)) + ": " + p.string());
    };
    const FileLook look = file_look(p);
    // A missing file with built set passes on to the open below, whose failure is raised.
    if (look.none() && !built) return std::nullopt;
    if (look.failed) raise_for(EIO);
    // A link replaced or removed as itself has no bytes of its own.
    if (!look.none() && !look.regular && !built) return RecordedFile{look.id, std::nullopt};
    const UniqueFd fd(root_open(p, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat st {
    }, after{};
    int error = fd ? 0 : errno;
    if (!error && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) error = EINVAL;
    // A second hard link would let the file be changed under another name.
    if (!error && built && st.st_nlink != 1) error = EINVAL;
    std::optional<FileBytesPrint> bytes;
    if (!error) bytes = fingerprint_fd(fd.get());
    // Read whole and unchanged meanwhile.
    if (!error &&
        (!bytes || ::fstat(fd.get(), &after) != 0 || bytes->size != static_cast<std::uint64_t>(st.st_size) ||
         file_id_from(after) != file_id_from(st)))
        error = EIO;
    if (error) raise_for(error);
    // bytes holds a value here, since a failed reading has set error above.
    return RecordedFile{file_id_from(st), bytes->print};
}

std::string fingerprint_text(std::uint64_t print) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(16, '0');
    // Fills from the lowest digit at the right end; leading zeros stay, so 0x2F gives fourteen
    // zeros and then 2F.
    for (int i = 15; i >= 0; --i, print >>= 4)
        text[static_cast<std::size_t>(i)] = kHex[print & 15];
    return text;
}

std::optional<std::uint64_t> fingerprint_from_text(std::string_view text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        // Lower case is refused too, so each print has exactly one accepted text.
        if (d < 0) return std::nullopt;
        // Sixteen digits of four bits fill the 64 exactly, so nothing is shifted out.
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}

} // namespace qx
