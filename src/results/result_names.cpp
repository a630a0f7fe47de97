/*
 * Collects the component and mineral names of a result from the model's chemistry files.
 * Read_Result_Names takes the chemistry code once and lets it choose between the Debye-Hückel
 * database route and a plain scan of a fluid file, then runs one shared scan for the mineral
 * files. Both scans look for a marker line and collect below it until the requested count or the
 * last line, so a missing marker gives an empty list.
 */
#include "results/result_names.h"

#include "chemdb/database_copies.h"
#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "core/formats/dhm_file.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/text_units.h"

namespace qx::results {

namespace {

std::string trimmed(std::string_view s) {
    return std::string(strip_blanks(s));
}

// Raises the missing-file error naming a companion file that is not there.
void require_file(const std::string& path) {
    if (!find_nocase(path)) raise(missing_file_error(path), std::string(error_text(53)) + ": " + path);
}

std::vector<std::string> file_lines(const std::string& path) {
    require_file(path);
    return read_lines(read_whole_file(path));
}

std::vector<std::string> debye_hueckel_components(const std::string& stem, int count) {
    chemdb::MirtalDH_File_available();
    const std::string database = core::state().Model_Directory + "mirtaldh.dat";
    // The species count comes first because the array fill and the .dhf read both take it; the
    // common elements are fetched only after Check_Order_Elements has run.
    std::int16_t species = chemdb::SpeciesNumber(database);
    chemdb::Fill_Species_Array(database, species);
    chemdb::Read_dhf(stem + ".dhf", species);
    const std::int16_t order = chemdb::Check_Order_Elements();
    core::state().Species_Count = order;
    std::vector<std::string> names;
    const auto& common = chemdb::Common_Element();
    // Component e takes element e - 1, so a count of 5 asks for elements 1 to 4.
    for (int e = 2; e <= count && e - 1 <= common.ubound() && e <= order; ++e)
        names.push_back(trimmed(common(e - 1)));
    return names;
}

std::vector<std::string> fluid_file_components(const std::string& path, int count) {
    const std::vector<std::string> lines = file_lines(path);
    std::vector<std::string> names;
    std::size_t n = 0;
    while (n < lines.size() && strip_blanks(lines[n]) != "ELEMENTS")
        ++n;
    // The first ++n steps over the marker; without a marker n lands beyond the end and nothing is
    // added. A count of 4 takes at most 3 lines, and a blank line still adds an empty name.
    for (++n; n < lines.size() && static_cast<int>(names.size()) < count - 1; ++n)
        names.push_back(trimmed(utf8_left(lines[n], 5)));
    return names;
}

std::vector<std::string> minerals(const std::vector<std::string>& lines, int count, bool every_row) {
    // With Max_Zones at 15 this is (15 + 1) x 10 + 1 = 161.
    const int column = (core::state().Max_Zones + 1) * 10 + 1;
    std::vector<std::string> names;
    std::size_t n = 0;
    while (n < lines.size() && strip_blanks(lines[n]) != "LOOK MIN")
        ++n;
    for (++n; n < lines.size() && static_cast<int>(names.size()) < count; ++n) {
        const std::string& row = lines[n];
        // Columns are cut from the raw row, where one byte is one character, and only then turned
        // into UTF-8; converting first would shift them. Rows passed over do not use up the count.
        if (every_row || read_number(cp1252_field(row, static_cast<std::size_t>(column), 10)) == -1)
            names.push_back(trimmed(cp1252_to_utf8(row.substr(0, std::min<std::size_t>(row.size(), 8)))));
    }
    return names;
}

} // namespace

Result_Names Read_Result_Names(const std::string& stem, int component_count, int mineral_count) {
    const int code = core::Data_Status(10, 13);
    Result_Names r;
    if (component_count >= 2) {
        if (code == 1 || code == 3)
            r.Components = debye_hueckel_components(stem, component_count);
        else
            r.Components = fluid_file_components(stem + (code == 5 ? ".nkf" : ".flu"), component_count);
    }
    if (mineral_count >= 1) {
        if (code == 1 || code == 3 || code == 5) {
            const std::string path = stem + (code == 5 ? ".nkm" : ".dhm");
            require_file(path);
            r.Minerals = minerals(core::Read_Dhm_File(path).lines, mineral_count, code == 5);
        } else {
            const std::string path = stem + ".mco";
            require_file(path);
            const core::Mco_File f = core::Read_Mco_File(path);
            // Only the first lines_read entries are searched, so nothing behind them can become a
            // mineral.
            r.Minerals = minerals(std::vector<std::string>(f.lines.begin(), f.lines.begin() + f.lines_read),
                                  mineral_count, false);
        }
    }
    return r;
}

} // namespace qx::results
