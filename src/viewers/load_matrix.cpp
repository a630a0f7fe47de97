/*
 * Loads one monitoring point's time series into a matrix and answers which column and which unit
 * belong to a parameter name. LoadMatrix sizes the matrix from the viewed file's substance and
 * mineral counts and converts velocities and pH while it fills the cells. Select2DParamNumb and
 * GetDimension rely on the same layout: 12 fixed columns, then substances, then minerals, in the
 * order of sSpeciesNames. The viewed file, its counts and the reload flag are shared state that
 * must be set before loading.
 */
#include "viewers/load_matrix.h"

#include "core/modelfile/status_table.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "platform/text_units.h"
#include "platform/ui.h"
#include "viewers/show2d.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace qx::viewers {

namespace {

constexpr const char* kModule = "View2D";

// The leading number of a text, in single precision.
float leading_value(std::string_view text) {
    return static_cast<float>(read_number(text));
}

} // namespace

std::string Monitoring_File_Path(const std::string& viewed_file, const std::string& suffix) {
    // The dot stays, so "model.nlo" with "001" gives "model.001". A path shorter than three
    // characters gives the suffix alone.
    return viewed_file.substr(0, viewed_file.size() >= 3 ? viewed_file.size() - 3 : 0) + suffix;
}

void LoadMatrix(Monitoring_Matrix& m, const std::string& suffix) {
    ErrorScope err{kModule, "LoadMatrix", Trap::Dialog, "[View2D] Private Sub LoadMatrix()"};
    if (!Reload_File) return;
    err.step([&] {
        ui().set_busy(true);
        Viewed_Monitoring_File = Monitoring_File_Path(Viewed_File, suffix);
        // The monitoring files of a picked result file are read where they lead, as it is.
        if (Viewed_File_Picked) user_picked_to_read(Viewed_Monitoring_File);
        const std::string bytes = read_whole_file(Viewed_Monitoring_File);
        const std::vector<std::string> lines = read_lines(bytes);
        std::size_t used = lines.size();
        while (used > 0 && strip_blanks(lines[used - 1]).empty())
            --used;
        std::size_t header = used > 0 ? 1 : 0;
        while (header < used && read_number(lines[header]) == 0)
            ++header;
        // Gives -1 for a file with no text and 0 for one with a header only.
        const std::int64_t rows = used == 0 ? -1 : static_cast<std::int64_t>(used - header);
        if (rows < 1) {
            // Only the row count changes on this path. The column count and the matrix keep their
            // earlier contents, so a caller has to look at nRowCount before using them.
            m.nRowCount = static_cast<std::int32_t>(rows);
            ui().message_box(" Error in file structure - " + Viewed_Monitoring_File, MsgButtons::OK);
            return;
        }
        // Counts of the result file: a sum beyond 16 bits raises 6 before anything is sized.
        m.nColCount = to_int16(Viewed_Substance_Count + 12 + Viewed_Mineral_Count);
        m.nRowCount = static_cast<std::int32_t>(rows);
        m.fMatrix = VbArray<float, 2>{{1, m.nColCount}, {1, m.nRowCount}};
        const bool ph = core::Data_Status(10, 8) > 0;
        ui().progress(0, m.nRowCount);
        // Reports about every hundredth part: every 2nd row of 250. The lower limit of 1 keeps the
        // remainder below from dividing by zero for fewer than 100 rows.
        const int report = std::max(1, m.nRowCount / 100);
        for (std::int32_t r = 1; r <= m.nRowCount; ++r) {
            if (r % report == 0) ui().progress(r, m.nRowCount);
            const std::string_view line = lines[header + static_cast<std::size_t>(r) - 1];
            std::size_t pos = 0;
            for (int c = 1; c <= m.nColCount; ++c) {
                float v = 0;
                if (c < m.nColCount) {
                    // Skips a run of blanks, then takes the text through the next blank. At the
                    // end of a short line the field is empty and reads as 0, and pos never passes
                    // the line's length.
                    while (pos < line.size() && line[pos] == ' ')
                        ++pos;
                    const std::size_t space = line.find(' ', pos);
                    const std::size_t end = space == std::string_view::npos ? line.size() : space + 1;
                    v = leading_value(line.substr(pos, end - pos));
                    pos = end;
                } else {
                    // The last column gets the whole rest of the line, of which the leading number
                    // counts.
                    v = leading_value(line.substr(std::min(pos, line.size())));
                }
                // Brings the velocities to the m/day that GetDimension shows: 730 in the file
                // becomes 2.
                if (c >= 4 && c <= 6) v = v / 365.0f;
                // Column 13 is the first substance. A value of 0.0001 becomes -log10(1E-07) = 7;
                // the logarithm has no finite result at 0 or below, hence the test.
                if (c == 13 && ph)
                    v = v > 0 ? static_cast<float>(-std::log10(v / 1000.0))
                              : std::numeric_limits<float>::quiet_NaN();
                m.fMatrix(c, r) = v;
            }
        }
        ui().progress(-1, 0);
    });
}

std::int16_t Select2DParamNumb(const Monitoring_Matrix& m, const std::string& sParamName) {
    static const std::pair<const char*, const char*> fixed[] = {
        {"PHI", "Head"},          {"VX", "Velocity (X)"},  {"VY", "Velocity (Y)"},
        {"VZ", "Velocity (Z)"},   {"POR", "Porosity"},     {"HYCN", "Hydraulic Conductivity"},
        {"PERM", "Permeability"}, {"TEMP", "Temperature"}, {"WLF", "Heat Conductivity"},
        {"REDOX", "pe"}};
    // The position in the table gives the column, from "PHI" at 3 to "REDOX" at 12, so entries
    // must not be reordered. A fixed name wins over a substance or mineral of the same name.
    for (int c = 0; c < 10; ++c)
        if (sParamName == fixed[c].first || sParamName == fixed[c].second)
            return static_cast<std::int16_t>(c + 3);
    std::int16_t found = 0;
    // Limits the search to names that have a column in the matrix. The lower limit of 0 keeps a
    // negative sum from turning into a huge unsigned count.
    const std::size_t n = std::min<std::size_t>(
        m.sSpeciesNames.size(),
        static_cast<std::size_t>(std::max(0, Viewed_Substance_Count + Viewed_Mineral_Count)));
    for (std::size_t k = 1; k <= n; ++k)
        if (m.sSpeciesNames[k - 1] == sParamName) found = static_cast<std::int16_t>(12 + k);
    return found;
}

std::string GetDimension(const Monitoring_Matrix& m, const std::string& sSearch) {
    static const std::pair<const char*, const char*> fixed[] = {{"Pressure", " [MPa]"},
                                                                {"Porosity", " [/]"},
                                                                {"Density", " [kg/m³]"},
                                                                {"Permeability", " [m²]"},
                                                                {"Head", " [m]"},
                                                                {"Velocity (X)", " [m/day]"},
                                                                {"Velocity (Y)", " [m/day]"},
                                                                {"Velocity (Z)", " [m/day]"},
                                                                {"Temperature", " [°C]"}};
    for (const auto& [name, unit] : fixed)
        if (sSearch == name) return unit;
    std::string unit;
    // Names up to the substance count get the substance unit, later ones the mineral unit. If a
    // name occurs in both groups, the mineral's unit stays, in line with the last match winning in
    // Select2DParamNumb.
    for (std::size_t k = 1; k <= m.sSpeciesNames.size(); ++k) {
        if (m.sSpeciesNames[k - 1] != sSearch) continue;
        if (static_cast<int>(k) <= Viewed_Substance_Count)
            unit = sSearch == "PH" ? " " : " [mmol/L]";
        else
            unit = " [mol/m³]";
    }
    return unit;
}

} // namespace qx::viewers
