/*
 * Reads a fixed-column text database into global state tables and offers helpers around it.
 * Parse_PHRQPITZ moves a line cursor over the text, looks for keyword lines and lets each block
 * consume its own lines; ReadPHRQPITZ_Datfile feeds it the file and picks one of the two counts.
 * The tables are written in place while parsing, so an error halfway leaves the entries read so
 * far. The pH conversions take and return text, and the last functions copy database files into
 * the model folder.
 */
#include "chemdb/pitzer_database.h"

#include "core/errors/call_stack.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <cmath>
#include <filesystem>

namespace qx::chemdb {

namespace {

namespace fs = std::filesystem;

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Columns `first` (from 1) to first + width - 1 of a line, shorter when the line is.
std::string_view columns(std::string_view line, std::size_t first, std::size_t width) {
    // substr throws when its start lies beyond the end, so a field past the end of a short line is
    // returned empty instead.
    if (first - 1 >= line.size()) return {};
    return line.substr(first - 1, width);
}

// Strict integer conversion of an element number: blanks trimmed, a number and nothing else, else 13.
std::int16_t strict_element_number(std::string_view field) {
    const std::string_view t = trim_blanks(field);
    if (t.empty())
        raise(13, "The element number \"" + std::string(field) + "\" of PHRQPITZ.DAT is not a number.");
    std::string upper(t);
    for (char& c : upper)
        if (c == 'e') c = 'E';
    if (!is_number_text(upper))
        raise(13, "The element number \"" + std::string(t) + "\" of PHRQPITZ.DAT is not a number.");
    return to_int16(read_number(t));
}

// Line reader over database bytes: the end of the text reads as an empty line.
struct Lines {
    std::string_view bytes;
    std::size_t pos = 0;
    bool at_end() const { return pos >= bytes.size(); }
    std::string_view next() {
        // An empty view stands for both an empty line and the end of the text; a caller that must
        // tell them apart asks at_end first.
        if (at_end()) return {};
        const std::size_t end = find_line_end(bytes, pos);
        std::string_view line = bytes.substr(pos, end - pos);
        pos = end;
        // At most one CR and then one LF are skipped, so CR, LF and CR LF each end one line.
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        return line;
    }
};

// The last of the first 12 characters is a blank: the optional third line of a mineral record.
bool is_third_line(std::string_view line) {
    const std::string_view head = line.substr(0, std::min<std::size_t>(12, line.size()));
    return !head.empty() && head.back() == ' ';
}

std::string general_text(double v) {
    return default_text(v);
}

} // namespace

// Stops at an END token or at the end of the text. A second block of the same kind starts again at
// the first entry and its count replaces the earlier one.
Pitzer_Counts Parse_PHRQPITZ(std::string_view bytes) {
    auto& s = core::state();
    Pitzer_Counts counts;
    Lines in{bytes};
    while (!in.at_end()) {
        // Tokens end at a comma or at the end of a line; a keyword stands alone on its line.
        const std::string_view line = in.next();
        // Most lines hold no keyword at all: skip them without splitting them into tokens.
        if (line.find("END") == std::string_view::npos && line.find("ELEMENTS") == std::string_view::npos &&
            line.find("LOOK MIN") == std::string_view::npos)
            continue;
        // The search above finds a keyword anywhere in the line, but a block opens only when a
        // whole comma-separated token matches. After a block the reader has moved on, so the rest
        // of this line is dropped.
        std::size_t start = 0;
        bool block_started = false;
        while (start <= line.size() && !block_started) {
            std::size_t comma = line.find(',', start);
            if (comma == std::string_view::npos) comma = line.size();
            const std::string_view token = trim_blanks(line.substr(start, comma - start));
            start = comma + 1;
            if (token == "END") return counts;
            if (token == "ELEMENTS") {
                std::int32_t position = 1;
                // A zero-length line ends the block; a line of blanks does not, and fails as an
                // element number.
                for (std::string_view el = in.next(); !el.empty(); el = in.next()) {
                    const std::int16_t n = strict_element_number(columns(el, 11, 2));
                    if (n < 1 || n > 30)
                        raise(9, "The element number " + std::to_string(n) +
                                     " of PHRQPITZ.DAT is not within 1 to 30.");
                    if (position > 30) raise(9, "PHRQPITZ.DAT holds more than 30 element lines.");
                    s.Element_Name(n) = std::string(columns(el, 1, 2));
                    s.Element_Value(n) = std::string(columns(el, 16, 10));
                    s.Species_Name(n) = std::string(columns(el, 31, 5));
                    // Element_Order and Element_Flag are inverse lookups: a third line with number
                    // 12 sets Element_Order(3) to 12 and Element_Flag(12) to 3. When a number is
                    // repeated, the later line overwrites the entries indexed by n.
                    s.Element_Order(position) = n;
                    s.Element_Flag(n) = static_cast<std::int16_t>(position);
                    ++position;
                }
                counts.elements = position - 1;
                block_started = true;
            } else if (token == "LOOK MIN") {
                std::int16_t m = 1;
                // The line read ahead: the next mineral's name line, the optional third line, or
                // the empty line that ends the block.
                std::string_view held = in.next();
                while (!held.empty()) {
                    if (m > 100) raise(9, "PHRQPITZ.DAT holds more than 100 minerals.");
                    core::Mineral_Record& r = s.Mineral_Table(m);
                    r.Name = std::string(columns(held, 1, 8));
                    if (in.at_end())
                        raise(62, "The mineral " + std::string(trim_blanks(r.Name)) +
                                      " of PHRQPITZ.DAT has no component line.");
                    const std::string_view comp = in.next();
                    r.Component_Count = 0;
                    for (int k = 0; k < 4; ++k) {
                        // Each of the four groups is 15 columns wide, 4 for the element number and
                        // 11 for the coefficient: for k = 1 these are columns 16 to 19 and 20 to
                        // 30.
                        const double e = read_number_ignoring_blanks(columns(comp, 15 * k + 1, 4));
                        r.Component_Element[k] = to_int16(e);
                        // Numbers up to 3 are stored but not counted: 5, 12, 0, 0 gives a
                        // Component_Count of 2.
                        if (r.Component_Element[k] > 3) ++r.Component_Count;
                        r.Component_Coefficient[k] =
                            read_number_ignoring_blanks(columns(comp, 15 * k + 5, 11));
                    }
                    held = in.next();
                    if (is_third_line(held)) held = in.next();
                    ++m;
                }
                counts.minerals = static_cast<std::int16_t>(m - 1);
                block_started = true;
            }
        }
    }
    return counts;
}

// The whole file is parsed again on each call, whatever Flag is, which refills the tables. A
// result of 0 can mean an error, an empty block or an unknown Flag.
std::int32_t ReadPHRQPITZ_Datfile(std::int16_t Flag) {
    ErrorScope err{"PHRQPITZ", "ReadPHRQPITZ_Datfile", Trap::Dialog,
                   "[PHRQPITZ] Function ReadPHRQPITZ_Datfile(Flag As Integer)"};
    core::CallStackParam("Flag", Flag);
    Pitzer_Counts counts;
    bool done = false;
    err.step([&] {
        counts = Parse_PHRQPITZ(read_whole_file(program_folder() / "PHRQPITZ.DAT"));
        done = true;
    });
    if (!done) return 0;
    if (Flag == 1) return counts.elements;
    if (Flag == 2) return counts.minerals;
    return 0;
}

// An unknown name gets the same code as "mol/kg Water", so the result does not show that it was
// not recognised.
std::int16_t Units_Integer(const std::string& UnitString) {
    const std::string_view u = trim_blanks(UnitString);
    if (u == "mol/kg Water") return 0;
    if (u == "mmol/L") return 1;
    if (u == "mg/L") return 2;
    if (u == "ppm") return 3;
    if (u == "mmol/kg Sol.") return 4;
    return 0;
}

std::string Calculate_mmol_pH(const std::string& mmol) {
    ErrorScope err{"PHRQPITZ", "Calculate_mmol_pH", Trap::Dialog,
                   "[PHRQPITZ] Function Calculate_mmol_pH(mmol As Double)"};
    core::CallStackParam("mmol", mmol);
    std::string result;
    err.step([&] {
        const double x = read_number_ignoring_blanks(mmol);
        // Written as a negated comparison so that a NaN is refused too.
        if (!(x > 0))
            raise(5, "The hydrogen-ion concentration \"" + mmol + "\" is not above 0; it has no pH.");
        result = general_text(-std::log10(x / 1000.0));
        // "5" becomes "5.0"; a text with an exponent is left alone, since ".0" after the exponent
        // would not be a number.
        if (result.find('.') == std::string::npos && result.find('E') == std::string::npos) result += ".0";
    });
    return result;
}

std::string Calculate_pH_mmol(const std::string& pH) {
    ErrorScope err{"PHRQPITZ", "Calculate_pH_mmol", Trap::Dialog,
                   "[PHRQPITZ] Function Calculate_pH_mmol(pH As Double)"};
    core::CallStackParam("pH", pH);
    std::string result;
    err.step([&] { result = general_text(std::pow(10.0, -read_number_ignoring_blanks(pH)) * 1000.0); });
    return result;
}

std::string Missing_Program_File_Text(const std::string& file) {
    return missing_program_text(file);
}

bool Install_From_Program_Folder(const std::string& name, bool report_missing) {
    const fs::path target = fs::path(core::state().Model_Directory) / name;
    // The search ignores case, so a copy under another capitalisation counts as present and is
    // kept.
    if (find_nocase(target)) return true;
    const std::optional<fs::path> source = find_nocase(program_folder() / name);
    if (!source) {
        if (report_missing)
            ui().message_box(Missing_Program_File_Text(name), MsgButtons::OK, MsgIcon::Exclamation,
                             "Message");
        return false;
    }
    mode_t mode = 0;
    const std::string bytes = read_whole_file(*source, &mode);
    write_copy(target, bytes, mode);
    return true;
}

bool Datfiles_available(bool report_missing) {
    ErrorScope err{"PHRQPITZ", "Datfiles_available", Trap::Dialog,
                   "[PHRQPITZ] Function Datfiles_available()"};
    bool both = true;
    for (const char* name : {"phrqpitz.dat", "pitzer.dat"}) {
        bool here = false;
        // Each file has its own step and its own flag, so a failure with the first counts as not
        // available and the second is still tried.
        err.step([&] { here = Install_From_Program_Folder(name, report_missing); });
        both = both && here;
    }
    return both;
}

} // namespace qx::chemdb
