#pragma once
// The 3-D chart's canvas: where both pictures draw, the painter and, when one is kept, the list of
// the primitives drawn. Its own raster layer takes the surface's cells: a convex polygon filled by
// scanlines, lines one pixel wide, the layer put over the picture in one piece. The fills and lines
// of that fast path are here, inline; the rest of the raster is in chart3d_raster.cpp, the texts and
// their placing in chart3d_labels.cpp.

#include "platform/qt_charts/chart3d_internal.h"

#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace qx::charts::chart3d_detail {

// Where the chart draws: the painter, and the list of primitives when one is kept.
class Canvas {
public:
    Canvas(QPainter& p, std::vector<Chart3D_Shape>* shapes) : p_(p), shapes_(shapes) {
        p_.setPen(pen_);
        p_.setBrush(Qt::NoBrush);
    }

    bool recording() const { return shapes_ != nullptr; }

    void polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell = -1, int band = -1,
                 double depth = 0);

    // A polygon filled and outlined in one go (a cell with its mesh all round).
    void outlined(Role role, const QPointF* pts, int n, const QColor& fill, const QColor& outline, int cell,
                  int band, double depth);

    bool layered() const { return layer_open_; }

    // line() of a mesh line between whole-pixel points while the layer is open (nothing recorded).
    void layer_segment(QPoint a, QPoint b, QRgb colour) {
        const int x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
        const int y0 = std::min(a.y(), b.y()), y1 = std::max(a.y(), b.y());
        if (!in_layer(x0, y0, x1, y1)) {
            layer_line(a, b, colour, false);
            return;
        }
        layer_line_inside(a, b, 0xff000000u | colour);
        touch_area(x0, y0, x1, y1);
    }

    // outlined() of a cell of four whole-pixel corners while the layer is open (nothing recorded).
    void layer_cell(const QPoint (&c)[4], QRgb fill, QRgb outline) {
        const int x0 = std::min(std::min(c[0].x(), c[1].x()), std::min(c[2].x(), c[3].x()));
        const int x1 = std::max(std::max(c[0].x(), c[1].x()), std::max(c[2].x(), c[3].x()));
        const int y0 = std::min(std::min(c[0].y(), c[1].y()), std::min(c[2].y(), c[3].y()));
        const int y1 = std::max(std::max(c[0].y(), c[1].y()), std::max(c[2].y(), c[3].y()));
        if (!in_layer(x0, y0, x1, y1)) {
            layer_fill(c, 4, fill);
            for (int k = 0; k < 4; ++k)
                layer_line(c[k], c[(k + 1) % 4], outline, false);
            return;
        }
        layer_fill<true>(c, 4, fill);
        const QRgb value = 0xff000000u | outline;
        for (int k = 0; k < 4; ++k)
            layer_line_inside(c[k], c[(k + 1) % 4], value);
        touch_area(x0, y0, x1, y1);
    }

    // The surface's tens of thousands of cells are drawn by our own fill into a layer of whole
    // pixels, put over the picture in one piece when it closes (the painter's order kept: what is
    // drawn before lies under it, what is drawn after over it). Only where the painter draws whole
    // pixels of a screen or an image one to one; a printed page keeps the painter's own drawing.
    void open_layer(const QRect& area);

    void close_layer();

    // Records a polygon drawn (when recording).
    void record_polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell, int band,
                        double depth);

    // Records a line drawn as part of an outline.
    void record_line(Role role, QPointF a, QPointF b, const QColor& colour, int cell, double depth,
                     bool dashed = false, int axis = -1);

    void line(Role role, QPointF a, QPointF b, const QColor& colour, bool dashed = false, int cell = -1,
              double depth = 0, int axis = -1);

    // The cells' picture of the 2-D projection drawn at `at`; `shown` is the part recorded.
    void image(QPointF at, const QImage& img, const QRectF& shown);

    // The texts, drawn and placed in chart3d_labels.cpp.

    // Text centred on `centre`, kept inside `bounds`; `vertical` reads upwards. `axis` is the axis
    // whose number or title it is. Returns the text's box.
    QRectF text(Role role, QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                bool vertical = false, int axis = -1);

    // Where text() puts a text: its box, its size before turning, and whether it wraps.
    struct Text_Place {
        QRectF box;
        QSize size;
        bool wrap = false;
    };
    static Text_Place place_text(QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                                 bool vertical);

    // A box of `size` centred on `centre`, moved inside `bounds`.
    static QRectF box_at(QPointF centre, QSizeF size, const QRect& bounds);

    // A convex area that no text may meet (the surface's block on screen, the projection's cells).
    // The axes' lines (role Axis) are kept clear of texts as they are drawn.
    void keep_clear(const QPolygonF& convex) { areas_.push_back(convex); }

    // True when `box` comes nearer than `kTextGap` pixels to a text drawn before, or nearer than
    // `kLineGap` to an axis's line or an area kept clear.
    bool meets(const QRectF& box) const;

    // `centre` moved the least distance along one of `ways` (unit vectors, tried in turn at each
    // distance) so that the text there meets nothing (meets()); `found` tells whether a place within
    // `reach` pixels was free, and `centre` itself is returned when none was.
    QPointF free_place(QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                       bool vertical, std::initializer_list<QPointF> ways, double reach,
                       bool* found = nullptr) const;

private:
    // Whole pixels take the quicker path; neighbours share their rounded corners.
    static int round_corners(const QPointF* pts, int n, QPoint* corners);

    void draw_convex(const QPointF* pts, int n);

    // The part of a line inside a rectangle (a null line when none is).
    static QLineF cut_to(const QLineF& l, const QRectF& r);

    // The smallest whole number not below v (v well inside the range of int).
    static int ceil_int(double v) {
        const int t = static_cast<int>(v);
        return t < v ? t + 1 : t;
    }

    static QImage& layer_image();

    // The pixels of the layer's rows y0 to y1 (inclusive) from x0 to x1 are drawn on: the part
    // put over the picture grows to hold them.
    void touch(int x0, int y0, int x1, int y1) {
        left_ = std::min(left_, x0);
        top_ = std::min(top_, y0);
        right_ = std::max(right_, x1);
        bottom_ = std::max(bottom_, y1);
    }
    // touch() of the pixels from (x0, y0) to (x1, y1) given in the picture's coordinates.
    void touch_area(int x0, int y0, int x1, int y1) {
        touch(x0 - layer_area_.left(), y0 - layer_area_.top(), x1 - layer_area_.left(),
              y1 - layer_area_.top());
    }
    QRgb* row(int y) const { return bits_ + std::size_t(y) * stride_; }

    // True when the pixels from (x0, y0) to (x1, y1) lie in the layer's area.
    bool in_layer(int x0, int y0, int x1, int y1) const {
        return x0 >= layer_area_.left() && x1 <= layer_area_.right() && y0 >= layer_area_.top() &&
               y1 <= layer_area_.bottom();
    }

    // layer_fill() of a convex polygon, without the area's checks at each row when its corners lie
    // in the area.
    void layer_polygon(const QPoint* c, int n, QRgb colour);

    // A convex polygon with whole-pixel corners: each pixel whose centre lies inside takes the
    // colour.
    template <bool kInside = false> void layer_fill(const QPoint* c, int n, QRgb colour) {
        if (n < 3) return;
        const int ox = layer_area_.left(), oy = layer_area_.top();
        int top = c[0].y(), bottom = c[0].y();
        for (int k = 1; k < n; ++k) {
            top = std::min(top, c[k].y());
            bottom = std::max(bottom, c[k].y());
        }
        // Rows whose centre (y + 0.5) lies between the top and bottom corner.
        const int y0 = kInside ? top : std::max(top, oy),
                  y1 = kInside ? bottom - 1 : std::min(bottom - 1, layer_area_.bottom());
        if (y0 > y1) return;
        const QRgb value = 0xff000000u | colour;
        int left = INT_MAX, right = INT_MIN;
        for (int y = y0; y <= y1; ++y) {
            const double cy = y + 0.5;
            double xl = 1e300, xr = -1e300;
            for (int k = 0; k < n; ++k) {
                const QPoint a = c[k], b = c[k + 1 < n ? k + 1 : 0];
                if ((cy > a.y()) == (cy > b.y())) continue;
                const double x = a.x() + (cy - a.y()) * (b.x() - a.x()) / double(b.y() - a.y());
                xl = std::min(xl, x);
                xr = std::max(xr, x);
            }
            if (!(xl <= xr)) continue;
            // Pixels whose centre (x + 0.5) lies from xl to before xr.
            const int x0 = kInside ? ceil_int(xl - 0.5) : std::max(ceil_int(xl - 0.5), ox);
            const int x1 =
                kInside ? ceil_int(xr - 0.5) - 1 : std::min(ceil_int(xr - 0.5) - 1, layer_area_.right());
            if (x0 > x1) continue;
            QRgb* line = row(y - oy);
            std::fill(line + (x0 - ox), line + (x1 - ox) + 1, value);
            if (kInside) continue;
            left = std::min(left, x0 - ox);
            right = std::max(right, x1 - ox);
        }
        if (!kInside && left <= right) touch(left, y0 - oy, right, y1 - oy);
    }

    // layer_line(a, b, colour, false) of a line inside the layer's area.
    void layer_line_inside(QPoint a, QPoint b, QRgb value) {
        const int ox = layer_area_.left(), oy = layer_area_.top();
        trace_line(a, b, [&](int x, int y, int) { row(y - oy)[x - ox] = value; });
    }

    // Calls plot(x, y, step) for each pixel of the line from a to b, both ends included, step
    // counting from 0 at a.
    template <class Plot> static void trace_line(QPoint a, QPoint b, Plot&& plot) {
        const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
        const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
        int err = dx + dy, x = a.x(), y = a.y();
        for (int step = 0;; ++step) {
            plot(x, y, step);
            if (x == b.x() && y == b.y()) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // A line one pixel wide from a to b, both ends included; dashed four pixels on, two off.
    void layer_line(QPoint a, QPoint b, QRgb colour, bool dashed);

    void use(Qt::PenStyle style, const QColor& colour);

    QPainter& p_;
    std::vector<Chart3D_Shape>* shapes_;
    std::vector<QRectF> texts_; // the boxes of the texts drawn
    std::vector<QLineF> lines_; // the axes' lines drawn
    std::vector<QPolygonF> areas_;
    QPen pen_{Qt::NoPen};
    QColor brush_;
    bool layer_open_ = false;
    QRect layer_area_;
    QRgb* bits_ = nullptr;
    std::size_t stride_ = 0;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // the part of the layer drawn on
};

} // namespace qx::charts::chart3d_detail
