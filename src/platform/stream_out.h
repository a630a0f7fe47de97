#pragma once
// A text file written front to back, for output too large to hold whole (result exports). Text is
// stored as Windows-1252, lines end in CR LF, and print zones are 14 columns wide, as in TextOut.
// The bytes go through ReplacingFile (files.h) to a temporary file beside the target, which close()
// renames over the target; a StreamOut destroyed without close(), or after a failed write, removes
// the temporary file and leaves the target as it was.

#include "platform/files.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace qx {

class StreamOut {
public:
    // Creates the temporary file; raises the error of a target that cannot be replaced.
    explicit StreamOut(const std::filesystem::path& target);
    StreamOut(const StreamOut&) = delete;
    StreamOut& operator=(const StreamOut&) = delete;

    // Writes UTF-8 text as Windows-1252; a character without a Windows-1252 byte raises 5 and
    // writes nothing.
    void print(std::string_view utf8);
    // Writes bytes that are plain ASCII without line ends (number texts), unconverted.
    void print_ascii(std::string_view ascii) {
        file_.write(ascii);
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

    // Stores the file under the target's name. Raises the first failure of a write (61 disk full,
    // 57 any other) or of the rename (75); the target is then unchanged.
    void close();

private:
    ReplacingFile file_;
    int column_ = 1;
};

} // namespace qx
