/*
 * Reads a text file, or bytes held in memory, through a window that slides over it and grows only
 * when a token or a searched prefix does not fit. Lines, tokens and the prefix search share one
 * position, and refill is the one place where bytes enter the window. Line ends are counted as
 * they are consumed: a CR counts at once and leaves a flag, so that an LF after it is dropped by a
 * later read even when the two fall into different windows. A second flag tells a line read that
 * the last token already used up its line.
 */
#include "platform/text_stream.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/runtime_error.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

// The window has at least 16 bytes because refill makes room by doubling it, and a size of 0 would
// stay 0 and look like the end of the file.
TextStream::TextStream(std::string name, std::size_t window) : name_(std::move(name)) {
    buf_.resize(window < 16 ? 16 : window);
}

TextStream::TextStream(const std::filesystem::path& p, std::size_t window) : TextStream(p.string(), window) {
    const std::filesystem::path path = resolve_nocase(p);
    fd_ = open_regular(path, O_RDONLY); // a FIFO or device of that name is refused, never waited on
    if (fd_ < 0) {
        const int number = errno == ENOENT
                               ? missing_file_error(path)
                               : error_number_for(std::error_code(errno, std::generic_category()), 75);
        raise(number, std::string(error_text(number)) + ": " + p.string());
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // The delegated constructor has already finished, so the destructor runs when raise
        // throws; without the -1 it would close the same descriptor a second time.
        fd_ = -1;
        raise(75, std::string(error_text(75)) + ": " + p.string());
    }
    // The size is fixed here, and refill never reads beyond it, so text added to the file later is
    // not seen.
    size_ = static_cast<std::uint64_t>(st.st_size);
}

TextStream TextStream::from_bytes(std::string bytes, std::string name, std::size_t window) {
    TextStream s(std::move(name), window);
    s.size_ = bytes.size();
    s.bytes_ = std::move(bytes);
    s.in_memory_ = true;
    return s;
}

TextStream::~TextStream() {
    if (fd_ >= 0) ::close(fd_);
}

// The source gives up its descriptor, so only the new object closes it, and its window counts as
// empty because its buffer has moved away.
TextStream::TextStream(TextStream&& o) noexcept
    : name_(std::move(o.name_)), fd_(o.fd_), bytes_(std::move(o.bytes_)), in_memory_(o.in_memory_),
      size_(o.size_), buf_(std::move(o.buf_)), window_offset_(o.window_offset_), len_(o.len_), pos_(o.pos_),
      line_(o.line_), line_start_(o.line_start_), after_cr_(o.after_cr_), rest_empty_(o.rest_empty_),
      token_line_start_(o.token_line_start_), token_line_(o.token_line_) {
    o.fd_ = -1;
    o.len_ = o.pos_ = 0;
}

// Bytes before `keep` are lost, so a caller passes the first index it still needs and lowers its
// own indices by the result; pos_ is adjusted here. With 100 valid bytes and keep 90, the last 10
// move to the front, window_offset_ rises by 90 and 90 is returned.
std::size_t TextStream::refill(std::size_t keep, bool& got) {
    got = false;
    if (keep > len_) keep = len_;
    if (keep > 0) {
        std::memmove(buf_.data(), buf_.data() + keep, len_ - keep);
        len_ -= keep;
        pos_ -= keep;
        window_offset_ += keep;
    }
    if (len_ == buf_.size()) buf_.resize(buf_.size() * 2); // a token longer than the window
    const std::uint64_t from = window_offset_ + len_;
    if (from >= size_) return keep;
    std::size_t want = buf_.size() - len_;
    if (want > size_ - from) want = static_cast<std::size_t>(size_ - from);
    if (in_memory_) {
        std::memcpy(buf_.data() + len_, bytes_.data() + from, want);
        len_ += want;
        got = want > 0;
        return keep;
    }
    std::size_t done = 0;
    while (done < want) {
        // pread takes its offset from the window, not from the descriptor, which is why seek only
        // has to change window_offset_. A short read is continued; a file that has become shorter
        // ends the loop as the end of the file would.
        const ssize_t n =
            ::pread(fd_, buf_.data() + len_ + done, want - done, static_cast<off_t>(from + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            raise(57, "Device I/O error: " + name_);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    len_ += done;
    got = done > 0;
    return keep;
}

bool TextStream::ensure_byte() {
    if (pos_ < len_) return true;
    bool got = false;
    refill(pos_, got);
    return got;
}

// For CR LF the CR raises the line number and the LF only clears the flag, so the pair counts
// once.
void TextStream::passed(char c) {
    if (c == '\n') {
        if (!after_cr_) ++line_;
        after_cr_ = false;
        line_start_ = true;
    } else if (c == '\r') {
        ++line_;
        after_cr_ = true;
        line_start_ = true;
    } else {
        after_cr_ = false;
        line_start_ = false;
    }
}

void TextStream::drop_lf_after_cr() {
    if (after_cr_ && ensure_byte() && buf_[pos_] == '\n') ++pos_;
    after_cr_ = false;
}

bool TextStream::eof() {
    drop_lf_after_cr();
    return !ensure_byte();
}

std::string TextStream::line_input() {
    // This comes before the end test: after the last token of a file a line read still gives ""
    // once, and only the next one raises 62.
    if (rest_empty_) {
        rest_empty_ = false;
        return {};
    }
    drop_lf_after_cr();
    if (!ensure_byte()) raise(62);
    std::string line;
    for (;;) {
        const std::size_t start = pos_;
        while (pos_ < len_ && buf_[pos_] != '\r' && buf_[pos_] != '\n')
            ++pos_;
        line.append(buf_.data() + start, pos_ - start);
        if (pos_ < len_) {
            passed(buf_[pos_++]);
            drop_lf_after_cr();
            break;
        }
        if (!ensure_byte()) break; // a last line without a line end
    }
    // A last line without a line end never reached passed(), so the flag is set here.
    line_start_ = true;
    return cp1252_to_utf8(line);
}

bool TextStream::starts_here(std::string_view prefix) {
    while (len_ - pos_ < prefix.size()) {
        bool got = false;
        refill(pos_, got);
        if (!got) return false;
    }
    return std::memcmp(buf_.data() + pos_, prefix.data(), prefix.size()) == 0;
}

std::optional<std::string> TextStream::next_line_starting_with(std::string_view prefix) {
    // After a token that ended its line the position is already at the next line, which must be
    // compared too; a flag left set would also make line_input return "" instead of the line
    // found.
    rest_empty_ = false;
    for (;;) {
        drop_lf_after_cr();
        if (!ensure_byte()) return std::nullopt;
        if (line_start_ && starts_here(prefix)) return line_input();
        // Skip to the end of this line.
        for (;;) {
            const char* p = buf_.data();
            while (pos_ < len_ && p[pos_] != '\r' && p[pos_] != '\n')
                ++pos_;
            if (pos_ < len_) {
                passed(buf_[pos_++]);
                break;
            }
            if (!ensure_byte()) return std::nullopt;
        }
    }
}

std::string_view TextStream::next_token(const ByteSet& delimiters) {
    rest_empty_ = false;
    for (;;) {
        if (pos_ == len_ && !ensure_byte()) {
            token_line_start_ = line_start_;
            token_line_ = line_;
            return {};
        }
        const char c = buf_[pos_];
        if (!delimiters[static_cast<unsigned char>(c)]) break;
        ++pos_;
        passed(c);
    }
    token_line_start_ = line_start_;
    token_line_ = line_;
    // The bytes of a token do not go through passed(), so the flags are set here as it would set
    // them for an ordinary byte.
    after_cr_ = false;
    line_start_ = false;
    std::size_t start = pos_;
    for (;;) {
        // A local index: the member would be stored back at every byte.
        const char* const p = buf_.data();
        std::size_t i = pos_;
        const std::size_t n = len_;
        while (i < n && !delimiters[static_cast<unsigned char>(p[i])])
            ++i;
        pos_ = i;
        if (i < n) break;
        bool got = false;
        // The token has reached the end of the window: its first part moves to the front and
        // `start` follows it, so the token stays in one piece for the returned view.
        start -= refill(start, got);
        if (!got) { // the end of the file ends the token
            rest_empty_ = true;
            return {buf_.data() + start, pos_ - start};
        }
    }
    const std::string_view token(buf_.data() + start, pos_ - start);
    // The delimiter is consumed without reading on, since a refill here would move the bytes the
    // returned view points to.
    const char end = buf_[pos_++];
    passed(end); // an LF after a CR here is dropped by the next read
    if (end == '\r' || end == '\n') rest_empty_ = true;
    return token;
}

void TextStream::seek(const Mark& m) {
    const std::uint64_t offset = m.offset < size_ ? m.offset : size_;
    if (offset >= window_offset_ && offset <= window_offset_ + len_) {
        pos_ = static_cast<std::size_t>(offset - window_offset_);
    } else {
        // Outside the window nothing is read yet; the empty window at the new offset makes the
        // next read fetch from there.
        window_offset_ = offset;
        len_ = pos_ = 0;
    }
    line_ = m.line;
    line_start_ = m.line_start;
    after_cr_ = m.after_cr;
    rest_empty_ = m.rest_empty;
}

} // namespace qx
