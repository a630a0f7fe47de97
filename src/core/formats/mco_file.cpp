#include "core/formats/mco_file.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/reader_errors.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::core {

namespace {

// Default fields of a fresh file: line number, keyword, value of every zone (empty: a header line).
struct Default_Line {
    int line;
    const char* keyword;
    const char* value;
};

constexpr Default_Line Default_Lines[] = {
    {1, "Fluid Flow", ""}, {2, "Por", "0.25"},    {3, "Perm", "1E-12"}, {4, "Anisotropy", ""},
    {5, "ANISOI", "1."},   {6, "ANIOSJ", "1."},   {7, "XANG", "0."},    {8, "YANG", "0."},
    {9, "Heat", ""},       {10, "RhoCm", "2.06"}, {11, "Cond", "2.9"},  {12, "HPF", "0."},
    {13, "WLXANI", "1."},  {14, "WLYANI", "1."},  {15, "LOOK MIN", ""},
};

constexpr int First_Mineral_Line = 16;
constexpr const char* Mineral_Default = "0.        "; // one 10-column field

// Pads `line` with blanks up to (not including) column `column`; false when the line already
// reaches that column.
bool pad_to(std::string& line, int column) {
    // Column 11 asks for 10 characters: a line of exactly 10 passes unchanged, one of 11 is
    // refused and left as it is.
    const auto want = static_cast<std::size_t>(column - 1);
    if (line.size() > want) return false;
    line.append(want - line.size(), ' ');
    return true;
}

} // namespace

int Mco_Field_Width(int line_no) {
    return line_no == Mco_Perm_Line ? 20 : 10;
}

int Mco_Field_Column(int line_no, int zone) {
    // The keyword takes the first ten columns, so zone 1 starts at column 11 in both layouts; zone
    // 2 starts at 31 on Mco_Perm_Line and at 21 elsewhere.
    return line_no == Mco_Perm_Line ? 20 * zone - 9 : 10 * zone + 1;
}

Mco_File Read_Mco_File(const std::string& path, bool keep_further) {
    return only_runtime_errors([&] {
        Mco_File f;
        const auto lines = read_lines(read_whole_file(path));
        for (std::size_t i = 0; i < lines.size() && i < f.lines.size(); ++i)
            f.lines[i] = utf8_to_cp1252(lines[i]);
        f.lines_read = static_cast<int>(std::min(lines.size(), f.lines.size()));
        for (std::size_t i = f.lines.size(); keep_further && i < lines.size(); ++i)
            f.further.push_back(utf8_to_cp1252(lines[i]));
        return f;
    });
}

std::int16_t Read_mco() {
    auto& s = state();
    const int model = Data_Status(10, 13);
    const char* extension = model == 1 || model == 3 ? ".dhm" : model == 5 ? ".nkm" : ".mco";
    const std::string path = Companion_File(extension);
    const auto lines = read_lines(read_whole_file(path));
    // Skips the name and one field per zone: 3 zones give offset 40, which is column 41, where
    // Mineral_Field_Column puts the active flag.
    const auto flag_column = static_cast<std::size_t>(s.Max_Zones) * 10 + 10; // from 0
    std::int16_t count = 0;
    for (std::size_t i = First_Mineral_Line - 1; i < lines.size(); ++i) {
        const std::string line = utf8_to_cp1252(lines[i]);
        const auto number = static_cast<std::int16_t>(i - (First_Mineral_Line - 2));
        bool active = false;
        // For model 5 a row counts as soon as its name field is not blank; the other models need
        // the flag text.
        if (model == 5)
            active = line.substr(0, 10).find_first_not_of(' ') != std::string::npos;
        else
            active = line.size() >= flag_column + 2 && line.compare(flag_column, 2, "-1") == 0;
        if (active) {
            // Tested before the count goes up, so the store below stays within the bounds of
            // Active_Minerals.
            if (count >= s.Active_Minerals.ubound(1))
                raise(9, "More than " + std::to_string(s.Active_Minerals.ubound(1)) +
                             " active minerals: mineral line " + std::to_string(number) + " of " + path);
            ++count;
            if (model != 5) s.Active_Minerals(count) = number;
        }
        // The end of the list is tested after the row was counted, so a flagged row that starts
        // with a blank still counts as the last one.
        if (line.empty() || line.front() == ' ') break;
    }
    return count;
}

std::string Mco_Field(const Mco_File& f, int line_no, int zone) {
    return std::string(
        strip_blanks(cp1252_field(f.line(line_no), static_cast<std::size_t>(Mco_Field_Column(line_no, zone)),
                                  static_cast<std::size_t>(Mco_Field_Width(line_no)))));
}

std::string Mco_Zone_Line(int line_no, std::string_view keyword, const std::vector<std::string>& values) {
    std::string line = utf8_to_cp1252(keyword);
    const int width = Mco_Field_Width(line_no);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int zone = static_cast<int>(i) + 1;
        const std::string value = utf8_to_cp1252(strip_blanks(values[i]));
        // Keeping each value within its width also keeps the next field's column free, so the
        // padding below can fail only at the first zone, where the keyword is too long.
        if (static_cast<int>(value.size()) > width)
            throw Refusal(5, "The value of " + std::string(keyword) + " for zone " + std::to_string(zone) +
                                 " is longer than its field of " + std::to_string(width) + " characters.");
        // The keyword ends before the first field; a longer keyword is cut there.
        if (!pad_to(line, Mco_Field_Column(line_no, zone)))
            line.resize(static_cast<std::size_t>(Mco_Field_Column(line_no, zone) - 1));
        line += value;
    }
    return line;
}

// The value of a default line is repeated for each zone. The mineral rows start with a blank,
// which makes Read_mco stop at the first of them and Extend_Mco_File leave them alone.
Mco_File Fresh_Mco_File(int zones) {
    Mco_File f;
    for (const Default_Line& d : Default_Lines) {
        if (*d.value == '\0') {
            f.line(d.line) = d.keyword;
            continue;
        }
        f.line(d.line) = Mco_Zone_Line(d.line, d.keyword,
                                       std::vector<std::string>(static_cast<std::size_t>(zones), d.value));
    }
    // Empty mineral rows: blanks up to the column after the last per-mineral field.
    for (int n = First_Mineral_Line; n <= Mco_Line_Count; ++n)
        f.line(n) = std::string(static_cast<std::size_t>(10 * zones + 71), ' ');
    return f;
}

std::string Mco_File_Bytes(const Mco_File& f, bool final_line_end) {
    std::string bytes;
    for (int n = 1; n <= Mco_Line_Count; ++n) {
        bytes += f.line(n);
        // The last fixed line needs its line end when further lines follow, whatever
        // final_line_end says; otherwise the two would run together.
        if (n < Mco_Line_Count || final_line_end || !f.further.empty()) bytes += "\r\n";
    }
    for (std::size_t i = 0; i < f.further.size(); ++i) {
        bytes += f.further[i];
        if (i + 1 < f.further.size() || final_line_end) bytes += "\r\n";
    }
    return bytes;
}

void Write_Mco_File(const std::string& path, const Mco_File& f, bool final_line_end) {
    atomic_write(resolve_nocase(path), Mco_File_Bytes(f, final_line_end));
}

std::string Mco_Blank_Minerals_Bytes(const std::vector<std::string>& lines, int zones) {
    TextOut out({}, TextOut::Mode::Output);
    for (const std::string& l : lines)
        out.print_line(cp1252_to_utf8(l));
    for (int g = 1; g <= 20; ++g) {
        for (int k = 1; k <= zones + 7; ++k) {
            out.tab(10 * g + 1);
            out.print(" ");
        }
        out.tab(zones + 71);
        out.print(" ");
    }
    return out.bytes();
}

int Mineral_Field_Count(int zones) {
    return zones + 8;
}

int Mineral_Field_Column(int field, int zones) {
    // The field before the last is 20 wide, so the last starts 20 columns after it: with 3 zones
    // field 9 starts at column 91 and field 10 at 111.
    return field == zones + 7 ? 10 * (zones + 6) + 21 : 10 * field + 1;
}

int Mineral_Field_Width(int field, int zones) {
    return field == zones + 6 ? 20 : field == zones + 7 ? 30 : 10;
}

std::string Mineral_Field_Title(int field, int zones) {
    static constexpr const char* reaction[] = {"active flag",      "saturation index",   "molar volume",
                                               "kinetic flag",     "portion of surface", "reaction rate",
                                               "activation energy"};
    if (field == 0) return "name";
    if (field <= zones) return "content of zone " + std::to_string(field);
    // Field zones + 1 is the first of the seven titles; a field of Mineral_Field_Count or more
    // would index past them.
    return reaction[field - zones - 1];
}

std::string Mineral_Row_Name(std::string_view line) {
    std::string name = cp1252_field(line, 1, 10);
    if (const auto blank = name.find(' '); blank != std::string::npos) name.resize(blank);
    return name;
}

std::vector<std::string> Split_Mineral_Row(std::string_view line, int zones) {
    std::vector<std::string> fields(static_cast<std::size_t>(Mineral_Field_Count(zones)));
    fields[0] = Mineral_Row_Name(line);
    for (int c = 1; c < Mineral_Field_Count(zones); ++c)
        fields[static_cast<std::size_t>(c)] = std::string(
            strip_blanks(cp1252_field(line, static_cast<std::size_t>(Mineral_Field_Column(c, zones)),
                                      static_cast<std::size_t>(Mineral_Field_Width(c, zones)))));
    return fields;
}

// Counterpart of Split_Mineral_Row. Fields missing from the vector become blanks, and padding goes
// on to the last column even for empty ones, so with 3 zones a row has at least 110 characters.
std::string Mineral_Row_Line(const std::vector<std::string>& fields, int zones) {
    std::string line;
    const std::string name = fields.empty() ? std::string() : std::string(strip_blanks(fields[0]));
    for (int c = 0; c < Mineral_Field_Count(zones); ++c) {
        const auto i = static_cast<std::size_t>(c);
        const std::string text =
            i < fields.size() ? utf8_to_cp1252(std::string(strip_blanks(fields[i]))) : std::string();
        const int width = Mineral_Field_Width(c, zones);
        if (static_cast<int>(text.size()) > width)
            throw Refusal(5, "The " + Mineral_Field_Title(c, zones) + " of mineral " + name +
                                 " is longer than its field of " + std::to_string(width) + " characters.");
        pad_to(line, Mineral_Field_Column(c, zones));
        line += text;
    }
    return line;
}

std::string Mineral_File_Text(const std::vector<std::string>& head,
                              const std::vector<std::vector<std::string>>& rows, int model, int zones) {
    std::vector<std::string> lines;
    for (int n = 0; n < First_Mineral_Line - 1; ++n)
        lines.push_back(static_cast<std::size_t>(n) < head.size() ? head[static_cast<std::size_t>(n)]
                                                                  : std::string());
    const bool single = model == 2 || model == 4;
    const std::size_t written = single ? std::min<std::size_t>(rows.size(), 1) : rows.size();
    for (std::size_t r = 0; r < written; ++r)
        lines.push_back(Mineral_Row_Line(rows[r], zones));
    std::string text;
    // With end_from 0 every line gets a line end; with the number of lines the last one stays open
    // for the caller.
    const auto join = [&text](const std::vector<std::string>& ls, std::size_t end_from) {
        for (std::size_t i = 0; i < ls.size(); ++i) {
            text += ls[i];
            if (i + 1 < ls.size() || i >= end_from) text += "\r\n";
        }
    };
    if (model == 1 || model == 3) {
        // Sorting comes before the cut to the fixed line count, so surplus rows are lost from the
        // end of the sorted list.
        Sort_Mineral_Rows(lines, static_cast<int>(written));
        lines.resize(Mco_Line_Count);
        join(lines, 0);
        return text;
    }
    if (model != 2 && model != 4 && model != 5) {
        join(lines, lines.size());
        return text;
    }
    // The filler of the rows after the last one: its first text ends the last row's line.
    join(lines, lines.size());
    for (int r = static_cast<int>(written) + 1; r <= 21; ++r)
        text += std::string(15, ' ') + "\r\n";
    return text;
}

void Sort_Mineral_Rows(std::vector<std::string>& lines, int rows) {
    const auto at = [&lines](int n) -> std::string& {
        if (static_cast<std::size_t>(n) > lines.size()) lines.resize(static_cast<std::size_t>(n));
        return lines[static_cast<std::size_t>(n - 1)];
    };
    for (int i = First_Mineral_Line + 1; i <= rows + First_Mineral_Line - 1; ++i) {
        // This access also lengthens the list to row i, so the references taken below are not
        // moved by a resize.
        if (strip_blanks(at(i)).empty()) break;
        for (int j = First_Mineral_Line; j < i; ++j) {
            if (std::string_view(at(j)).compare(at(i)) <= 0) continue; // bytes compare unsigned
            std::string moved = std::move(at(i));
            for (int k = i; k > j; --k)
                at(k) = std::move(at(k - 1));
            at(j) = std::move(moved);
            break;
        }
    }
}

Mco_Extension Extend_Mco_File(Mco_File& f, int zones, int* refused_line) {
    const int present = static_cast<int>(f.line(2).size()) / 10;
    if (static_cast<int>(f.line(2).size()) >= 10 * zones) return Mco_Extension::Complete;
    const int added = zones - present;
    const auto keep = static_cast<std::size_t>(10 * present + 10); // up to the end of the last present field

    // All changes go into a copy, so a refusal part way leaves f as it was.
    Mco_File out = f;
    for (const Default_Line& d : Default_Lines) {
        if (*d.value == '\0') continue;
        std::string& line = out.line(d.line);
        for (int z = present + 1; z <= zones; ++z) {
            if (!pad_to(line, Mco_Field_Column(d.line, z))) {
                if (refused_line) *refused_line = d.line;
                return Mco_Extension::Refused;
            }
            line += d.value;
        }
    }
    for (int n = First_Mineral_Line; n <= Mco_Line_Count; ++n) {
        std::string& line = out.line(n);
        if (!line.empty() && line.front() == ' ') continue;
        // The new contents go in behind the old ones and push the reaction fields right. From 2 to
        // 3 zones keep is 30, so the active flag moves from column 31 to 41, its place in a row of
        // 3 zones.
        std::string head = line.substr(0, std::min(keep, line.size()));
        std::string rest = line.size() > keep ? line.substr(keep) : std::string();
        std::string fields;
        for (int k = 0; k < added; ++k)
            fields += Mineral_Default;
        line = head + fields + rest;
    }
    f = std::move(out);
    return Mco_Extension::Extended;
}

} // namespace qx::core
