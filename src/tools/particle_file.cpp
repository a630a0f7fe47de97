/*
 * Turns the class lines of a particle-size file into cells and back, and checks the cells before
 * they are saved. Read_Classes gives one line per zone, Get_Number_of_Classes derives a class
 * count from such a line, and Read_Data_of_Zone splits it into that many classes. Store_Data needs
 * the lines of the other zones as well, because it rebuilds the whole file and replaces only the
 * current zone's line.
 */
#include "tools/particle_file.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "platform/typed_numbers.h"

#include <algorithm>
#include <cmath>

namespace qx::tools {

std::vector<std::string> Read_Classes(const std::string& path, int zones) {
    std::vector<std::string> lines(static_cast<std::size_t>(zones));
    if (const auto bytes = read_file_if_there(path)) {
        const auto read = read_lines(*bytes);
        for (std::size_t i = 0; i < lines.size() && i < read.size(); ++i)
            lines[i] = read[i];
    }
    return lines;
}

int Get_Number_of_Classes(const std::string& line) {
    const auto commas = std::count(line.begin(), line.end(), ',');
    // A stored class has three commas, one after each value, so 6 commas give 2 classes. An uneven
    // line is rounded: 4 commas give 1 class, 5 give 2.
    return static_cast<int>(round_half_even(static_cast<double>(commas) / 3));
}

std::vector<Particle_Class> Read_Data_of_Zone(const std::string& line, int n) {
    std::vector<Particle_Class> classes(static_cast<std::size_t>(std::max(n, 0)));
    std::size_t pos = 0;
    for (Particle_Class& c : classes)
        for (Cell& cell : c) {
            const std::size_t comma = line.find(',', pos);
            // A value counts only when a comma follows it, so text after the last comma is
            // dropped.
            if (comma == std::string::npos) return classes; // the rest stays empty
            cell = read_number_ignoring_blanks(std::string_view(line).substr(pos, comma - pos));
            pos = comma + 1;
        }
    return classes;
}

void Store_Data(const std::string& path, std::vector<std::string> Zone_Lines, int CurrentZone,
                const std::vector<Particle_Class>& classes) {
    std::string made;
    for (const Particle_Class& c : classes)
        for (const Cell& cell : c)
            made += cell_text(cell) + ", ";
    // at() throws for a zone number outside the list, before the file is touched.
    Zone_Lines.at(static_cast<std::size_t>(CurrentZone - 1)) = made;
    std::string bytes;
    const int zones = static_cast<int>(Zone_Lines.size());
    for (int z = 1; z <= zones; ++z) {
        bytes += utf8_to_cp1252(Zone_Lines[static_cast<std::size_t>(z - 1)]);
        if (z < zones || CurrentZone != zones) bytes += "\r\n";
    }
    atomic_write(resolve_nocase(path), bytes);
}

std::string Check_Classes(const std::vector<Particle_Class>& classes) {
    static const char* const titles[] = {"Lower particle radius of class [nm]",
                                         "Upper particle radius of class [nm]",
                                         "Share of class of the population [-]"};
    for (std::size_t r = 0; r < classes.size(); ++r)
        for (std::size_t c = 0; c < 3; ++c)
            if (const std::string* text = std::get_if<std::string>(&classes[r][c]))
                if (const auto refusal =
                        number_refusal(std::string(titles[c]) + " in class " + std::to_string(r + 1), *text,
                                       Number_Type::Double))
                    return *refusal;
    double sum = 0;
    for (const Particle_Class& c : classes)
        sum += cell_value(c[2]);
    // The negated comparison also refuses a sum that is NaN. Shares of 0.333 three times sum to
    // 0.999 and are refused.
    if (!(std::fabs(sum - 1) <= 1E-9)) return "Sum of shares of the class populations must be '1'.";
    for (const Particle_Class& c : classes)
        if (!(cell_value(c[0]) > 0) || !(cell_value(c[1]) > 0)) return "Radii must be greater than zero.";
    return {};
}

} // namespace qx::tools
