#pragma once
// A text file written front to back through a buffer, for output too large to hold whole (result
// exports). Text is stored as Windows-1252, lines end in CR LF, and print zones are 14 columns wide,
// as in TextOut. The bytes go to a temporary file beside the target, which close() renames over the
// target; a StreamOut destroyed without close(), or after a failed write, removes the temporary
// file and leaves the target as it was.

#include "platform/files.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qx {

class StreamOut {
public:
    // Creates the temporary file; raises 75 when it cannot.
    explicit StreamOut(const std::filesystem::path& target);
    StreamOut(const StreamOut&) = delete;
    StreamOut& operator=(const StreamOut&) = delete;

    // Writes UTF-8 text as Windows-1252; a character without a Windows-1252 byte raises 5 and
    // writes nothing.
    void print(std::string_view utf8);
    // Writes bytes that are plain ASCII without line ends (number texts), unconverted.
    void print_ascii(std::string_view ascii) {
        if (buffer_.size() + ascii.size() > kFlushSize) flush();
        buffer_.append(ascii);
        column_ += static_cast<int>(ascii.size());
    }
    // Ends the line (CR LF).
    void line() {
        print_ascii("\r\n");
        column_ = 1;
    }
    void print_line(std::string_view utf8) {
        print(utf8);
        line();
    }
    // Moves to the start of the next print zone (columns 1, 15, 29, ...); from a zone start it moves
    // on to the following zone.
    void zone();
    // The 1-based column the next byte goes to.
    int column() const { return column_; }

    // Writes what is buffered and stores the file under the target's name. Raises 75 on failure
    // (the target is then unchanged).
    void close();

private:
    static constexpr std::size_t kFlushSize = 1 << 16;
    void flush();

    ReplacingFile file_;
    std::string buffer_;
    int column_ = 1;
};

} // namespace qx
