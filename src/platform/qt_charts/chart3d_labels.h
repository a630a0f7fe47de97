#pragma once
// The 3-D chart's texts that both pictures and the widget draw (chart3d_labels.cpp): the fonts, an
// axis's round numbers and where they stand, the header and the legend.

#include "platform/qt_charts/chart3d_raster.h"

#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cmath>
#include <vector>

namespace qx::charts::chart3d_detail {

// The font of the scales, titles and legend.
QFont label_font();

// A number of a scale or the legend.
QString number_label(double v);

// Round scale values from a to b, about `target` of them.
std::vector<double> nice_ticks(double a, double b, int target);

// One axis's numbers as they would stand on screen.
struct Scale {
    int axis = 0;
    QPointF a, b; // the axis's ends
    QPointF out;  // unit vector from the axis towards its numbers
    std::vector<QString> texts;
    std::vector<QPointF> centres;
    std::vector<QRectF> drawn; // the boxes of the numbers drawn

    QPointF along() const {
        const QPointF d = b - a;
        const double length = std::hypot(d.x(), d.y());
        return length > 0 ? d / length : QPointF(1, 0);
    }
};

// The convex outline around `n` points (at most 16), in order round it.
QPolygonF convex_outline(const QPointF* points, int n);

// True when the segment from a to b (at least a pixel long) lies on the outline of `n` points: each
// of them on one side of its line, or on it within half a pixel. `out` is then the unit vector across
// the line away from them.
bool outline_edge(QPointF a, QPointF b, const QPointF* points, int n, QPointF& out);

// How far the texts' boxes reach from `from` in the direction `out` (a unit vector); `least` when
// that is farther.
double reach_of(const std::vector<QRectF>& boxes, QPointF from, QPointF out, double least);

// Draws the numbers of the scales. An axis shorter on screen than two of its numbers shows none.
// Of the others, first each one's first and last number are drawn (moved off whatever they would
// meet, as little as needed and only away from the axis, never along it), then each other number that
// meets nothing (Canvas::meets).
void draw_numbers(Canvas& c, std::vector<Scale>& scales, const QFont& font, const QRect& bounds);

// The header across the top of `area`; returns its height.
int draw_header(Canvas& c, const Chart3D_Record& r, const QRect& area);

// Width the legend needs.
int legend_width(const Chart3D_Levels& lv);

// The bands from the lowest (at the bottom) to the highest, the values at their edges; the caption
// above them.
void draw_legend(Canvas& c, const Chart3D_Levels& lv, const QRect& box, const QString& caption,
                 const QRect& bounds);

} // namespace qx::charts::chart3d_detail
