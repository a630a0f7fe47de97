#pragma once
// A text file read through a window of about 1 MiB, for files too large to hold whole (result files
// run to gigabytes). Like TextIn, token reads and line reads share one byte position, so a line read
// after some tokens returns the rest of that line. CR LF, LF and a lone CR each end a line; after a
// CR only an LF is dropped. The stream counts the line ends it passes, for messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// A set of bytes, one flag per byte value (the delimiters of a token rule).
using ByteSet = std::array<bool, 256>;

class TextStream {
public:
    static constexpr std::size_t kWindow = std::size_t{1} << 20;

    // Where the stream stands: the byte offset, the line number there and whether a line begins
    // there. tell() gives it, seek() returns to it.
    struct Mark {
        std::uint64_t offset = 0;
        std::uint64_t line = 1;
        bool line_start = true;
        bool after_cr = false;
        bool rest_empty = false;
    };

    // Opens the file, found without regard to case. A missing file raises 53 (76 without its
    // folder), an unreadable one the mapped error, each naming the file. `window` is the size of the read window.
    explicit TextStream(const std::filesystem::path& p, std::size_t window = kWindow);
    // Reads bytes the caller holds, named `name` in messages.
    static TextStream from_bytes(std::string bytes, std::string name = {}, std::size_t window = kWindow);

    ~TextStream();
    TextStream(TextStream&& o) noexcept;
    TextStream& operator=(TextStream&&) = delete;
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // The path as opened (or the name given to from_bytes).
    const std::string& name() const { return name_; }
    std::uint64_t size() const { return size_; }

    // True when no byte is left.
    bool eof();

    // The rest of the current line without its line end, converted to UTF-8; after a token that
    // ended its line (or the file) that rest is empty. Raises 62 at the end of the file; a last line
    // without a line end is returned as it is.
    std::string line_input();

    // Skips whole lines up to the next one that begins with `prefix` (compared byte by byte over
    // the prefix's length) and returns that line as line_input would, the position then being after
    // it. The rest of the current line is skipped first unless the position is at a line start.
    // Nothing at the end of the file.
    std::optional<std::string> next_line_starting_with(std::string_view prefix);

    // The next token: delimiters are skipped, then bytes are taken up to the next delimiter, which
    // is consumed (after a CR, an LF that follows is dropped too). The end of the file ends a token
    // already begun. Empty when only delimiters were left. The text stays valid until the next
    // call on the stream.
    std::string_view next_token(const ByteSet& delimiters);
    // True when the token next_token returned last began a line (the first column).
    bool token_at_line_start() const { return token_line_start_; }
    // The line on which the token next_token returned last began.
    std::uint64_t token_line() const { return token_line_; }

    // The line the read position is on, counted from 1.
    std::uint64_t line() const { return line_; }

    Mark tell() const { return Mark{window_offset_ + pos_, line_, line_start_, after_cr_, rest_empty_}; }
    // Goes back (or forth) to a place tell() gave.
    void seek(const Mark& m);

private:
    TextStream(std::string name, std::size_t window);
    // Moves the unread bytes from `keep` on to the front of the window and reads more after them;
    // returns how far the kept bytes moved (subtract it from indices into the window). Sets
    // `got` to whether new bytes came.
    std::size_t refill(std::size_t keep, bool& got);
    bool ensure_byte();  // true when a byte is at pos_ (reads more when needed)
    void passed(char c); // counts a consumed byte
    void drop_lf_after_cr();
    bool starts_here(std::string_view prefix); // the bytes at the position begin with prefix

    std::string name_;
    int fd_ = -1;
    std::string bytes_; // the whole text of from_bytes
    bool in_memory_ = false;
    std::uint64_t size_ = 0;

    std::vector<char> buf_;
    std::uint64_t window_offset_ = 0; // file offset of buf_[0]
    std::size_t len_ = 0;             // valid bytes in buf_
    std::size_t pos_ = 0;             // read position in buf_

    std::uint64_t line_ = 1;
    bool line_start_ = true;  // the read position is at the start of a line
    bool after_cr_ = false;   // the last byte consumed was a CR ending a line (an LF next is dropped)
    bool rest_empty_ = false; // the last token ended its line: a line read now returns ""

    bool token_line_start_ = false;
    std::uint64_t token_line_ = 1;
};

} // namespace qx
