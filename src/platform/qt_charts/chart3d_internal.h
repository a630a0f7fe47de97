#pragma once
// What the parts of the 3-D chart share (the widget in chart3d.cpp, the pictures and their labels in
// the chart3d_*.cpp files): the bands' count and colours, the grid's line positions and value range
// (from chart3d_levels.cpp), the colours of the chart's lines, and the drawing of the two pictures
// that the widget calls (the 2-D projection from chart3d_projection.cpp, the surface from
// chart3d_surface.cpp).

#include "platform/qt_charts/chart3d.h"

#include <QColor>
#include <QRect>
#include <QRgb>

#include <cstdint>
#include <utility>
#include <vector>

namespace qx::charts::chart3d_detail {

class Canvas;

using Role = Chart3D_Role;

// The bands of a grid of unequal values.
constexpr int kBands = 10;

// The colour of band `band` of ten, from blue through green to red.
QRgb band_colour(int band);

// The grid-line coordinates of one axis.
void positions(float origin, const std::vector<double>& spacing, std::int32_t count, std::vector<double>& p);
std::vector<double> positions(float origin, const std::vector<double>& spacing, std::int32_t count);

// Smallest and largest of values (at least one), as std::minmax_element gives them for finite values.
std::pair<float, float> value_range(const std::vector<float>& values);

// The colour of the axes and texts, and that of the grid lines.
inline const QColor kLineColour(0, 0, 0);
inline const QColor kGridColour(175, 175, 175);

// The grid's extent along one axis.
struct Extent {
    double lo, hi;
    double span() const { return hi > lo ? hi - lo : 1.0; }
};

// The 2-D projection in `area`: the cells' picture (Chart3D::draw_projection) with its frame, grid
// lines, scales and axis titles, each text kept inside `bounds`. `e1` and `e2` are the grid's extents;
// the value axis's title goes above the picture when `show_value_title` (no legend carries it).
void draw_projection_chart(Canvas& c, const Chart3D_Record& r, const QRect& area, const QRect& bounds,
                           const Extent& e1, const Extent& e2, bool show_value_title);

// The surface of a record's grid in `plot`, with its back planes, floor, axes, scales and titles, each
// text kept inside `bounds`; `lv` are the grid's levels, `xs` and `ys` its grid-line positions.
void draw_surface(Canvas& c, const Chart3D_Record& r, const Chart3D_Levels& lv, const QRect& plot,
                  const QRect& bounds, const std::vector<double>& xs, const std::vector<double>& ys);

} // namespace qx::charts::chart3d_detail
