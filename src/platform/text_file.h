#pragma once
// Sequential text files: Windows-1252 on disk, UTF-8 in memory.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class ReplacingFile;

// A text file read from start to end. The whole file is held in memory and read through one byte
// position shared by line reads and field reads, so a line read after some field reads returns the
// rest of that line.
class TextIn {
public:
    // Opens the file, found without regard to case. A missing file raises 53.
    explicit TextIn(const std::filesystem::path& p);

    // Reads bytes the caller already holds (Windows-1252, as they would be on disk).
    static TextIn from_bytes(std::string bytes);

    // True when no byte is left.
    bool eof() const { return pos_ >= bytes_.size(); }

    // The rest of the current line, without its line end. CR LF, LF and a lone CR each end a line;
    // a last line without a line end is returned as it is. Raises 62 at end of file.
    std::string line_input();

    // One numeric field by the free-format rule of FreeFormatCursor (numbers.h): separated by
    // blanks, tabs, commas or line ends; an empty field between commas reads 0. Raises 62 when no
    // field is left and 6 for a magnitude beyond the double range.
    double input_number();

    // One text field: leading blanks and tabs are skipped; a field starting with a double quote
    // runs to the closing quote (or the end of the file) and keeps everything between the quotes,
    // otherwise it runs up to the next comma or line end with trailing blanks and tabs removed.
    // Then blanks and tabs are skipped and one separator (a comma or a line end) is consumed.
    // Raises 62 at end of file.
    std::string input_text();

    // Byte position from the start of the file; seek beyond the end goes to the end.
    std::size_t position() const { return pos_; }
    void seek(std::size_t position) { pos_ = position < bytes_.size() ? position : bytes_.size(); }
    std::size_t size() const { return bytes_.size(); }

private:
    struct FromBytes {};
    TextIn(FromBytes, std::string bytes) : bytes_(std::move(bytes)) {}

    void check_not_at_end() const;

    std::string bytes_;
    std::size_t pos_ = 0;
};

// The first CR or LF at or after `from` in `text`; text.size() when there is none.
std::size_t find_line_end(std::string_view text, std::size_t from = 0);

// The lines of Windows-1252 text, converted to UTF-8. CR LF, LF and a lone CR each end a line; a
// last line without a line end counts, an empty text has no lines.
std::vector<std::string> read_lines(std::string_view bytes);

// The print columns of a written text, counted from 1: the column after `bytes` were written from
// `column` (the bytes after the last CR or LF, plus one), and the start of the print zone after
// `column` (zones are 14 columns wide and start at columns 1, 15, 29, 43, ...).
int column_after(int column, std::string_view bytes);
int next_zone_column(int column);

// A text file written in full and stored by close(). Output replaces the whole file atomically;
// Append adds to its end (creating it when missing). A TextOut destroyed without close() stores
// nothing, so a writer that fails half way leaves the old file as it was.
//
// A long Output text is not held whole: once it passes 1 MiB its bytes go on, a MiB at a time, to a
// temporary file beside the target, which close() renames over the target. Where that file cannot
// be made, the text is held whole and close() reports the failure as for a short text. A TextOut
// without a path holds its text for bytes().
class TextOut {
public:
    enum class Mode { Output, Append };

    TextOut(std::filesystem::path p, Mode mode);
    ~TextOut();
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    TextOut(TextOut&&) noexcept;
    TextOut& operator=(TextOut&&) noexcept;

    // Writes UTF-8 text as Windows-1252; a character without a Windows-1252 byte raises 5 and
    // writes nothing.
    void print(std::string_view utf8);
    // Ends the line (CR LF).
    void line();
    void print_line(std::string_view utf8) {
        print(utf8);
        line();
    }
    // Writes bytes that are plain ASCII without line ends (number texts, array lines), unconverted.
    void print_ascii(std::string_view ascii) {
        check_open();
        if (ascii.size() > buffer_.capacity() - buffer_.size()) grow(ascii.size());
        buffer_ += ascii;
        column_ += static_cast<int>(ascii.size());
    }
    // Writes bytes unconverted (a file name as the file system holds it); a line end among them
    // raises 5 and writes nothing.
    void print_bytes(std::string_view bytes);
    // Moves to the start of the next print zone (zones are 14 columns wide and start at columns
    // 1, 15, 29, 43, ...); from a zone start it moves on to the following zone.
    void zone();
    // Moves to column n (counted from 1; below 1 is taken as 1). When already past it, the line is
    // ended first.
    void tab(int n);
    // The 1-based column the next byte goes to (bytes since the last line end, plus one; a file
    // opened for Append starts at column 1).
    int column() const { return column_; }

    // Stores the file (the target is found without regard to case). The last line is stored as
    // written; no line end is added. A failure raises 75 (61 when a long text finds the disk or
    // the quota full) and leaves the target as it was. Writing
    // after close raises 52; closing again does nothing (after a failed store of a long text it
    // raises 75 again: its start went with the temporary file).
    void close();

    // The bytes written so far. A long Output text has handed its start to its temporary file, so
    // asking it for its bytes is a caller's fault and raises 51; short texts (companion files built
    // in memory) and texts without a path are held whole.
    const std::string& bytes() const;
    // Makes room for about n more bytes at once, for a writer that knows its text will be long (a
    // long Output text needs no more room than a piece).
    void reserve_more(std::size_t n) {
        if (n > buffer_.capacity() - buffer_.size()) grow(n);
    }

private:
    void check_open() const;
    void pad_to(int column);
    // Room for n more bytes: a long Output text hands what it holds to its temporary file; any
    // other buffer at least doubles, a large one on large memory pages.
    void grow(std::size_t n);
    // Hands the bytes held to the temporary file, made at the first call; false when it cannot be
    // made (the text is then held whole).
    bool hand_on();

    std::filesystem::path path_;
    Mode mode_;
    std::string buffer_;
    std::unique_ptr<ReplacingFile> file_;
    int column_ = 1;
    bool closed_ = false;
    bool held_whole_ = false; // the temporary file could not be made
};

} // namespace qx
