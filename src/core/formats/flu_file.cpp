/*
 * Converts between fixed-column fluid files and a structure of text fields for six solutions.
 * Reading cuts each line at byte columns and fills in empty text where the file is short. Writing
 * appends to one string and tracks where the current line starts, since a column can only be
 * reached relative to that start. Both directions take the solution columns from the same two
 * functions, which keeps them aligned.
 */
#include "core/formats/flu_file.h"

#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

#include <string_view>

namespace qx::core {

namespace {

// The fields of the file are padded with blanks only.
std::string trimmed(std::string_view s) {
    return std::string(strip_blanks(s, " "));
}

std::string field(const std::string& line, int first, std::size_t width) {
    // substr would throw for a start beyond the end of the line; a field that begins past the text
    // is simply empty.
    if (static_cast<std::size_t>(first - 1) >= line.size()) return {};
    return line.substr(static_cast<std::size_t>(first - 1), width);
}

// Splits bytes into lines without any conversion (columns stay byte columns).
std::vector<std::string> byte_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // CR LF, a lone CR and a lone LF each end one line. "a\r\n\r\nb" gives "a", "" and "b", and a
    // line end at the very end of the file adds no extra line.
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(pos, end - pos));
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

} // namespace

int Flu_Field_Column(int f) {
    // Gives 1, 15, 30, 45, 60 and 75. The first is set apart because columns start at 1, which
    // leaves it 14 columns wide, not 15.
    return f == 0 ? 1 : 15 * f;
}

int Flu_Hplus_Column(int f) {
    // Gives 1, 25, 50, 75, 100 and 125, wide enough for the 20-character fields.
    return f == 0 ? 1 : 25 * f;
}

Flu_File Read_Flu_File(const std::string& path) {
    const std::vector<std::string> lines = byte_lines(read_whole_file(path));
    // Returns a reference in either case, so the empty text must outlive the call and is static.
    auto line = [&](std::size_t n) -> const std::string& {
        static const std::string empty;
        return n <= lines.size() ? lines[n - 1] : empty;
    };
    Flu_File f;
    for (int s = 0; s < 6; ++s) {
        f.title[s] = line(1 + s);
        f.charge[s] = field(line(7), Flu_Field_Column(s), 9);
        f.units[s] = field(line(8), Flu_Field_Column(s), 14);
        f.temperature[s] = trimmed(field(line(9), Flu_Field_Column(s), 9));
        f.hplus_mmol[s] = trimmed(field(line(10), Flu_Hplus_Column(s), 20));
        f.pe[s] = trimmed(field(line(11), Flu_Field_Column(s), 9));
        f.density[s] = trimmed(field(line(12), Flu_Field_Column(s), 9));
    }
    for (std::size_t n = 14; n <= lines.size(); ++n) {
        Flu_Element_Row r;
        r.name = trimmed(field(lines[n - 1], 1, 5));
        r.number = trimmed(field(lines[n - 1], 6, 2));
        for (int s = 0; s < 6; ++s)
            r.conc[s] = trimmed(field(lines[n - 1], 25 + 15 * s, 14));
        r.line = lines[n - 1];
        f.rows.push_back(std::move(r));
    }
    return f;
}

void Flu_Put_Field(std::string& out, std::size_t& line_start, int col, const std::string& text) {
    const std::size_t at = static_cast<std::size_t>(col - 1);
    // A line that ends just before the column is still accepted. With col 15, 14 characters get
    // the text directly behind them, while 20 characters start a new line with 14 blanks.
    if (out.size() - line_start > at) {
        out += "\r\n";
        line_start = out.size();
    }
    out.append(at - (out.size() - line_start), ' ');
    out += text;
}

std::string Flu_File_Text(const Flu_File& f) {
    std::string out;
    std::size_t start = 0;
    // start has to move with every line end, or the next field would be padded from the wrong
    // line.
    auto end_line = [&] {
        out += "\r\n";
        start = out.size();
    };
    for (int s = 0; s < 6; ++s) {
        out += f.title[s];
        end_line();
    }
    // Trims each value before placing it, which matters for charge and units, as the reader keeps
    // their padding.
    auto six = [&](const std::array<std::string, 6>& v, int (*column)(int)) {
        for (int s = 0; s < 6; ++s)
            Flu_Put_Field(out, start, column(s), trimmed(v[s]));
        end_line();
    };
    six(f.charge, Flu_Field_Column);
    six(f.units, Flu_Field_Column);
    six(f.temperature, Flu_Field_Column);
    six(f.hplus_mmol, Flu_Hplus_Column);
    six(f.pe, Flu_Field_Column);
    six(f.density, Flu_Field_Column);
    out += "ELEMENTS";
    end_line();
    for (const Flu_Element_Row& r : f.rows) {
        Flu_Put_Field(out, start, 1, trimmed(r.name));
        // The leading blank at column 5 puts the digits in columns 6 and 7, where the reader looks
        // for them.
        Flu_Put_Field(out, start, 5, " " + trimmed(r.number) + " ");
        Flu_Put_Field(out, start, 10, trimmed(r.molar_weight));
        for (int s = 0; s < 6; ++s)
            Flu_Put_Field(out, start, 25 + 15 * s, trimmed(r.conc[s]));
        end_line();
    }
    return out;
}

} // namespace qx::core
