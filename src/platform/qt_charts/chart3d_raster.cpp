// The 3-D chart's canvas, apart from its inline fast path (chart3d_raster.h) and its texts
// (chart3d_labels.cpp): polygons and lines through the painter or into the raster layer, the layer's
// opening and closing, and the record of what was drawn. It takes nothing from the other parts.
#include "platform/qt_charts/chart3d_raster.h"

#include <cstdlib>
#include <utility>

namespace qx::charts::chart3d_detail {

// With the layer open the rounded corners are filled straight into it; otherwise the painter draws
// them. Either way the record gets the points unrounded.
void Canvas::polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell, int band,
                     double depth) {
    // Fewer than three points enclose no area, so nothing is drawn and nothing recorded.
    if (n < 3) return;
    if (layer_open_) {
        QPoint corners[12];
        layer_polygon(corners, round_corners(pts, n, corners), fill.rgb());
    } else {
        use(Qt::NoPen, fill);
        draw_convex(pts, n);
    }
    record_polygon(role, pts, n, fill, cell, band, depth);
}

void Canvas::outlined(Role role, const QPointF* pts, int n, const QColor& fill, const QColor& outline,
                      int cell, int band, double depth) {
    if (layer_open_) {
        QPoint corners[12];
        // From here n is the count after the cap of round_corners, so the edge loop and the record
        // never go past the corners filled.
        n = round_corners(pts, n, corners);
        layer_polygon(corners, n, fill.rgb());
        // The edges follow the fill, or it would cover them. The modulo closes the ring: with four
        // corners, k = 3 joins corner 3 to corner 0.
        for (int k = 0; k < n; ++k)
            layer_line(corners[k], corners[(k + 1) % n], outline.rgb(), false);
        record_polygon(role, pts, n, fill, cell, band, depth);
        return;
    }
    use(Qt::SolidLine, outline);
    // For a solid style use() sets the pen alone, so the brush is compared and set here.
    if (brush_ != fill) {
        brush_ = fill;
        p_.setBrush(fill);
    }
    draw_convex(pts, n);
    record_polygon(role, pts, n, fill, cell, band, depth);
}

// May leave the layer closed without telling the caller; polygons and lines then go through the
// painter.
void Canvas::open_layer(const QRect& area) {
    const int type = p_.device() ? p_.device()->devType() : 0;
    if (type != QInternal::Image && type != QInternal::Widget && type != QInternal::Pixmap) return;
    // The layer's pixels are copied one to one, which holds under a translation but not under
    // scaling or rotation.
    if (p_.deviceTransform().type() > QTransform::TxTranslate || area.isEmpty()) return;
    if (p_.testRenderHint(QPainter::Antialiasing)) return;
    QImage& layer = layer_image();
    // The layer only grows: 300 x 200 asked for 200 x 400 becomes 300 x 400. A new QImage holds
    // undefined pixels, hence the fill.
    if (layer.width() < area.width() || layer.height() < area.height()) {
        layer = QImage(area.size().expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
    }
    layer_area_ = area;
    bits_ = reinterpret_cast<QRgb*>(layer.bits());
    // Counted in pixels, not bytes, since bits_ points to whole QRgb values.
    stride_ = std::size_t(layer.bytesPerLine()) / sizeof(QRgb);
    // An inverted rectangle means nothing has been touched yet; close_layer tests for it.
    left_ = top_ = INT_MAX;
    right_ = bottom_ = INT_MIN;
    layer_open_ = true;
}

void Canvas::close_layer() {
    if (!layer_open_) return;
    layer_open_ = false;
    if (left_ > right_ || top_ > bottom_) return;
    const QRect dirty(QPoint(left_, top_), QPoint(right_, bottom_));
    // The touched rectangle is in layer coordinates: with the area at (50, 20), a touched corner
    // (10, 5) lands at (60, 25).
    p_.drawImage(dirty.topLeft() + layer_area_.topLeft(), layer_image(), dirty);
    // Left clear for the next picture.
    for (int y = top_; y <= bottom_; ++y)
        std::fill(row(y) + left_, row(y) + right_ + 1, QRgb(0));
}

void Canvas::record_polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell, int band,
                            double depth) {
    if (!shapes_) return;
    Chart3D_Shape s;
    s.kind = Chart3D_Shape::Polygon;
    s.role = role;
    s.points = QPolygonF(QList<QPointF>(pts, pts + n));
    s.colour = fill;
    s.cell = cell;
    s.band = band;
    s.depth = depth;
    shapes_->push_back(std::move(s));
}

void Canvas::record_line(Role role, QPointF a, QPointF b, const QColor& colour, int cell, double depth,
                         bool dashed, int axis) {
    if (!shapes_) return;
    Chart3D_Shape s;
    s.kind = Chart3D_Shape::Line;
    s.role = role;
    s.points = QPolygonF({a, b});
    s.colour = colour;
    s.dashed = dashed;
    s.cell = cell;
    s.depth = depth;
    s.axis = axis;
    shapes_->push_back(std::move(s));
}

void Canvas::line(Role role, QPointF a, QPointF b, const QColor& colour, bool dashed, int cell, double depth,
                  int axis) {
    if (layer_open_) {
        layer_line(a.toPoint(), b.toPoint(), colour.rgb(), dashed);
    } else {
        use(dashed ? Qt::DashLine : Qt::SolidLine, colour);
        p_.drawLine(a.toPoint(), b.toPoint());
    }
    // Axis lines are kept even when no shapes are recorded.
    if (role == Role::Axis) lines_.emplace_back(a, b);
    record_line(role, a, b, colour, cell, depth, dashed, axis);
}

// Goes to the painter even while a layer is open, so the layer's content lands over it at
// close_layer. Only `shown` is kept clear and recorded, which may be smaller than the image.
void Canvas::image(QPointF at, const QImage& img, const QRectF& shown) {
    p_.drawImage(at, img);
    keep_clear(QPolygonF(shown));
    if (shapes_) {
        Chart3D_Shape s;
        s.kind = Chart3D_Shape::Polygon;
        s.role = Role::Projection;
        s.points = QPolygonF(shown);
        shapes_->push_back(std::move(s));
    }
}

// The cap matches the callers' arrays of 12 corners; they must go on with the returned count.
int Canvas::round_corners(const QPointF* pts, int n, QPoint* corners) {
    n = std::min(n, 12);
    for (int k = 0; k < n; ++k)
        corners[k] = pts[k].toPoint();
    return n;
}

void Canvas::draw_convex(const QPointF* pts, int n) {
    QPoint corners[12];
    p_.drawConvexPolygon(corners, round_corners(pts, n, corners));
}

// Narrows the part t0 to t1 of the line that lies within both pairs of sides. From (-10, 5) to
// (30, 5) with x from 0 to 20, t runs from 0.25 to 0.75, giving (0, 5) to (20, 5). A miss gives a
// null line.
QLineF Canvas::cut_to(const QLineF& l, const QRectF& r) {
    double t0 = 0, t1 = 1;
    const double d[2] = {l.dx(), l.dy()}, from[2] = {l.x1(), l.y1()};
    const double lo[2] = {r.left(), r.top()}, hi[2] = {r.right(), r.bottom()};
    for (int k = 0; k < 2; ++k) {
        // A line parallel to these sides would divide by zero; it is either outside or not limited
        // by them.
        if (d[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return {};
            continue;
        }
        double ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1) return {};
    return QLineF(l.pointAt(t0), l.pointAt(t1));
}

QImage& Canvas::layer_image() {
    // One buffer per thread, shared by its canvases, so two layers open at once on a thread would
    // mix their pixels.
    thread_local QImage layer;
    return layer;
}

void Canvas::layer_polygon(const QPoint* c, int n, QRgb colour) {
    if (n < 3) return;
    int x0 = c[0].x(), x1 = x0, y0 = c[0].y(), y1 = y0;
    for (int k = 1; k < n; ++k) {
        x0 = std::min(x0, c[k].x());
        x1 = std::max(x1, c[k].x());
        y0 = std::min(y0, c[k].y());
        y1 = std::max(y1, c[k].y());
    }
    if (!in_layer(x0, y0, x1, y1)) {
        layer_fill(c, n, colour);
        return;
    }
    layer_fill<true>(c, n, colour);
    touch_area(x0, y0, x1, y1);
}

void Canvas::layer_line(QPoint a, QPoint b, QRgb colour, bool dashed) {
    const int ox = layer_area_.left(), oy = layer_area_.top();
    const int x_end = layer_area_.right(), y_end = layer_area_.bottom();
    if (std::max(a.x(), b.x()) < ox || std::min(a.x(), b.x()) > x_end || std::max(a.y(), b.y()) < oy ||
        std::min(a.y(), b.y()) > y_end)
        return;
    // A line reaching far outside (a point seen from very near) is first cut to the area.
    const long long reach = 2LL * (layer_area_.width() + layer_area_.height());
    // Summed in long long because differences of far-off int coordinates can overflow. For an area
    // of 400 x 300 the limit is 1400.
    if (std::llabs(static_cast<long long>(b.x()) - a.x()) +
            std::llabs(static_cast<long long>(b.y()) - a.y()) >
        reach) {
        // Cut a pixel outside the area; the test on each pixel below does the exact clipping.
        const QLineF cut = cut_to(QLineF(a, b), QRectF(layer_area_).adjusted(-1, -1, 1, 1));
        if (cut.isNull()) return;
        a = cut.p1().toPoint();
        b = cut.p2().toPoint();
    }
    const QRgb value = 0xff000000u | colour;
    // Dashes are four steps drawn, two skipped.
    trace_line(a, b, [&](int x, int y, int step) {
        if ((!dashed || step % 6 < 4) && x >= ox && x <= x_end && y >= oy && y <= y_end)
            row(y - oy)[x - ox] = value;
    });
    // close_layer copies and clears only what was touched, so this box must cover the pixels
    // written. It can be empty after a cut that runs just outside the area.
    const int x0 = std::max(std::min(a.x(), b.x()), ox), x1 = std::min(std::max(a.x(), b.x()), x_end);
    const int y0 = std::max(std::min(a.y(), b.y()), oy), y1 = std::min(std::max(a.y(), b.y()), y_end);
    if (x0 <= x1 && y0 <= y1) touch_area(x0, y0, x1, y1);
}

// pen_ and brush_ mirror the painter's state to spare repeated setPen and setBrush calls; code
// setting either directly must update them too.
void Canvas::use(Qt::PenStyle style, const QColor& colour) {
    if (style == Qt::NoPen) {
        if (pen_.style() != Qt::NoPen) {
            pen_ = QPen(Qt::NoPen);
            p_.setPen(pen_);
        }
        if (brush_ != colour) {
            brush_ = colour;
            p_.setBrush(colour);
        }
        return;
    }
    if (pen_.style() != style || pen_.color() != colour) {
        pen_ = QPen(colour, 1, style);
        p_.setPen(pen_);
    }
}

} // namespace qx::charts::chart3d_detail
