/*
 * Reads, writes and supplies defaults for a fixed list of settings kept as text, and decides when
 * a dialog may write a line back untouched. Position is the only key to a setting, so the order of
 * the lines must not change.
 */
#include "core/formats/typ_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/reader_errors.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::core {

Typ_File Default_Typ_File() {
    return Typ_File{{"-----",   "----",  "1.0",  "2.0", "10.0",    "1234567890121", "1.0",
                     "1.0",     "1.0",   "1.0",  "1.0", "1.0",     "1.0E-18",       "1.0E-18",
                     "1.0E-10", "20000", "0.08", "0.0", "1.0E-10", "998.0"},
                    true};
}

Typ_File Read_Typ_File(const std::string& path) {
    return only_runtime_errors([&] {
        TextIn in(path);
        Typ_File f;
        int read = 0;
        while (read < Typ_Line_Count && !in.eof())
            f.lines[static_cast<std::size_t>(read++)] = std::string(strip_blanks(in.line_input()));
        if (read < Typ_Line_Count) f.line(Typ_Line_Count) = Typ_Default_Density;
        f.complete = read >= Typ_Line_Count - 1;
        return f;
    });
}

bool Typ_Line_Off_Layout(std::string_view line) {
    const std::string_view item = strip_blanks(line);
    return item.find(',') != std::string_view::npos || item.starts_with('"');
}

bool Typ_Box_Kept(std::string_view line_as_read, std::string_view shown, std::string_view now) {
    // Both conditions count: an unchanged box whose line fits the layout is still checked like any
    // other.
    return now == shown && Typ_Line_Off_Layout(line_as_read);
}

std::string Typ_File_Bytes(const Typ_File& f) {
    std::string text;
    for (const std::string& line : f.lines)
        (text += strip_blanks(line)) += "\r\n";
    return utf8_to_cp1252(text);
}

void Write_Typ_File(const std::string& path, const Typ_File& f) {
    atomic_write(resolve_nocase(path), Typ_File_Bytes(f));
}

} // namespace qx::core
