/*
 * Turns a heat exchanger design into a fixed sequence of text lines and reads such files back as
 * lines. A value is known only by its line position, so the order of the arrays below is the file
 * format. Index i of the line array is line i + 1 of the file. Each write passes through one
 * conversion to Windows-1252 and one atomic replacement.
 */
#include "core/formats/ghe_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <cmath>
#include <limits>

namespace qx::core {

namespace {

// The lines are held as UTF-8 and converted once, after joining, with a CR LF behind the last line
// too.
std::string lines_bytes(const Ghe_Lines& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return utf8_to_cp1252(text);
}

void write_lines(const std::filesystem::path& path, const Ghe_Lines& lines) {
    atomic_write(resolve_nocase(path), lines_bytes(lines));
}

} // namespace

std::string Ghe_Number(double v) {
    return sign_blank(v) + " ";
}

float Ghe_Single(const std::string& line) {
    const double v = read_typed_number(line);
    // Tested before the cast, because converting a double outside the range of a float is
    // undefined. 1e39 raises 6; a tiny value such as 1e-60 passes and becomes 0.
    if (std::fabs(v) > std::numeric_limits<float>::max())
        raise(6, "The value " + line + " overflows a single");
    return static_cast<float>(v);
}

Ghe_Lines Ghe_File_Lines(const Ghe_Design& d) {
    const double values[] = {d.Length,          d.Depth,           d.Extent,         d.Inner,
                             d.Inner_and_Outer, d.Inner_thickness, d.Outer_thickness};
    Ghe_Lines l;
    l[0] = "General Parameters";
    // Fills indexes 1 to 7; the headings sit at 0, 10 and 19, where Ghe_Headers_Valid looks for
    // them.
    for (int i = 0; i < 7; ++i)
        l[static_cast<std::size_t>(i + 1)] = Ghe_Number(values[i]);
    l[8] = d.Inner_Injection ? "INNER" : "OUTER";
    l[9] = Ghe_Number(d.Model_Temp);
    l[10] = "Material Properties";
    const double material[] = {d.Inner_Cond, d.Outer_Cond, d.Model_Cond, d.Inner_Cap,
                               d.Outer_Cap,  d.Model_Cap,  d.Model_Por,  d.Model_Perm};
    for (int i = 0; i < 8; ++i)
        l[static_cast<std::size_t>(i + 11)] = Ghe_Number(material[i]);
    l[19] = "Operation Parameters";
    const double operation[] = {d.Cycle,      d.Operation,  d.Rate,      d.Day_Drift,
                                d.Fluid_Temp, d.Year_Drift, d.Total_Time};
    // Fills indexes 20 to 26, so Total_Time lands at 26, the line Ghe_Total_Time_Bytes replaces.
    for (int i = 0; i < 7; ++i)
        l[static_cast<std::size_t>(i + 20)] = Ghe_Number(operation[i]);
    return l;
}

std::string Ghe_File_Bytes(const Ghe_Design& d) {
    return lines_bytes(Ghe_File_Lines(d));
}

void Write_Ghe_File(const std::filesystem::path& path, const Ghe_Design& d) {
    write_lines(path, Ghe_File_Lines(d));
}

Ghe_Lines Read_Ghe_File(const std::filesystem::path& path) {
    const std::vector<std::string> lines = read_lines(read_whole_file(path));
    // Too few lines raise before the copy below could read past the end. Surplus lines are
    // dropped, and the headings are not tested here, so a caller that needs them calls
    // Ghe_Headers_Valid.
    if (lines.size() < Ghe_Line_Count)
        raise(62, "The exchanger file " + path.string() + " ends before its line " +
                      std::to_string(Ghe_Line_Count));
    Ghe_Lines out;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = lines[i];
    return out;
}

bool Ghe_Headers_Valid(const Ghe_Lines& lines) {
    // Compares only the start of each heading, with regard to case, so trailing text is accepted.
    return lines[0].starts_with("General Parameters") && lines[10].starts_with("Material Properties") &&
           lines[19].starts_with("Operation Parameters");
}

std::string Ghe_Total_Time_Bytes(const std::filesystem::path& path, double days) {
    Ghe_Lines lines = Read_Ghe_File(path);
    // The other lines go back as they were read, without passing through numbers, so their digits
    // do not change.
    lines[26] = Ghe_Number(days);
    return lines_bytes(lines);
}

void Rewrite_Ghe_Total_Time(const std::filesystem::path& path, double days) {
    // The new bytes are complete before the replacement starts; a missing or short file raises
    // first and nothing is written.
    atomic_write(resolve_nocase(path), Ghe_Total_Time_Bytes(path, days));
}

} // namespace qx::core
