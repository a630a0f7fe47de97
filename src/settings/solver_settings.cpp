/*
 * Computes the grid's relaxation limit as text and looks up a process in the key by its position.
 */
#include "settings/solver_settings.h"

#include "settings/typ_settings.h"

namespace qx::settings {

std::string Relaxation_Limit(int ncol, int nrow, int nlay) {
    const double a = ncol - 1.0, b = nrow - 1.0, c = nlay - 1.0;
    std::string text = number_text((a * a + b * b + c * c) / 3.0);
    const std::size_t point = text.find('.');
    // A text with an exponent stays whole, since the cut would drop the exponent.
    if (point != std::string::npos && text.find('E') == std::string::npos) text = text.substr(0, point + 2);
    return text;
}

bool Process_On(const std::string& key, int p) {
    return !(static_cast<std::size_t>(p) <= key.size() && key[static_cast<std::size_t>(p - 1)] == '-');
}

} // namespace qx::settings
