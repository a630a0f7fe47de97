#pragma once
// A fingerprint of a file's bytes: a 64-bit hash taken eight bytes a step. A change records one
// for every file it moves, so that a file can be told from another of the same size and time by
// its bytes, also in a copy of the folder on a disk that keeps coarser times, no links or no inode
// numbers of its own. It guards against accidents (two files that look alike), not against
// whoever writes a journal.

#include <cstddef>
#include <cstdint>

#include "platform/change/disk.h"
#include <filesystem>
#include <optional>
#include <string_view>

namespace qx {

// Takes bytes piece by piece; the value is the same however they are cut.
class Fingerprinter {
public:
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    std::uint64_t hash_ = 0x243F6A8885A308D3ULL;
    std::uint64_t length_ = 0;
    unsigned char pending_[8] = {};
    std::size_t pending_count_ = 0;
};

std::uint64_t fingerprint_of(std::string_view bytes);

// The fingerprint of what the open regular file `fd` holds, read from its start (pread), with its
// size; nothing when it cannot be read whole.
struct FileBytesPrint {
    std::uint64_t print = 0;
    std::uint64_t size = 0;
};
std::optional<FileBytesPrint> fingerprint_fd(int fd);

// The fingerprint of the regular file `p`, opened beneath the held folder without following a
// link and without waiting on what is no regular file; nothing when it cannot be read (no file,
// no regular file, a failed read). A refusal of the held folder is raised.
std::optional<FileBytesPrint> fingerprint_file(const std::filesystem::path& p);

// Whether the regular files `a` and `b` (each opened beneath the held folder without following a
// link) hold the same bytes: the same size and print, and then byte for byte. False where either
// cannot be read whole; a refusal of the held folder is raised.
bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b);
// Whether the open regular files `a` and `b` hold the same bytes, as same_bytes compares them.
bool same_bytes_fd(int a, int b);

// A file as a change records it: its looks and the print of its bytes, read once through one
// descriptor and looked at again after, so that a file changing meanwhile is never recorded.
struct RecordedFile {
    FileId id;
    std::optional<std::uint64_t> print; // none for what is no regular file (a link replaced as itself)
};
// Records `p`: nothing where there is no file (unless `built`, a file the change made, which must
// be a regular file of one name); a link or other file that is no regular file by its looks
// alone. Raises 75 naming `p` (61 on a full disk) where it cannot be looked at or read whole.
std::optional<RecordedFile> record_change_file(const std::filesystem::path& p, bool built = false);

// The text a record holds for a fingerprint: sixteen hexadecimal digits (upper case).
std::string fingerprint_text(std::uint64_t print);
// The fingerprint of such a text; nothing for any other text.
std::optional<std::uint64_t> fingerprint_from_text(std::string_view text);

} // namespace qx
