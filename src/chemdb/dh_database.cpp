/*
 * Reads the master species and the phase names of a PHREEQC database into two tables shared by the
 * whole program. The species take two passes over the file: SpeciesNumber counts the rows and
 * sizes the table, then Fill_Species_Array, given that result, splits each row into a record.
 * PHREEQC_Minerals works independently of them and fills the name table. Errors inside a step go
 * to the dialog, and the caller sees them in the returned value.
 */
#include "chemdb/dh_database.h"

#include "chemdb/string_parts.h"
#include "core/errors/call_stack.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/ui.h"

#include <string_view>

namespace qx::chemdb {

namespace {

// The lines of a file, without conversion of the text beyond Windows-1252 to UTF-8.
std::vector<std::string> file_lines(const std::string& name) {
    return read_lines(read_whole_file(name));
}

bool blank_only(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

// The keyword must be on the very first line; a comment or an empty line above it makes the file
// invalid.
bool is_database(const std::vector<std::string>& lines) {
    return !lines.empty() && lines[0].find("SOLUTION_MASTER_SPECIES") != std::string::npos;
}

void show_not_valid() {
    ui().message_box(kNoValidDatabase, MsgButtons::OK, MsgIcon::Exclamation, "Data Base File Error");
}

} // namespace

// Bounds of 0 to -1 make an empty table until SpeciesNumber sizes it.
VbArray<Master_Species_Record, 1>& Master_Species() {
    static VbArray<Master_Species_Record, 1> table{{0, -1}};
    return table;
}

VbArray<std::string, 1>& DB_Mineral_Name() {
    static VbArray<std::string, 1> names{{1, 400}};
    return names;
}

// Returns the last index of the table, not the number of species: three rows give 2 and a table of
// 0 to 2. An invalid or unreadable file gives -1.
std::int16_t SpeciesNumber(const std::string& FileName) {
    ErrorScope err{"PHREEQC", "SpeciesNumber", Trap::Dialog,
                   "[PHREEQC] Function SpeciesNumber(FileName As String)"};
    core::CallStackParam("FileName", FileName);
    // Emptied before the file is read, so a failure does not leave the species of an earlier file
    // behind.
    Master_Species().redim({0, -1});
    std::int16_t count = -1;
    err.step([&] {
        const std::vector<std::string> lines = file_lines(FileName);
        int n = 0;
        if (is_database(lines)) {
            for (std::size_t i = 1; i < lines.size(); ++i) {
                if (!lines[i].empty() && lines[i][0] == '#') continue;
                // The first blank line ends the block; comment lines within it are passed over
                // without being counted.
                if (blank_only(lines[i])) break;
                ++n;
            }
        }
        if (n == 0) {
            show_not_valid();
            return;
        }
        if (n > 32767) raise(6);
        count = static_cast<std::int16_t>(n - 1);
        Master_Species().redim({0, count});
    });
    return count;
}

// Needs the table sized by SpeciesNumber for the same file. When a row fails, the result is false
// but the records before it stay filled.
bool Fill_Species_Array(const std::string& FileName, std::int16_t nSpecies) {
    ErrorScope err{"PHREEQC", "Fill_Species_Array", Trap::Dialog,
                   "[PHREEQC] Function Fill_Species_Array(FileName As String, nSpecies As Integer)"};
    core::CallStackParam("nSpecies", nSpecies);
    core::CallStackParam("FileName", FileName);
    bool filled = false;
    err.step([&] {
        // The -1 of a failed count ends here, without a second message.
        if (nSpecies < 0) return;
        const std::vector<std::string> lines = file_lines(FileName);
        auto& table = Master_Species();
        std::size_t i = 0;
        while (i < lines.size() &&
               ((!lines[i].empty() && lines[i][0] == '#') || lines[i].starts_with("SOLUTION")))
            ++i;
        for (std::int16_t k = 0; k <= nSpecies; ++k) {
            if (i >= lines.size())
                raise(62, FileName + " has fewer master species than " + std::to_string(nSpecies + 1) + ".");
            Master_Species_Record& r = table(k); // raises 9 past the table's bound
            Process_Data_Line(lines[i], r.Element, r.Species, r.Alkalinity, r.Formula, r.GFW);
            ++i;
            while (i < lines.size() && !lines[i].empty() && lines[i][0] == '#')
                ++i;
        }
        filled = true;
    });
    return filled;
}

// Splits at runs of blanks and tabs: "Ca Ca+2 0.0 Ca 40.08" gives element, species, alkalinity,
// formula and weight. The outputs are set after the split, so a line with too many fields leaves
// them unchanged.
void Process_Data_Line(const std::string& sLine, std::string& sElement, std::string& sSpecies,
                       double& fAlkalinity, std::string& sFormula, double& fGFW) {
    std::string field[5];
    int n = 1;
    bool separator = false;
    for (char c : sLine) {
        if (c == ' ' || c == '\t') {
            // Only the first blank of a run moves on to the next field. A leading blank therefore
            // leaves the first field empty.
            if (!separator) ++n;
            separator = true;
            continue;
        }
        separator = false;
        // Tested on a character and not on a separator, so blanks after the fifth field do no
        // harm.
        if (n > 5) raise(9, "The master-species line \"" + sLine + "\" has more than five fields.");
        field[n - 1] += c;
    }
    sElement = trim_blanks(field[0]);
    sSpecies = trim_blanks(field[1]);
    fAlkalinity = read_number_ignoring_blanks(field[2]);
    sFormula = trim_blanks(field[3]);
    fGFW = read_number_ignoring_blanks(field[4]);
}

std::int16_t PHREEQC_Minerals(const std::string& sFile) {
    ErrorScope err{"PHREEQC", "PHREEQC_Minerals", Trap::Dialog,
                   "[PHREEQC] Function PHREEQC_Minerals(sFile As String)"};
    core::CallStackParam("sFile", sFile);
    std::int16_t count = 0;
    err.step([&] {
        const std::vector<std::string> lines = file_lines(sFile);
        if (!is_database(lines)) {
            show_not_valid();
            return;
        }
        bool phases = false;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            if (l.empty() || l.starts_with("      ")) continue;
            if (l.starts_with("PHASES")) {
                phases = true;
                continue;
            }
            // Ends the list only once PHASES has been seen; an exchange block ahead of it is
            // passed over.
            if (l.starts_with("EXCHAN")) {
                if (phases) break;
                continue;
            }
            if (l == "END") break;
            // A phase name starts in the first column, so indented lines below it are not taken as
            // names.
            if (!phases || l[0] == '#' || l[0] == ' ' || l[0] == '\t') continue;
            const std::size_t end = l.find_first_of(" \t");
            std::string name = end == std::string::npos ? l : l.substr(0, end);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            // The name table has 400 fixed places. One phase more raises 9, and the 400 names
            // already stored are still counted in the result.
            if (count >= 400) raise(9, sFile + " holds more than 400 phases.");
            ++count;
            // Names are stored from 1. Places above the returned count keep what an earlier call
            // put there, so readers must stop at the count.
            DB_Mineral_Name()(count) = name;
        }
    });
    return count;
}

} // namespace qx::chemdb
