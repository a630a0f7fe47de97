/*
 * Reads the column- and blank-separated text files of the kinetic model into the shared state.
 * Read_Components fills the species and mineral name tables; Fill_MinKin_Array builds one MinKin
 * record per mineral, first from the mineral rows of components.dat and then, by position, from
 * three blocks of kinetik.dat. Get_Active_Minerals only sets the Active flag on those records, so
 * Fill_MinKin_Array has to run before it. Counts read from a file pass through checked_count
 * before they drive a loop or size an array.
 */
#include "chemdb/kinetic_database.h"

#include "chemdb/string_parts.h"
#include "core/errors/call_stack.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <filesystem>
#include <vector>

namespace qx::chemdb {

namespace {

// Cuts a field by its one-based column: columns(row, 9, 10) takes offsets 8 to 17. A line that
// ends before the first column gives an empty text, since substr would throw for a start past the
// end; a line that ends inside the field gives the shorter piece.
std::string columns(const std::string& line, std::size_t first, std::size_t width) {
    if (first - 1 >= line.size()) return {};
    return line.substr(first - 1, width);
}

std::vector<std::string> model_file_lines(const char* name) {
    return read_lines(read_whole_file(std::filesystem::path(core::state().Model_Directory) / name));
}

// Blank-separated fields of a trimmed line (runs of blanks are one separator; a tab is a character).
std::vector<std::string> blank_fields(const std::string& line) {
    std::vector<std::string> fields;
    const std::string t = trim_blanks(line);
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t end = t.find(' ', pos);
        fields.push_back(t.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = t.find_first_not_of(' ', end);
    }
    return fields;
}

// A count read from a file, checked against the lines that remain for its rows.
std::int16_t checked_count(double value, std::size_t rows_left, const char* what) {
    const std::int16_t n = to_int16(value);
    // Callers step through lines by this count without testing the index again, so a count above
    // rows_left must stop here.
    if (n < 0 || static_cast<std::size_t>(n) > rows_left)
        raise(9, std::string("The ") + what + " count " + std::to_string(n) +
                     " of components.dat is more than its lines hold.");
    return n;
}

} // namespace

std::variant<std::monostate, std::string, std::int16_t> Read_Components(const std::string& sKey) {
    ErrorScope err{"N_Kinetik", "Read_Components", Trap::Dialog,
                   "[N_Kinetik] Function Read_Components(sKey As String)"};
    core::CallStackParam("sKey", sKey);
    auto& s = core::state();
    std::string species_text;
    std::int16_t minerals = 0;
    err.step([&] {
        // All 100 names are cleared first, so entries beyond the new mineral count do not keep
        // names from an earlier read.
        for (std::int16_t i = 1; i <= 100; ++i)
            s.Mineral_Table(i).Name.clear();
        const std::vector<std::string> lines = model_file_lines("components.dat");
        std::size_t i = 0;
        while (i < lines.size()) {
            const std::string& line = lines[i++];
            if (line.starts_with("# species")) {
                if (i >= lines.size()) raise(62, "components.dat ends after \"# species\".");
                const double count = read_number_ignoring_blanks(lines[i++]);
                species_text = default_text(count);
                // Skips the one line between the count and the rows. This may move i past the end,
                // which is why the next line tests i before subtracting.
                ++i;
                const std::size_t left = i < lines.size() ? lines.size() - i : 0;
                // The limit is the smaller of the remaining lines and 30, so a count of 31 is
                // refused even when the file has that many rows.
                const std::int16_t n = checked_count(count, std::min<std::size_t>(left, 30), "species");
                for (std::int16_t k = 1; k <= n; ++k) {
                    const std::string& row = lines[i++];
                    const std::string name = trim_blanks(columns(row, 9, 10));
                    s.Species_Name(k) = name;
                    // The element name is the species name up to its first '-', or up to its first
                    // '+' when it has no '-': "SO4--" gives "SO4" and "Ca++" gives "Ca". With
                    // neither sign, cut stays npos and substr keeps the whole name.
                    std::size_t cut = name.find('-');
                    if (cut == std::string::npos) cut = name.find('+');
                    s.Element_Name(k) = name.substr(0, cut);
                    s.Element_Value(k) = trim_blanks(columns(row, 25, 15));
                    s.Element_Order(k) = static_cast<std::int16_t>(k + 1);
                }
                if (i < lines.size() && lines[i].starts_with("# minerals")) continue;
            } else if (line.starts_with("# minerals")) {
                if (i >= lines.size()) raise(62, "components.dat ends after \"# minerals\".");
                const double count = read_number_ignoring_blanks(lines[i++]);
                ++i;
                const std::size_t left = i < lines.size() ? lines.size() - i : 0;
                // minerals is assigned only once the count has passed the check, so a refused
                // count leaves it at 0.
                minerals = checked_count(count, std::min<std::size_t>(left, 100), "mineral");
                for (std::int16_t k = 1; k <= minerals; ++k)
                    s.Mineral_Table(k).Name = trim_blanks(columns(lines[i++], 9, 16));
            }
        }
    });
    // Keys are compared exactly, case included. The file is read and the tables are filled
    // whatever the key is; the key only picks the result.
    if (sKey == "Species") return species_text;
    if (sKey == "Minerals") return minerals;
    return std::monostate{};
}

void Fill_MinKin_Array() {
    ErrorScope err{"N_Kinetik", "Fill_MinKin_Array", Trap::Dialog,
                   "[N_Kinetik] Function Fill_MinKin_Array()"};
    auto& s = core::state();
    err.step([&] {
        const std::vector<std::string> comp = model_file_lines("components.dat");
        std::size_t i = 0;
        std::int16_t ns = 0, nm = 0;
        // The section is found by the word anywhere in a line, not by a "# " prefix as in
        // Read_Components. The search for "minerals" goes on from where this one stops, so the
        // species section has to come first.
        while (i < comp.size() && comp[i].find("species") == std::string::npos)
            ++i;
        if (i < comp.size()) {
            ++i;
            if (i < comp.size())
                ns = checked_count(read_number_ignoring_blanks(comp[i]), comp.size() - i, "species");
        }
        while (i < comp.size() && comp[i].find("minerals") == std::string::npos)
            ++i;
        if (i < comp.size()) {
            ++i;
            if (i < comp.size()) {
                // With i on the count line, the rows start at i + 2, after the header line. In a
                // file of 50 lines with the count at index 20, 28 lines are left for minerals.
                const std::size_t left = comp.size() > i + 2 ? comp.size() - (i + 2) : 0;
                nm = checked_count(read_number_ignoring_blanks(comp[i]), left, "mineral");
            }
            ++i;
        }
        ++i; // the header line of the mineral rows
        s.MinKin_Count = nm;
        s.MinKin.redim({1, nm});
        for (std::int16_t k = 1; k <= nm; ++k) {
            core::MinKin_Record& r = s.MinKin(k);
            r.Rate_Law.redim({1, ns});
            r.Inhibitor.redim({1, ns});
            const std::vector<std::string> f = blank_fields(comp[i++]);
            // Eleven is one number, one name, eight properties and at least one field for
            // Remainder.
            if (f.size() < 11)
                raise(5, "The mineral line " + std::to_string(k) +
                             " of components.dat has fewer than eleven fields.");
            r.Number = to_int16(read_number(f[0]));
            r.Name = f[1];
            for (int p = 0; p < 8; ++p)
                r.Property[p] = read_number_ignoring_blanks(f[2 + p]);
            std::string rest;
            // The fields from the eleventh on are joined again with single blanks, so runs of
            // blanks inside the remainder are not kept.
            for (std::size_t p = 10; p < f.size(); ++p)
                rest += (rest.empty() ? "" : " ") + f[p];
            r.Remainder = rest;
        }

        const std::vector<std::string> kin = model_file_lines("kinetik.dat");
        std::size_t j = 0;
        struct Block {
            const char* keyword;
            const char* title;
        };
        const Block blocks[3] = {{"kinetic rate laws", "Reading Components"},
                                 {"inhibitors", "Reading Inhibitors"},
                                 {"param", "Reading Parameters"}};
        for (int b = 0; b < 3; ++b) {
            // j is not reset between blocks, so the three keywords must appear in the order of the
            // table. A missing keyword raises 62 even when there are no minerals.
            while (j < kin.size() && kin[j].find(blocks[b].keyword) == std::string::npos)
                ++j;
            if (j >= kin.size())
                raise(62, std::string("kinetik.dat has no line with \"") + blocks[b].keyword + "\".");
            // Skips the keyword line and the line after it; the mineral lines follow directly.
            j += 2;
            for (std::int16_t k = 1; k <= nm; ++k) {
                if (j >= kin.size())
                    raise(62,
                          std::string("kinetik.dat ends inside its \"") + blocks[b].keyword + "\" block.");
                const std::string& line = kin[j++];
                core::MinKin_Record& r = s.MinKin(k);
                // Lines belong to minerals by position, not by name. A mismatch brings up the
                // message, and the values still go to record k.
                if (line.find(r.Name) == std::string::npos)
                    ui().message_box("Files components.dat and kinetik.dat not consistent!", MsgButtons::OK,
                                     MsgIcon::Critical, blocks[b].title);
                const std::vector<std::string> f = blank_fields(line);
                // The parameter block has fifteen values per mineral, the other two one per
                // species. f[0] is the name, so with ns = 4 a rate law line needs five fields;
                // further fields are ignored.
                const std::size_t need = b == 2 ? 15 : static_cast<std::size_t>(ns);
                if (f.size() < need + 1)
                    raise(5,
                          "The line of " + r.Name + " in kinetik.dat has fewer values than its block needs.");
                for (std::size_t v = 1; v <= need; ++v) {
                    const double x = read_number_ignoring_blanks(f[v]);
                    const auto idx = static_cast<std::int64_t>(v);
                    if (b == 0)
                        r.Rate_Law(idx) = to_int16(x);
                    else if (b == 1)
                        r.Inhibitor(idx) = x;
                    else
                        r.Parameter(idx) = x;
                }
            }
        }
    });
}

std::int16_t Get_Active_Minerals(const std::string& sFile) {
    ErrorScope err{"N_Kinetik", "Get_Active_Minerals", Trap::Dialog,
                   "[N_Kinetik] Function Get_Active_Minerals(sFile As String)"};
    core::CallStackParam("sFile", sFile);
    auto& s = core::state();
    std::int16_t count = 0;
    err.step([&] {
        // Flags from an earlier call are cleared before the file is read, so a file that cannot be
        // read leaves no mineral active.
        for (std::int16_t k = 1; k <= s.MinKin_Count; ++k)
            s.MinKin(k).Active = 0;
        const std::vector<std::string> lines = read_lines(read_whole_file(sFile));
        for (std::size_t n = 15; n < lines.size() && count < 20; ++n) {
            if (trim_blanks(lines[n]).empty()) break;
            // Rows are counted whether or not a record matches. Three rows with one unknown name
            // return 3 but mark at most two records, so the result may exceed the number of active
            // minerals.
            ++count;
            const std::string name = trim_blanks(columns(lines[n], 1, 10));
            for (std::int16_t k = 1; k <= s.MinKin_Count; ++k)
                if (s.MinKin(k).Name == name) {
                    s.MinKin(k).Active = 1;
                    break;
                }
        }
    });
    return count;
}

} // namespace qx::chemdb
