/*
 * Turns a Result Viewer array file into a plain text array file. Convert_Data drives the work:
 * Read_Irgrid loads the file into memory and parses it into an Irgrid_Data, the user picks a
 * target, and Write_ASCII prints the array there. print_ascii is shared by Write_ASCII and
 * Irgrid_Ascii_Text, so the file and the in-memory text have the same layout. The source holds
 * columns from the bottom row up, while the output holds rows from row 1 down, so the array in
 * between is what turns one order into the other.
 */
#include "results/irgrid_ascii.h"

#include "core/services/busy_pointer.h"
#include "core/services/file_dialogs.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <filesystem>

namespace qx::results {

namespace {

// The line (from 1) of byte `pos`: CR LF, LF and a lone CR each end a line.
std::size_t line_at(std::string_view bytes, std::size_t pos) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos && i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    return line;
}

[[noreturn]] void fail(int number, const std::string& path, std::size_t line, const std::string& what) {
    raise(number,
          std::string(error_text(number)) + ": " + path + ", line " + std::to_string(line) + ": " + what);
}

// Returns the start of the following line, or s.size() when no line end is left, which the caller
// takes as the end of the file. CR LF is stepped over as one line end.
std::size_t next_line(std::string_view s, std::size_t pos) {
    const std::size_t end = find_line_end(s, pos);
    if (end == s.size()) return s.size();
    return end + (s[end] == '\r' && end + 1 < s.size() && s[end + 1] == '\n' ? 2 : 1);
}

} // namespace

Irgrid_Read Read_Irgrid(const std::string& path, Irgrid_Data& data) {
    std::string bytes;
    try {
        bytes = read_whole_file(path);
    } catch (const RuntimeError& e) {
        // Raised again under the same number, with the path added to the text.
        raise(e.number(), std::string(error_text(e.number())) + ": " + path);
    }
    const std::string_view s = bytes;
    const std::string_view first = s.substr(0, s.find_first_of("\r\n"));
    // An empty or shorter first line also ends here, since substr simply gives fewer characters.
    if (first.substr(0, 6) != "IRGRID") return Irgrid_Read::Wrong_Format;

    // Index 7 is column 8. In "IRGRID 12 30" the search finds the blank at index 9, so NC is read
    // from "12" and NR from the text after it, "30".
    const std::size_t blank = first.size() > 7 ? first.find(' ', 7) : std::string_view::npos;
    if (blank == std::string_view::npos) fail(62, path, 1, "no blank after column 8.");
    const double nc = round_half_even(read_number(first.substr(7, blank - 7)));
    const double nr = round_half_even(read_number(first.substr(blank + 1, 10)));
    // Written as negated comparisons so that a NaN is refused too.
    if (!(nc >= 1) || !(nr >= 1)) fail(9, path, 1, "the column and row counts must be at least 1.");
    // NR is kept as a 16-bit integer, so this test has to come before the cast below.
    if (nr > 32767) fail(6, path, 1, "the row count is beyond 32767.");
    // Every value needs at least a digit and a separator.
    if (nc * nr * 2 > static_cast<double>(bytes.size()))
        fail(62, path, 1,
             "the file is too short for " + short_text(nc) + " x " + short_text(nr) + " values.");

    std::size_t pos = next_line(s, 0);
    for (int n = 0; n < 2; ++n) {
        if (pos >= s.size()) fail(62, path, line_at(s, pos), "the file ends early.");
        pos = next_line(s, pos);
    }
    FreeFormatCursor cursor(s, pos);
    // Reads one field or raises. The position is moved past blanks and line ends first, so that an
    // error names the line on which the field stands and not the line where the previous one
    // ended.
    auto field = [&]() -> float {
        std::size_t at = cursor.position();
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n'))
            ++at;
        const std::optional<double> v = cursor.next_number();
        if (!v) fail(62, path, line_at(s, at), "the file ends early.");
        if (!cursor.last_field_had_number()) fail(13, path, line_at(s, at), "a field is not a number.");
        // Checked before narrowing, because converting a double outside the float range is
        // undefined in C++.
        if (std::fabs(*v) > FLT_MAX) fail(6, path, line_at(s, at), "a value is beyond the single range.");
        return static_cast<float>(*v);
    };

    const auto cols = static_cast<std::int32_t>(nc);
    const auto rows = static_cast<std::int16_t>(nr);
    // Allocated after the length check above, so the number of elements stays below the number of
    // bytes in the file.
    VbArray<float, 2> values({1, cols}, {1, rows});
    // The sum is taken in 64 bits so that a large NC cannot overflow it. With NC 12 and NR 30, 42
    // fields are dropped here.
    for (std::int64_t n = 0; n < static_cast<std::int64_t>(cols) + rows; ++n)
        field();
    for (std::int32_t i = 1; i <= cols; ++i) {
        for (std::int32_t j = rows; j >= 1; --j)
            values(i, j) = field();
        // With NR 20 each column takes 21 fields. Leaving the extra one unread would shift the
        // following columns by one value each.
        if (rows % 10 == 0) field();
    }
    // Nothing is stored before the last field has been read, so a raise above leaves the caller's
    // earlier array whole.
    data.NC = nc;
    data.NR = rows;
    data.Values = std::move(values);
    return Irgrid_Read::Done;
}

namespace {

// out.zone() moves on to the next print zone, which puts NR at column 15 as the array file format
// wants it.
void print_ascii(TextOut& out, const Irgrid_Data& data) {
    out.print(sign_blank(data.NC) + " ");
    out.zone();
    out.print(sign_blank(data.NR) + " ");
    out.line();
    const auto cols = static_cast<std::int32_t>(data.NC);
    std::string line;
    // The outer loop runs over rows although the source came by columns. Row 1, the last value of
    // each source column, is printed first.
    for (std::int32_t j = 1; j <= data.NR; ++j) {
        line.clear();
        for (std::int32_t i = 1; i <= cols; ++i) {
            line += sign_blank(data.Values(i, j));
            line += ' ';
        }
        out.print(line);
        out.line();
    }
}

} // namespace

std::string Irgrid_Ascii_Text(const Irgrid_Data& data) {
    // Opened without a path; the text is taken back through bytes().
    TextOut out("", TextOut::Mode::Output);
    print_ascii(out, data);
    return out.bytes();
}

bool Write_ASCII(const std::string& path, const Irgrid_Data& data) {
    ErrorScope err{"ConvertData", "Write_ASCII", Trap::Leave};
    bool written = false;
    err.step([&] {
        TextOut out(path, TextOut::Mode::Output);
        print_ascii(out, data);
        out.close();
        // Set after close(), so a failure while finishing the file does not lead to the success
        // message.
        written = true;
    });
    if (written)
        ui().message_box("Array successfully saved in ASCII format.", MsgButtons::OK, MsgIcon::Information,
                         "Done");
    return written;
}

void Convert_Data(const std::string& File, Irgrid_Data& data) {
    ErrorScope err{"ConvertData", "Convert", Trap::Leave};
    Irgrid_Read read = Irgrid_Read::Wrong_Format;
    err.step([&] { read = Read_Irgrid(File, data); });
    // read still holds Wrong_Format after an error. Without this test the user would see the
    // format message on top of the read error.
    if (err.left()) return;
    if (read == Irgrid_Read::Wrong_Format) {
        ui().beep();
        ui().message_box("The Dat File is of wrong format (probably not saved from the Result Viewer).",
                         MsgButtons::OK, MsgIcon::Exclamation, "Wrong Format");
        return;
    }
    // The array has already been stored in data at this point, and it stays there if the user
    // cancels the save.
    std::string name, title;
    bool chosen = false;
    std::int16_t filter = 1;
    core::Show_Save_Dialog(name, title, "DAT", "Save Array", "ASCII Data File (*.DAT)|*.DAT", chosen, filter,
                           false);
    if (!chosen) return;
    // One file when both lead to one (looked at beneath the held folder).
    struct stat chosen_file {};
    struct stat shown_file {};
    // Comparing device and inode also catches one file reached by two spellings or through a link.
    // If the target does not exist yet, root_stat fails and the files count as different.
    const bool same =
        name == File || (root_stat(name, chosen_file) == 0 && root_stat(File, shown_file) == 0 &&
                         chosen_file.st_dev == shown_file.st_dev && chosen_file.st_ino == shown_file.st_ino);
    if (same && ui().message_box("The Filename already exist. Do you want to overwrite the file?",
                                 MsgButtons::YesNo, MsgIcon::None, "Overwrite file?") != MsgAnswer::Yes)
        return;
    core::BusyPointer busy;
    Write_ASCII(name, data);
}

} // namespace qx::results
