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
    return line_no == Mco_Perm_Line ? 20 * zone - 9 : 10 * zone + 1;
}

Mco_File Read_Mco_File(const std::string& path) {
    return only_runtime_errors([&] {
        Mco_File f;
        const auto lines = read_lines(read_whole_file(path));
        for (std::size_t i = 0; i < lines.size() && i < f.lines.size(); ++i)
            f.lines[i] = utf8_to_cp1252(lines[i]);
        f.lines_read = static_cast<int>(std::min(lines.size(), f.lines.size()));
        return f;
    });
}

std::int16_t Read_mco() {
    auto& s = state();
    const int model = Data_Status(10, 13);
    const char* extension = model == 1 || model == 3 ? ".dhm" : model == 5 ? ".nkm" : ".mco";
    const std::string path = Companion_File(extension);
    const auto lines = read_lines(read_whole_file(path));
    const auto flag_column = static_cast<std::size_t>(s.Max_Zones) * 10 + 10; // from 0
    std::int16_t count = 0;
    for (std::size_t i = First_Mineral_Line - 1; i < lines.size(); ++i) {
        const std::string line = utf8_to_cp1252(lines[i]);
        const auto number = static_cast<std::int16_t>(i - (First_Mineral_Line - 2));
        bool active = false;
        if (model == 5)
            active = line.substr(0, 10).find_first_not_of(' ') != std::string::npos;
        else
            active = line.size() >= flag_column + 2 && line.compare(flag_column, 2, "-1") == 0;
        if (active) {
            if (count >= s.Active_Minerals.ubound(1))
                raise(9, "More than " + std::to_string(s.Active_Minerals.ubound(1)) +
                             " active minerals: mineral line " + std::to_string(number) + " of " + path);
            ++count;
            if (model != 5) s.Active_Minerals(count) = number;
        }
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

void Write_Mco_File(const std::string& path, const Mco_File& f, bool final_line_end) {
    std::string bytes;
    for (int n = 1; n <= Mco_Line_Count; ++n) {
        bytes += f.line(n);
        if (n < Mco_Line_Count || final_line_end) bytes += "\r\n";
    }
    atomic_write(resolve_nocase(path), bytes);
}

Mco_Extension Extend_Mco_File(Mco_File& f, int zones, int* refused_line) {
    const int present = static_cast<int>(f.line(2).size()) / 10;
    if (static_cast<int>(f.line(2).size()) >= 10 * zones) return Mco_Extension::Complete;
    const int added = zones - present;
    const auto keep = static_cast<std::size_t>(10 * present + 10); // up to the end of the last present field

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
