#pragma once
// Round scale values for a chart axis.

#include <vector>

namespace qx::charts {

struct Round_Ticks {
    double step = 0;            // 1, 2 or 5 times a power of ten (0 when there is no scale)
    std::vector<double> values; // the whole multiples of step from lo to hi, ascending
};

// The ticks of an axis from lo to hi, about `target` of them (3 to 8 for a target of 5). Equal or
// reversed ends give the one value lo; an end that is not finite gives none.
Round_Ticks round_ticks(double lo, double hi, int target);

} // namespace qx::charts
