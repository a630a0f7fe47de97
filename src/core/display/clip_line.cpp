#include "core/display/clip_line.h"

#include <cmath>
#include <limits>

namespace qx::core {

namespace {

bool within(float v, float lo, float hi) {
    return lo <= v && v <= hi;
}

// A candidate coordinate stored in single precision; one whose computation overflows keeps 0.
float stored(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(v);
}

// Clamps v into [lo, hi], first against hi, then against lo.
void clamp(float& v, float lo, float hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
}

// True when v lies between a and b, allowing a deviation of 0.1 in the sum of its distances.
bool between(float v, float a, float b) {
    const double span = std::fabs(static_cast<double>(a) - b);
    const double path = std::fabs(static_cast<double>(v) - b) + std::fabs(static_cast<double>(v) - a);
    const double deviation = std::fabs(span - path);
    if (!(deviation <= std::numeric_limits<float>::max())) return false; // overflowed: no candidate
    return static_cast<float>(deviation) <= 0.1;
}

// Step for a segment whose ends share (nearly) the same `u`: `u1` decides whether it is visible,
// `v1`/`v2` are cut to [vmin, vmax].
bool clip_parallel(float u1, float& v1, float& v2, float umin, float umax, float vmin, float vmax) {
    if (!within(u1, umin, umax)) return false;
    if ((v1 < vmin && v2 > vmax) || (v1 > vmax && v2 < vmin)) {
        v1 = vmin;
        v2 = vmax;
        return true;
    }
    if (within(v1, vmin, vmax) && !within(v2, vmin, vmax)) {
        clamp(v2, vmin, vmax);
        return true;
    }
    if (within(v2, vmin, vmax) && !within(v1, vmin, vmax)) {
        clamp(v1, vmin, vmax);
        return true;
    }
    return false;
}

} // namespace

void Clip_Line(std::int16_t& Visible, float& x1, float& y1, float& x2, float& y2, float xmin, float ymin,
               float xmax, float ymax) {
    Visible = -1;
    const bool in_x1 = within(x1, xmin, xmax), in_y1 = within(y1, ymin, ymax);
    const bool in_x2 = within(x2, xmin, xmax), in_y2 = within(y2, ymin, ymax);
    if (in_x1 && in_y1 && in_x2 && in_y2) return;

    if (std::fabs(x1 - x2) < 0.01f) {
        if (!clip_parallel(x1, y1, y2, xmin, xmax, ymin, ymax)) Visible = 0;
        return;
    }
    if (std::fabs(y1 - y2) < 0.01f) {
        if (!clip_parallel(y1, x1, x2, ymin, ymax, xmin, xmax)) Visible = 0;
        return;
    }

    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    const double m = dy / dx, k = dx / dy;
    const float cx[4] = {xmin, xmax, stored(x1 + k * (static_cast<double>(ymin) - y1)),
                         stored(x1 + k * (static_cast<double>(ymax) - y1))};
    const float cy[4] = {stored(y1 + m * (static_cast<double>(xmin) - x1)),
                         stored(y1 + m * (static_cast<double>(xmax) - x1)), ymin, ymax};

    int first = -1;
    for (int c = 0; c < 4; ++c) {
        const bool valid = between(cx[c], x1, x2) && between(cy[c], y1, y2) && within(cx[c], xmin, xmax) &&
                           within(cy[c], ymin, ymax);
        if (!valid) continue;
        if (first < 0) {
            first = c;
            continue;
        }
        x1 = cx[first];
        y1 = cy[first];
        x2 = cx[c];
        y2 = cy[c];
        return;
    }
    if (first >= 0 && in_x1 && in_y1) {
        x2 = cx[first];
        y2 = cy[first];
        return;
    }
    if (first >= 0 && in_x2 && in_y2) {
        x1 = cx[first];
        y1 = cy[first];
        return;
    }
    Visible = 0;
}

} // namespace qx::core
