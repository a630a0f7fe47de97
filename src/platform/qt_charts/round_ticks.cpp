/*
 * Rounds the span divided by the target to a 1-2-5 step and lists that step's multiples within the
 * span.
 */
#include "platform/qt_charts/round_ticks.h"

#include <algorithm>
#include <cmath>

namespace qx::charts {

Round_Ticks round_ticks(double lo, double hi, int target) {
    Round_Ticks t;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return t;
    if (!(hi > lo)) {
        t.values.push_back(lo);
        return t;
    }
    const double raw = (hi - lo) / std::max(target, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / magnitude;
    // From 0 to 97 with target 5, raw is 19.4 and f 1.94, so the step is 20 and the ticks run from
    // 0 to 80.
    t.step = (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * magnitude;
    // A small tolerance keeps an end that is a multiple but for rounding.
    const double slack = t.step * 1e-9;
    // Multiplying by k keeps rounding errors from adding up.
    for (double k = std::ceil(lo / t.step - 1e-9); k * t.step <= hi + slack && t.values.size() < 50; ++k)
        t.values.push_back(std::fabs(k * t.step) < slack ? 0.0 : k * t.step);
    return t;
}

} // namespace qx::charts
