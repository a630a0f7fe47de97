/*
 * Holds the defaults of the coupling values and splits the coefficients out of a "#"-separated
 * settings line, starting from the defaults and replacing those the line supplies.
 */
#include "settings/coupling_coefficients.h"

#include "settings/typ_settings.h"

namespace qx::settings {

const std::array<const char*, 6> Water_Keys = {"", "Density", "Conduct", "Compress", "Capacity", "Viscosity"};
const std::array<const char*, 6> Water_Defaults = {"", "998.0", "0.61", "4.5E-10", "4179.0", "8.9E-04"};

const std::array<const char*, 4> Coefficient_Defaults = {"800.0", "1.8", "-0.0025", "2400"};

std::array<std::string, 4> Coupling_Coefficients(const std::string& line2) {
    std::array<std::string, 4> v;
    for (int k = 0; k < 4; ++k)
        v[static_cast<std::size_t>(k)] = Coefficient_Defaults[static_cast<std::size_t>(k)];
    const std::size_t first = line2.find('#');
    if (first == std::string::npos || first + 1 == line2.size()) return v;
    // In "COUP # 800.0 # 1.8" the first "#" is at 5, so the value starts at 7; the next is at 13,
    // which leaves five characters, "800.0".
    std::size_t start = first + 2;
    for (int k = 0; k < 4; ++k) {
        const std::string rest = start < line2.size() ? line2.substr(start) : std::string();
        if (k == 3) {
            v[3] = trimmed(rest);
            break;
        }
        const std::size_t next = start < line2.size() ? line2.find('#', start) : std::string::npos;
        if (next == std::string::npos) {
            // The last separator: this value runs to the end, the later ones keep their defaults.
            v[static_cast<std::size_t>(k)] = trimmed(rest);
            break;
        }
        // With the next "#" right at the start, the length would wrap round to the largest size
        // and take the whole rest of the line.
        v[static_cast<std::size_t>(k)] = next > start ? trimmed(line2.substr(start, next - 1 - start)) : "";
        start = next + 2;
    }
    return v;
}

} // namespace qx::settings
