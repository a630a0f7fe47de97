// The 3-D chart's measures of a grid, which both pictures take: the grid lines' positions along an
// axis, the smallest and largest value, the ten levels between them and the bands' colours from blue
// through green to red. It takes nothing from the other parts.
#include "platform/qt_charts/chart3d_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace qx::charts {

namespace chart3d_detail {

QRgb band_colour(int band) {
    const double t = band / double(kBands - 1);
    return QColor::fromHsvF(static_cast<float>((1.0 - t) * 240.0 / 360.0), 0.85f, 0.95f).rgb();
}

void positions(float origin, const std::vector<double>& spacing, std::int32_t count, std::vector<double>& p) {
    p.resize(static_cast<std::size_t>(std::max(count, 0)));
    double x = origin;
    for (std::size_t n = 0; n < p.size(); ++n) {
        p[n] = x;
        if (n < spacing.size()) x += spacing[n];
    }
}
std::vector<double> positions(float origin, const std::vector<double>& spacing, std::int32_t count) {
    std::vector<double> p;
    positions(origin, spacing, count, p);
    return p;
}

// In lanes the compiler can keep in vector registers.
std::pair<float, float> value_range(const std::vector<float>& values) {
    constexpr std::size_t kLanes = 8;
    float lo[kLanes], hi[kLanes];
    std::fill(std::begin(lo), std::end(lo), values.front());
    std::fill(std::begin(hi), std::end(hi), values.front());
    const float* v = values.data();
    const std::size_t n = values.size();
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (std::size_t l = 0; l < kLanes; ++l) {
            lo[l] = v[i + l] < lo[l] ? v[i + l] : lo[l];
            hi[l] = hi[l] < v[i + l] ? v[i + l] : hi[l];
        }
    for (; i < n; ++i) {
        lo[0] = v[i] < lo[0] ? v[i] : lo[0];
        hi[0] = hi[0] < v[i] ? v[i] : hi[0];
    }
    float a = lo[0], b = hi[0];
    for (std::size_t l = 1; l < kLanes; ++l) {
        a = lo[l] < a ? lo[l] : a;
        b = b < hi[l] ? hi[l] : b;
    }
    return {a, b};
}

} // namespace chart3d_detail

using chart3d_detail::band_colour;
using chart3d_detail::kBands;
using chart3d_detail::value_range;

int Chart3D_Levels::band(double v) const {
    if (bands <= 1 || !(hi > lo) || std::isnan(v)) return 0;
    const int b = static_cast<int>(std::floor((v - lo) / (hi - lo) * bands));
    return std::clamp(b, 0, bands - 1);
}

double Chart3D_Levels::edge(int k) const {
    if (bands <= 1) return k <= 0 ? lo : hi;
    return k >= bands ? hi : lo + (hi - lo) * k / bands;
}

Chart3D_Levels chart3d_levels(const Chart3D_Grid& g) {
    Chart3D_Levels l;
    if (g.values.empty()) return l;
    const auto [lo, hi] = value_range(g.values);
    l.lo = lo;
    l.hi = hi;
    l.bands = hi > lo ? kBands : 1;
    return l;
}

QColor chart3d_band_colour(int band) {
    static const std::array<QColor, kBands> colours = [] {
        std::array<QColor, kBands> c;
        for (int b = 0; b < kBands; ++b)
            c[std::size_t(b)] = QColor(band_colour(b));
        return c;
    }();
    return colours[std::size_t(std::clamp(band, 0, kBands - 1))];
}

} // namespace qx::charts
