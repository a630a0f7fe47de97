/*
 * Merges two files of the current model into one input text. The mineral rows are first turned
 * into tab-separated phase lines held in memory; the fluid file is then copied line by line, with
 * those lines inserted at its END lines. Both sources are read before the output is opened, so a
 * failed read does not touch an existing output file.
 */
#include "chemdb/phreeqc_input.h"

#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"

#include <filesystem>
#include <vector>

namespace qx::chemdb {

namespace {

bool empty_after_trim(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

} // namespace

bool WritePHREEQCInput() {
    ErrorScope err{"PHREEQC", "WritePHREEQCInput", Trap::Dialog, "[PHREEQC] Function WritePHREEQCInput()"};
    auto& s = core::state();
    bool written = false;
    err.step([&] {
        std::vector<std::string> phase_lines;
        const std::string dhm = core::Companion_File(".dhm");
        if (find_nocase(dhm)) {
            const std::vector<std::string> rows = read_lines(read_whole_file(dhm));
            // Columns are 10 wide and counted from 1: with Max_Zones 3 the field starts at column
            // 51, which is offset 50 in the row.
            const std::size_t si_col = (static_cast<std::size_t>(s.Max_Zones) + 2) * 10 + 1;
            // Rows start at the 16th line (index 15) and stop at the first empty or all-blank
            // line.
            for (std::size_t n = 15; n < rows.size() && !empty_after_trim(rows[n]); ++n) {
                if (phase_lines.size() == 20) raise(9, "The mineral file " + dhm + " has more than 20 rows.");
                const std::string& row = rows[n];
                std::string name = row.substr(0, std::min<std::size_t>(10, row.size()));
                const auto a = name.find_first_not_of(' ');
                name = a == std::string::npos ? std::string() : name.substr(a);
                name = name.substr(0, name.find(' '));
                const double si =
                    row.size() >= si_col ? read_number_ignoring_blanks(row.substr(si_col - 1, 10)) : 0.0;
                phase_lines.push_back("\t" + name + "\t" + default_text(si) + "\t10.0");
            }
        }
        const std::vector<std::string> lines = read_lines(read_whole_file(core::Companion_File(".dhf")));
        TextOut out(std::filesystem::path(s.Model_Directory) / "dhinput.in", TextOut::Mode::Output);
        for (const std::string& line : lines) {
            // The test is on the first three characters, so END after a blank is copied as an
            // ordinary line. Without mineral rows the block is its heading alone.
            if (line.starts_with("END")) {
                out.print_line("EQUILIBRIUM_PHASES");
                for (const std::string& p : phase_lines)
                    out.print_line(p);
            }
            out.print_line(line);
        }
        out.close();
        // Set after close, so an error at an earlier step leaves the result false.
        written = true;
    });
    return written;
}

} // namespace qx::chemdb
