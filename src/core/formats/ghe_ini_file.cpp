/*
 * Builds, writes and reads back the exchanger control file. On the way out, Ghe_Ini_Text lays out
 * head, count and tail in UTF-8, Ghe_Ini_Bytes converts that to code page 1252 and Write_Ghe_Ini
 * stores it. Reading comes in two manners: Count_Ghe_Ini_Periods finds the count wherever its key
 * line stands and raises on a bad one, whereas Read_Ghe_Ini_Periods expects the key at a fixed
 * line and reports a bad table through its kind.
 */
#include "core/formats/ghe_ini_file.h"

#include "core/formats/ghe_file.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/number_forms.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::core {

namespace {

// The file's lines are padded with blanks only.
std::string_view trim_blanks(std::string_view s) {
    return strip_blanks(s, " ");
}

std::vector<std::string> file_lines(const std::filesystem::path& path) {
    return read_lines(read_whole_file(path));
}

// The period count on a line: its leading number, which must be a whole number.
bool whole_count(const std::string& line, std::int32_t& count) {
    // Text without a number would read as 0 and pass for a count of no periods, so it is turned
    // away first.
    if (!begins_with_number(trim_blanks(line))) return false;
    const double v = read_typed_number(line);
    // The range is tested before the casts, which are undefined for values that do not fit. 2.5
    // fails because its cast gives 2.
    if (v < 0 || v > 2147483647.0 || v != static_cast<double>(static_cast<std::int64_t>(v))) return false;
    count = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

std::filesystem::path Ghe_Ini_Path() {
    return std::filesystem::path(state().Model_Directory) / Ghe_Ini_Name;
}

// The count is written as given and not compared with the tail. The tail holds the header line
// too, so a count of 2 goes with three tail lines and a file of 17 lines.
std::string Ghe_Ini_Text(const Ghe_Ini_Head& head, std::int32_t count, const std::vector<std::string>& tail) {
    std::string text = head.Type_Key + "\r\n" + (head.Periodical ? "periodical" : "individual") + "\r\n";
    text += "# btime\r\n" + Ghe_Number(head.Cycle) + "\r\n";
    text += "# atime\r\n" + Ghe_Number(head.Operation) + "\r\n";
    text += "# Tday\r\n" + Ghe_Number(head.Day_Drift) + "\r\n";
    text += "# Tyear\r\n" + Ghe_Number(head.Year_Drift) + "\r\n";
    text += "# kappa\r\n1.0\r\n# npump\r\n" + integer_item(count) + "\r\n";
    for (const std::string& l : tail)
        text += l + "\r\n";
    return text;
}

std::string Ghe_Ini_Bytes(const Ghe_Ini_Head& head, std::int32_t count,
                          const std::vector<std::string>& tail) {
    return utf8_to_cp1252(Ghe_Ini_Text(head, count, tail));
}

void Write_Ghe_Ini(const std::filesystem::path& path, const Ghe_Ini_Head& head, std::int32_t count,
                   const std::vector<std::string>& tail) {
    atomic_write(resolve_nocase(path), Ghe_Ini_Bytes(head, count, tail));
}

std::int32_t Count_Ghe_Ini_Periods(const std::filesystem::path& path, bool& found) {
    found = false;
    const std::vector<std::string> lines = file_lines(path);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (trim_blanks(lines[i]) != "# npump") continue;
        if (i + 1 >= lines.size()) return 0;
        // The next item of the file: the count line.
        const double v = read_typed_number(lines[i + 1]);
        // A fraction passes here and is cut by the cast, so 2.9 counts as 2, unlike in
        // whole_count.
        if (v < 0 || v > 2147483647.0) raise(62, "The period count of " + path.string() + " is out of range");
        const auto count = static_cast<std::int32_t>(v);
        if (static_cast<std::size_t>(count) + i + 2 > lines.size())
            raise(62, path.string() + " ends before its " + std::to_string(count) + " periods");
        found = true;
        return count;
    }
    return 0;
}

std::vector<std::string> Read_Ghe_Ini_Lines(const std::filesystem::path& path, std::int32_t count) {
    std::vector<std::string> lines = file_lines(path);
    const auto want = static_cast<std::size_t>(count) + Ghe_Ini_Head_Lines;
    if (count < 0 || lines.size() < want)
        raise(62, path.string() + " ends before its line " + std::to_string(want));
    lines.resize(want);
    return lines;
}

std::array<double, 3> Split_Ghe_Period_Line(std::string_view line) {
    const std::size_t none = std::string_view::npos;
    auto from = [&](char c, std::size_t start) { return start >= line.size() ? none : line.find(c, start); };
    std::size_t p1 = line.find('\t');
    // Starting at the second character skips the blank that number lines carry in place of a sign.
    if (p1 == none) p1 = from(' ', 1);
    if (p1 == none) p1 = from(',', 1);
    if (p1 == none) p1 = from(';', 1);
    std::size_t p2 = none;
    if (p1 != none) {
        p2 = from('\t', p1 + 1);
        if (p2 == none) {
            p2 = from(' ', p1 + 1);
            // Each further blank of a run moves the first separator on. In "5  6 7" it goes from
            // index 1 to 2 and the second lands on 4, which gives 5, 6 and 7.
            while (p2 != none && p2 == p1 + 1) {
                p1 = p2;
                p2 = from(' ', p1 + 1);
            }
        }
        if (p2 == none) p2 = from(',', p1 + 1);
        if (p2 == none) p2 = from(';', p1 + 1);
    }
    auto part = [&](std::size_t a, std::size_t b) {
        if (a >= line.size() || a >= b) return 0.0;
        return read_typed_number(line.substr(a, b == none ? none : b - a));
    };
    if (p1 == none) return {read_typed_number(line), 0, 0};
    if (p2 == none) return {part(0, p1), part(p1 + 1, none), 0};
    return {part(0, p1), part(p1 + 1, p2), part(p2 + 1, none)};
}

Ghe_Ini_Periods Read_Ghe_Ini_Periods(const std::filesystem::path& path) {
    Ghe_Ini_Periods out;
    out.tail = {Ghe_Ini_Period_Header};
    const auto file = find_nocase(path);
    if (!file) return out;
    // Set before parsing so that the early returns below report it; count and the preset tail then
    // still describe a table without periods.
    out.kind = Ghe_Ini_Periods::Kind::Unreadable;
    const std::vector<std::string> lines = file_lines(*file);
    std::int32_t n = 0;
    if (lines.size() < 14 || trim_blanks(lines[12]) != "# npump" || !whole_count(lines[13], n)) return out;
    if (lines.size() < static_cast<std::size_t>(n) + Ghe_Ini_Head_Lines) return out;
    out.kind = Ghe_Ini_Periods::Kind::Carried;
    out.count = n;
    // Takes the header and n period lines: with n = 2 these are indexes 14 to 16. Lines after them
    // are dropped.
    out.tail.assign(lines.begin() + 14, lines.begin() + 14 + n + 1);
    return out;
}

} // namespace qx::core
