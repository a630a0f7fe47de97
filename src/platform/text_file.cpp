#include "platform/text_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>

namespace qx {

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

// Text longer than this grows on large memory pages.
constexpr std::size_t kLargeText = std::size_t{8} << 20;
// An Output text longer than this goes to its temporary file in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// Asks the kernel to back the untouched memory [p, p + n) with large pages where it can; only the
// whole large pages inside the range are asked for, and a refusal changes nothing.
void advise_large_pages(void* p, std::size_t n) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kLargePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Length of the line end at `pos` (CR LF 2, CR or LF 1, otherwise 0).
std::size_t line_end_length(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return 0;
    if (s[pos] == '\n') return 1;
    if (s[pos] == '\r') return pos + 1 < s.size() && s[pos + 1] == '\n' ? 2 : 1;
    return 0;
}

} // namespace

// Searched a window at a time for each of the two bytes, so that a text with only one kind of line
// end is read once.
std::size_t find_line_end(std::string_view s, std::size_t from) {
    constexpr std::size_t kWindow = 512;
    for (std::size_t at = from; at < s.size(); at += kWindow) {
        const char* p = s.data() + at;
        const std::size_t n = std::min(kWindow, s.size() - at);
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', n));
        const std::size_t before_lf = lf ? static_cast<std::size_t>(lf - p) : n;
        const auto* cr = static_cast<const char*>(std::memchr(p, '\r', before_lf));
        if (cr) return at + static_cast<std::size_t>(cr - p);
        if (lf) return at + before_lf;
    }
    return s.size();
}

// ---- TextIn ----------------------------------------------------------------------------------

TextIn::TextIn(const std::filesystem::path& p) : bytes_(read_whole_file(p)) {}

TextIn TextIn::from_bytes(std::string bytes) {
    return TextIn(FromBytes{}, std::move(bytes));
}

void TextIn::check_not_at_end() const {
    if (eof()) raise(62);
}

std::string TextIn::line_input() {
    check_not_at_end();
    const std::string_view s = bytes_;
    const std::size_t end = find_line_end(s, pos_);
    std::string line = cp1252_to_utf8(s.substr(pos_, end - pos_));
    pos_ = end + line_end_length(s, end);
    return line;
}

double TextIn::input_number() {
    FreeFormatCursor cursor(bytes_, pos_);
    const std::optional<double> value = cursor.next_number();
    pos_ = cursor.position();
    if (!value) raise(62);
    return *value;
}

std::string TextIn::input_text() {
    check_not_at_end();
    const std::string_view s = bytes_;
    std::size_t i = pos_;
    while (i < s.size() && is_blank(s[i]))
        ++i;

    std::string_view field;
    if (i < s.size() && s[i] == '"') {
        std::size_t close = s.find('"', i + 1);
        if (close == std::string_view::npos) close = s.size();
        field = s.substr(i + 1, close - i - 1);
        i = close < s.size() ? close + 1 : close;
    } else {
        const std::size_t start = i;
        while (i < s.size() && s[i] != ',' && !is_line_end(s[i]))
            ++i;
        std::size_t stop = i;
        while (stop > start && is_blank(s[stop - 1]))
            --stop;
        field = s.substr(start, stop - start);
    }

    while (i < s.size() && is_blank(s[i]))
        ++i;
    if (i < s.size() && s[i] == ',')
        ++i;
    else
        i += line_end_length(s, i);
    pos_ = i;
    return cp1252_to_utf8(field);
}

std::vector<std::string> read_lines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = find_line_end(bytes, pos);
        lines.push_back(cp1252_to_utf8(bytes.substr(pos, end - pos)));
        pos = end + line_end_length(bytes, end);
    }
    return lines;
}

// ---- TextOut ---------------------------------------------------------------------------------

int column_after(int column, std::string_view bytes) {
    const auto* begin = bytes.data();
    const auto* cr = static_cast<const char*>(::memrchr(begin, '\r', bytes.size()));
    const auto* lf = static_cast<const char*>(::memrchr(begin, '\n', bytes.size()));
    const char* last_end = cr && lf ? std::max(cr, lf) : cr ? cr : lf;
    if (!last_end) return column + static_cast<int>(bytes.size());
    return static_cast<int>(begin + bytes.size() - last_end);
}

int next_zone_column(int column) {
    constexpr int kZoneWidth = 14;
    return ((column - 1) / kZoneWidth + 1) * kZoneWidth + 1;
}

TextOut::TextOut(std::filesystem::path p, Mode mode) : path_(std::move(p)), mode_(mode) {}
TextOut::~TextOut() = default;
TextOut::TextOut(TextOut&&) noexcept = default;
TextOut& TextOut::operator=(TextOut&&) noexcept = default;

const std::string& TextOut::bytes() const {
    if (file_) raise(51);
    return buffer_;
}

void TextOut::check_open() const {
    if (closed_) raise(52);
}

void TextOut::print(std::string_view utf8) {
    check_open();
    // ASCII text is its own Windows-1252 form: appended as it is (long array lines take this way).
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + i, 8);
        high |= word;
    }
    for (; i < utf8.size(); ++i)
        high |= static_cast<unsigned char>(utf8[i]);
    std::string converted;
    const bool ascii = (high & 0x8080808080808080u) == 0;
    const std::string_view bytes = ascii ? utf8 : std::string_view(converted = utf8_to_cp1252(utf8));
    if (bytes.size() > buffer_.capacity() - buffer_.size()) grow(bytes.size());
    buffer_ += bytes;
    column_ = column_after(column_, bytes);
}

void TextOut::print_bytes(std::string_view bytes) {
    check_open();
    if (bytes.find_first_of("\r\n") != std::string_view::npos) raise(5);
    if (bytes.size() > buffer_.capacity() - buffer_.size()) grow(bytes.size());
    buffer_ += bytes;
    column_ = column_after(column_, bytes);
}

void TextOut::grow(std::size_t n) {
    if (mode_ == Mode::Output && !path_.empty() && !held_whole_ && buffer_.size() + n > kPiece && hand_on()) {
        if (buffer_.capacity() < kPiece) buffer_.reserve(kPiece);
        return;
    }
    const std::size_t want = std::max(buffer_.size() + n, 2 * buffer_.capacity());
    if (want < kLargeText) {
        buffer_.reserve(want);
        return;
    }
    // Filling hundreds of megabytes costs more in first touches of small pages than in the
    // bytes themselves: the new buffer asks for large pages before the text is copied in.
    std::string bigger;
    bigger.reserve(want);
    advise_large_pages(bigger.data(), want);
    bigger.append(buffer_);
    buffer_.swap(bigger);
}

bool TextOut::hand_on() {
    if (!file_) {
        try {
            file_ = std::make_unique<ReplacingFile>(resolve_nocase(path_));
        } catch (const RuntimeError&) {
            held_whole_ = true;
            return false;
        }
    }
    // A failed write is kept by the file and reported by close().
    file_->write(buffer_);
    buffer_.clear();
    return true;
}

void TextOut::line() {
    check_open();
    buffer_ += "\r\n";
    column_ = 1;
}

void TextOut::pad_to(int column) {
    if (column > column_) {
        buffer_.append(static_cast<std::size_t>(column - column_), ' ');
        column_ = column;
    }
}

void TextOut::zone() {
    check_open();
    pad_to(next_zone_column(column_));
}

void TextOut::tab(int n) {
    check_open();
    if (n < 1) n = 1;
    if (column_ > n) line();
    pad_to(n);
}

void TextOut::close() {
    if (closed_) return;
    if (file_) {
        file_->write(buffer_);
        buffer_.clear();
        try {
            file_->commit(); // once only: a second call raises, so a retry cannot store the tail alone
        } catch (const RuntimeError& e) {
            // A full disk is 61; every other failure is 75, as for a text stored whole.
            raise(e.number() == 61 ? 61 : 75);
        }
        closed_ = true;
        return;
    }
    const std::filesystem::path target = resolve_nocase(path_);
    if (mode_ == Mode::Output)
        atomic_write(target, buffer_);
    else
        append_to_file(target, buffer_);
    closed_ = true;
}

} // namespace qx
