/*
 * Converts the tracer table to and from padded text lines. Writing goes from Ttc_Line through
 * Ttc_File_Bytes to one atomic replacement, while reading takes the numbers in sequence, with the
 * position in the file deciding the tracer.
 */
#include "core/formats/ttc_file.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

namespace qx::core {

namespace {

constexpr std::size_t kZone = 14;

// Appends one printed number, starting at the next print zone when text is already there.
void print_item(std::string& line, const std::string& item) {
    // Rounds the length up to a multiple of 14: " 1 " has 3 characters, so the next item starts
    // after 14, at column 15. Text of exactly 14 characters gets no padding.
    if (!line.empty()) line.resize((line.size() + kZone - 1) / kZone * kZone, ' ');
    line += item;
    line += ' ';
}

} // namespace

std::string Ttc_Line(int n, const Tracer_Record& r) {
    std::string line;
    print_item(line, sign_blank(static_cast<std::int64_t>(n)));
    print_item(line, sign_blank(static_cast<std::int64_t>(r.Active)));
    print_item(line, sign_blank(r.Concentration));
    print_item(line, sign_blank(r.BetaC));
    return line;
}

void Read_Ttc_File(const std::filesystem::path& path, Tracer_Table& table) {
    const auto file = find_nocase(path);
    if (!file) raise(53, "The tracer table " + path.string() + " is missing");
    TextIn in(*file);
    for (Tracer_Record& r : table) {
        // Must be read although unused, or the three fields after it would shift by one.
        in.input_number(); // the tracer number
        const std::int16_t flag = to_int16(in.input_number());
        const double concentration = in.input_number();
        const double betac = in.input_number();
        // Stored after all four numbers are in, so a line that fails midway leaves its record
        // unchanged.
        r = {flag, concentration, betac};
    }
}

std::string Ttc_File_Bytes(const Tracer_Table& table) {
    std::string bytes;
    for (int n = 1; n <= Tracer_Slots; ++n)
        bytes += Ttc_Line(n, table[static_cast<std::size_t>(n - 1)]) + "\r\n";
    return bytes;
}

void Write_Ttc_File(const std::filesystem::path& path, const Tracer_Table& table) {
    const auto existing = find_nocase(path);
    atomic_write(existing ? *existing : path, Ttc_File_Bytes(table));
}

int Active_Tracer_Numbers(const Tracer_Table& table, std::array<std::int16_t, Tracer_Slots>& numbers) {
    numbers.fill(0);
    int count = 0;
    // With tracers 2 and 5 active, numbers becomes 2, 5, 0, 0, 0 and the result is 2.
    for (int n = 1; n <= Tracer_Slots; ++n)
        if (table[static_cast<std::size_t>(n - 1)].active())
            numbers[static_cast<std::size_t>(count++)] = static_cast<std::int16_t>(n);
    return count;
}

} // namespace qx::core
