#pragma once
// File services: existence, lookup without regard to case, whole-file reads, atomic replace.

#include "platform/text_units.h" // fold_case, equal_nocase, ends_with_nocase

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx {

namespace fs = std::filesystem;

// True when `p` names an existing regular file (exact spelling).
bool file_exists(const fs::path& p);

// The existing regular file that `p` names, its file-name part matched without regard to case:
// the exact spelling first, then the first match in name order. Empty when there is none.
std::optional<fs::path> find_nocase(const fs::path& p);

// The name a reader opens and a writer rewrites: an existing file found without regard to case,
// or `p` itself (the spelling its owner gives) when no such file exists in any case.
fs::path resolve_nocase(const fs::path& p);

// The run-time error of a file that is not there: 76 (Path not found) when its folder does not
// exist, otherwise 53 (File not found).
int missing_file_error(const fs::path& p);

// The whole file as bytes (looked up without regard to case). Raises 53 when it is missing, 76 when
// its folder is missing, and the mapped run-time error when it cannot be read.
std::string read_whole_file(const fs::path& p);

// The whole file as bytes, or nothing when it is missing or unreadable.
std::optional<std::string> try_read_whole_file(const fs::path& p);

// Replaces `p` with `bytes`: written to a temporary file in the same folder, flushed, then renamed
// over `p`, keeping the permission bits of the old file. On failure the temporary file is removed,
// the old file stays as it was and run-time error 75 goes to the caller; a file we may not write
// (read-only) is refused the same way. `p` is used as given; callers resolve the case first.
void atomic_write(const fs::path& p, std::string_view bytes);

// A file written piece by piece that replaces `p` only when complete: the bytes go to a temporary
// file in the same folder, and commit() flushes it and renames it over `p` with the permission bits
// of the old file. Destroyed without commit(), or after a failed write, the temporary file is removed
// and `p` stays as it was. Every failure raises 75, as atomic_write does.
class ReplacingFile {
public:
    explicit ReplacingFile(fs::path target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(std::string_view bytes);
    void commit();
    // Removes the temporary file (done by the destructor too).
    void discard() noexcept;

private:
    fs::path target_;
    fs::path temp_;
    int fd_ = -1;
    unsigned mode_ = 0;
};

// Appends `bytes` to `p`, creating it when missing. Raises the mapped run-time error on failure.
void append_to_file(const fs::path& p, std::string_view bytes);

} // namespace qx
