/*
 * Writes rock and transport properties as keyword sections. The zoned keys share write_matrix,
 * which loads the zone map into Work_Array, turns each zone's text into a token with Zone_Token
 * and then prints the cells as runs of equal tokens. COMPM chooses between such an array and a
 * single value, while Transport_Properties and FRACEXP write constants taken from their own files.
 * Errors are caught by a Writer_Trap around each step, and what is written after one depends on
 * the function.
 */
#include "writer/rock_sections.h"

#include "core/formats/keyword_syntax.h"
#include "core/formats/mco_file.h"
#include "core/formats/tma_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "writer/text_fields.h"
#include "writer/writer_trap.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace qx::writer {

namespace {

using core::Data_Status;
using core::state;

// Digits with at most one point and an optional sign: no exponent.
bool plain_decimal(std::string_view t) {
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
    bool digit = false, point = false;
    for (char c : t) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

[[noreturn]] void raise_short_mco(const std::string& path, int line, std::string_view key) {
    raise(62, path + " ends before line " + std::to_string(line) + " (" + std::string(key) + ")");
}

// Changes the sign on the text itself, so the digits stay exactly as they were: "2.5" gives "-2.5"
// and "-2.5" gives "2.5".
std::string negated(const std::string& token) {
    return token.starts_with('-') ? token.substr(1) : "-" + token;
}

void write_matrix(TextOut& out, std::string_view key, Grid_Axes axes) {
    auto& s = state();
    const std::string procedure = axes == Grid_Axes::Horizontal ? "Matrix_Parameter" : "Matrix_Vertical";
    Writer_Trap trap{Writer_Module(axes), procedure};
    // Must come first: it fills the shared Work_Array with the zone numbers that zone_of reads
    // below.
    if (axes == Grid_Axes::Horizontal)
        Distribution(".mds");
    else
        Verteilung(".mds");

    // The zone value table: the token of every zone.
    const int zones = s.Max_Zones;
    std::vector<std::string> texts(static_cast<std::size_t>(zones) + 1);
    // Index 0 is unused, so zone numbers index directly. A zone whose text is rejected keeps "0.",
    // which lets the array still be written in full.
    std::vector<std::string> tokens(static_cast<std::size_t>(zones) + 1, "0.");
    const int line = Matrix_Line(key);
    const bool line_read = trap.step([&] {
        const std::string path = core::Companion_File(".mco");
        const core::Mco_File f = core::Read_Mco_File(path);
        if (f.lines_read < line) raise_short_mco(path, line, key);
        for (int z = 1; z <= zones; ++z)
            texts[static_cast<std::size_t>(z)] = core::Mco_Field(f, line, z);
    });
    for (int z = 1; z <= zones; ++z)
        trap.step([&] {
            const std::string& text = texts[static_cast<std::size_t>(z)];
            // Zone 1 carries the conductivity switch, so its field must hold a number whatever the key.
            if (z == 1 && line_read && trim(text).empty())
                raise(13, "The zone-1 value of " + std::string(key) + " (line " + std::to_string(line) +
                              " of the property-zone file) is empty, not a number");
            tokens[static_cast<std::size_t>(z)] = Zone_Token(key, text);
        });

    out.print_line(core::Keyword_Line(key));
    auto& work = s.Work_Array;
    if (!work.dimensioned()) {
        out.line();
        return;
    }
    const std::int64_t ncol = work.ubound(1), nrow = work.ubound(2), nlay = work.ubound(3);
    const float* data = work.data();
    bool zone_reported = false;
    auto zone_of = [&](std::int64_t i, std::int64_t j, std::int64_t k) -> const std::string& {
        static const std::string outside = "0.";
        const float v = data[((k - 1) * nrow + (j - 1)) * ncol + (i - 1)];
        const double z = round_half_even(v);
        // Written as a negated range test so that a NaN, which fails both comparisons, also counts
        // as outside.
        if (!(z >= 1 && z <= zones)) {
            // Only the first cell outside the range is reported; the later ones are written as
            // "0." silently, so a bad map does not bring one message per cell.
            if (!zone_reported)
                trap.step([&] {
                    raise(9, "The zone number " + short_text(v) + " of cell (" + std::to_string(i) + ", " +
                                 std::to_string(j) + ", " + std::to_string(k) + ") is outside 1 to " +
                                 std::to_string(zones));
                });
            zone_reported = true;
            return outside;
        }
        return tokens[static_cast<std::size_t>(z)];
    };

    // Returns before the conductivity switch, so a single cell keeps its zone's sign as it stands.
    if (ncol * nrow * nlay == 1) {
        out.print_line(zone_of(1, 1, 1));
        return;
    }

    // Conductivity switch: zone 1's cells take its magnitude, the first cell carries the sign.
    bool first_negated = false;
    // With "-2." in zone 1, its token becomes the magnitude 2 and the first cell visited is
    // written negated. Four cells of zone 1 thus give one -2 and then a run of three 2s.
    if (key == "WLFM0" && read_number(tokens[1]) < 0) {
        tokens[1] = point_text(std::fabs(read_number(tokens[1])));
        first_negated = true;
    }

    std::string text;
    std::string current;
    std::int64_t count = 0;
    bool first = true;
    auto visit = [&](std::int64_t i, std::int64_t j, std::int64_t k) {
        const std::string& token = zone_of(i, j, k);
        if (first) {
            first = false;
            // The signed cell is written at once and starts no run: count stays 0, so the next
            // cell opens the first run. The sign goes to the first cell visited whatever its zone.
            if (first_negated) {
                core::Append_Token(text, negated(token), 1);
                return;
            }
        }
        // Runs compare the tokens and not the zone numbers, so neighbouring zones with the same
        // text share a run.
        if (count > 0 && token == current) {
            ++count;
            return;
        }
        if (count > 0) core::Append_Token(text, current, count);
        current = token;
        count = 1;
    };
    // The visiting order also settles which cell is first: (1, nrow, nlay) in a horizontal model,
    // (1, nrow, 1) in a vertical one.
    if (axes == Grid_Axes::Horizontal) {
        for (std::int64_t k = nlay; k >= 1; --k)
            for (std::int64_t j = nrow; j >= 1; --j)
                for (std::int64_t i = 1; i <= ncol; ++i)
                    visit(i, j, k);
    } else {
        for (std::int64_t j = nrow; j >= 1; --j)
            for (std::int64_t k = 1; k <= nlay; ++k)
                for (std::int64_t i = 1; i <= ncol; ++i)
                    visit(i, j, k);
    }
    // The last run has no following cell to close it, so it is added here.
    if (count > 0) core::Append_Token(text, current, count);
    out.print_line(text);
}

} // namespace

int Matrix_Line(std::string_view key) {
    struct Entry {
        std::string_view key;
        int line;
    };
    static constexpr Entry table[] = {{"POR", 2},    {"PERM", 3}, {"COMP3D", 4},  {"ANISOI", 5},
                                      {"ANISOJ", 6}, {"XANG", 7}, {"YANG", 8},    {"RHOCM", 10},
                                      {"WLFM0", 11}, {"HPR", 12}, {"WLXANI", 13}, {"WLYANI", 14}};
    for (const Entry& e : table)
        if (e.key == key) return e.line;
    return 0;
}

std::string Zone_Token(std::string_view key, std::string_view text) {
    // A small "e" is raised first, so the later search for "E" finds either spelling of the
    // exponent.
    std::string t = trim(text);
    for (char& c : t)
        if (c == 'e') c = 'E';
    if (t.empty()) return "0.";
    if (!is_number_text(t))
        raise(13, "The zone value \"" + trim(text) + "\" of " + std::string(key) + " is not a number");
    if (key != "RHOCM") return point_text(t);
    // A text with an exponent cannot take a second one, so it is computed: "1E-1" becomes 0.1 *
    // 1E6 = 100000. Without one the digits are kept and "2" becomes "2.E6".
    if (t.find('E') != std::string::npos) return point_text(read_number(t) * 1.0e6);
    return t + (t.find('.') == std::string::npos ? ".E6" : "E6");
}

void Matrix_Parameter(TextOut& out, std::string_view key) {
    write_matrix(out, key, Grid_Axes::Horizontal);
}

void Matrix_Vertical(TextOut& out, std::string_view key) {
    write_matrix(out, key, Grid_Axes::Vertical);
}

void COMPM(TextOut& out, Grid_Axes axes) {
    Writer_Trap trap{Writer_Module(axes), "COMPM"};
    std::string line4;
    // If the property-zone file cannot be read or is too short, nothing is written, not even the
    // key line. A failure on the ".typ" file below is different: the key is written with an empty
    // value line.
    if (!trap.step([&] {
            const std::string path = core::Companion_File(".mco");
            const core::Mco_File f = core::Read_Mco_File(path);
            if (f.lines_read < 4) raise_short_mco(path, 4, "COMPM");
            line4 = f.line(4);
        }))
        return;
    if (line4.compare(0, 8, "Compress") == 0) {
        write_matrix(out, "COMP3D", axes);
        return;
    }
    std::string value;
    trap.step([&] { value = core::Read_Typ_File(core::Companion_File(".typ")).line(19); });
    out.print_line(core::Keyword_Line("COMPM"));
    out.print_line(value);
}

void Transport_Properties(TextOut& out) {
    auto key = [&](const char* k, std::string_view value) {
        out.print_line(core::Keyword_Line(k));
        out.print_line(value);
    };
    // Without species transport the constants are fixed and ".tma" is not opened.
    if (Data_Status(10, 7) != 1) {
        key("MDIFS1", "0.5E-08");
        for (const char* k : {"MDIFD1", "MDIFD2", "MDIFD3"})
            key(k, "0.000");
        key("DIFTS1", "2.01");
        key("DIFLS1", "2.01");
        return;
    }
    Writer_Trap trap{"Tervan", "Transport_Properties", Trap::Leave};
    std::string fields[3];
    trap.step([&] {
        core::Tma_Fields tma;
        core::Read_Tma_File(core::Companion_File(".tma"), tma);
        fields[0] = trim(tma.Diffusion);
        fields[1] = trim(tma.Transversal);
        fields[2] = trim(tma.Longitudinal);
    });
    // After a failed read none of the six keys is written.
    if (trap.left()) return;
    std::string mdifs1 = fields[0] + "E-08";
    // "2.3" is written as "2.3E-08" with its digits untouched. Any other form is reported through
    // a trap of its own and the value is multiplied out, so the six keys are still written.
    if (!plain_decimal(fields[0])) {
        Writer_Trap check{"Tervan", "Transport_Properties"};
        check.step([&] {
            raise(13, "The diffusion coefficient \"" + fields[0] +
                          "\" of the transport properties file is not a plain decimal number");
        });
        mdifs1 = point_text(read_number(fields[0]) * 1.0e-8);
    }
    key("MDIFS1", mdifs1);
    for (const char* k : {"MDIFD1", "MDIFD2", "MDIFD3"})
        key(k, "0.000");
    out.print_line(core::Keyword_Line("DIFTS1"));
    Format_Print(out, std::string_view(fields[1]), 1);
    out.line();
    out.print_line(core::Keyword_Line("DIFLS1"));
    Format_Print(out, std::string_view(fields[2]), 1);
    out.line();
}

void FRACEXP(TextOut& out) {
    Writer_Trap trap{"Tervan", "FRACEXP"};
    std::string lines[5];
    trap.step([&] {
        TextIn in(core::Companion_File(".typ"));
        for (std::string& l : lines)
            l = in.line_input();
    });
    const std::string& law = lines[1];
    const std::string& line3 = lines[2];
    if (law.find('W') == std::string::npos) {
        Format_Print(out, read_number(line3), 1);
    } else {
        // The critical porosity after "# " on line 3 (0 when the line has none).
        const std::size_t hash = line3.find('#');
        // For "0.3 # 0.05" the "#" has index 4, p is 7 and the text from index 6 is "0.05".
        // Without a "#" the sum wraps round, so hash is tested before p is used.
        const std::size_t p = hash + 3; // from 1
        if (hash != std::string::npos && line3.size() > p)
            Format_Print(out, std::string_view(trim(line3.substr(p - 1))), 1);
        else
            Format_Print(out, 0.0, 1);
    }
    out.line();
    Format_Print(out, read_number(lines[3]), 1);
    out.line();
    Format_Print(out, read_number(lines[4]), 1);
    out.line();
}

} // namespace qx::writer
