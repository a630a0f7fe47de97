// The 3-D chart's texts: each text drawn on the canvas and where it goes (inside its bounds, off the
// texts, axis lines and picture drawn before), the header, the legend and the axes' numbers, of which
// an axis shows those that find room, and the outline of points that the axes lie on. It takes the
// canvas from chart3d_raster.h and the band colours from chart3d_levels.cpp.
#include "platform/qt_charts/chart3d_labels.h"

#include "platform/numbers.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace qx::charts::chart3d_detail {

namespace {

// The least room between two texts, and between a text and a line or the picture, pixels.
constexpr double kTextGap = 2;
constexpr double kLineGap = 1;

// The size is taken as points, 11 if none is set: 11 * 96 / 72 = 14.67, rounded to 15 pixels. The
// style hint makes Qt look for another serif font when the named one is not installed.
QFont header_font(const Chart3D_Record& r) {
    QFont f(r.header_font.isEmpty() ? QStringLiteral("Times New Roman") : r.header_font);
    f.setStyleHint(QFont::Serif);
    // Pixels of a 96-dpi screen, so that the page shows the same proportions.
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lrint((r.header_size > 0 ? r.header_size : 11) * 96.0 / 72.0))));
    f.setUnderline(r.header_underline);
    return f;
}

// True when the line from a to b runs through `box` (or touches it).
bool line_meets(const QLineF& l, const QRectF& box) {
    // t runs from 0 at the line's start to 1 at its end, and t0 to t1 is the part inside the box
    // for the directions tested so far.
    double t0 = 0, t1 = 1;
    const double d[2] = {l.dx(), l.dy()}, from[2] = {l.x1(), l.y1()};
    const double lo[2] = {box.left(), box.top()}, hi[2] = {box.right(), box.bottom()};
    for (int k = 0; k < 2; ++k) {
        // A line parallel to the box's sides in this direction would divide by zero; it is either
        // within the two sides along its whole length or misses the box.
        if (d[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return false;
            continue;
        }
        double ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
        // A line running towards smaller coordinates reaches the far side first.
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    // From (0, 0) to (10, 10) with a box of x 4 to 6 and y 0 to 2, x allows 0.4 to 0.6 and y 0 to
    // 0.2. Nothing is common to both, so the line misses.
    return t0 <= t1;
}

// True when the convex polygon `area` and `box` overlap: no side of either separates them.
bool area_meets(const QPolygonF& area, const QRectF& box) {
    // Besides being quick, the bounding rectangle settles the two directions of the box's own
    // sides, so the loop need only try those of the polygon's sides.
    if (area.isEmpty() || !area.boundingRect().intersects(box)) return false;
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (qsizetype k = 0; k < area.size(); ++k) {
        const QPointF a = area[k], b = area[(k + 1) % area.size()];
        // Perpendicular to the side. Its length does not matter, since polygon and box are both
        // measured along the same vector.
        const QPointF n(a.y() - b.y(), b.x() - a.x());
        // A repeated corner makes a side without a direction, which could separate nothing.
        if (n.x() == 0 && n.y() == 0) continue;
        auto at = [&](QPointF q) { return q.x() * n.x() + q.y() * n.y(); };
        double lo = at(area[0]), hi = lo;
        for (const QPointF& q : area) {
            lo = std::min(lo, at(q));
            hi = std::max(hi, at(q));
        }
        double blo = at(corners[0]), bhi = blo;
        for (const QPointF& q : corners) {
            blo = std::min(blo, at(q));
            bhi = std::max(bhi, at(q));
        }
        if (bhi < lo || blo > hi) return false;
    }
    return true;
}

} // namespace

// Draws the text where asked, moved only to stay in `bounds`; a caller that wants to avoid other
// drawing asks free_place first. The box is remembered so that later calls of meets see it. An
// empty text draws and records nothing and returns an empty rectangle.
QRectF Canvas::text(Role role, QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                    bool vertical, int axis) {
    if (t.isEmpty()) return {};
    const Text_Place at = place_text(centre, t, font, bounds, vertical);
    p_.setFont(font);
    pen_ = QPen(kLineColour);
    p_.setPen(pen_);
    if (vertical) {
        // The origin moves to the box's centre before the turn, so the text reads upwards about
        // that point. The rectangle has the unturned size, while at.box already has width and
        // height swapped.
        p_.save();
        p_.translate(at.box.center());
        p_.rotate(-90);
        p_.drawText(
            QRectF(-at.size.width() / 2.0, -at.size.height() / 2.0, at.size.width(), at.size.height()),
            Qt::AlignCenter, t);
        p_.restore();
    } else {
        p_.drawText(at.box, Qt::AlignCenter | (at.wrap ? Qt::TextWordWrap : 0), t);
    }
    texts_.push_back(at.box);
    if (shapes_) {
        Chart3D_Shape s;
        s.kind = Chart3D_Shape::Text;
        s.role = role;
        s.points = QPolygonF({at.box.center()});
        s.colour = kLineColour;
        s.text = t;
        s.font = font;
        s.box = at.box;
        s.axis = axis;
        shapes_->push_back(std::move(s));
    }
    return at.box;
}

// Depends only on its arguments, not on what is drawn, so free_place and draw_numbers can measure
// a text and text() will later arrive at the same box.
Canvas::Text_Place Canvas::place_text(QPointF centre, const QString& t, const QFont& font,
                                      const QRect& bounds, bool vertical) {
    const QFontMetrics fm(font);
    Text_Place at;
    at.size = QSize(fm.horizontalAdvance(t) + 2, fm.height());
    // A text wider than the room it has goes on several lines.
    at.wrap = !vertical && at.size.width() > bounds.width();
    // The height of 100000 leaves the wrapped text free to take as many lines as it needs; only
    // the width is limited.
    if (at.wrap)
        at.size = fm.boundingRect(QRect(0, 0, bounds.width(), 100000), Qt::AlignHCenter | Qt::TextWordWrap, t)
                      .size();
    at.box = box_at(centre, vertical ? at.size.transposed() : at.size, bounds);
    return at;
}

// Left and top are corrected last, so a box too big for the bounds keeps its beginning in view.
// With bounds from 0 to 100 and a box from -10 to 110, the first move gives -20 to 100 and the
// second 0 to 120.
QRectF Canvas::box_at(QPointF centre, QSizeF size, const QRect& bounds) {
    QRectF box(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
               size.height());
    if (box.right() > bounds.right()) box.moveRight(bounds.right());
    if (box.left() < bounds.left()) box.moveLeft(bounds.left());
    if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
    if (box.top() < bounds.top()) box.moveTop(bounds.top());
    return box;
}

// Growing the tested box alone is enough to keep the whole gap, as the stored texts, lines and
// areas are compared at their true size.
bool Canvas::meets(const QRectF& box) const {
    const QRectF grown = box.adjusted(-kTextGap, -kTextGap, kTextGap, kTextGap);
    if (std::any_of(texts_.begin(), texts_.end(), [&](const QRectF& t) { return grown.intersects(t); }))
        return true;
    const QRectF near = box.adjusted(-kLineGap, -kLineGap, kLineGap, kLineGap);
    return std::any_of(lines_.begin(), lines_.end(), [&](const QLineF& l) { return line_meets(l, near); }) ||
           std::any_of(areas_.begin(), areas_.end(), [&](const QPolygonF& a) { return area_meets(a, near); });
}

QPointF Canvas::free_place(QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                           bool vertical, std::initializer_list<QPointF> ways, double reach,
                           bool* found) const {
    // The size does not change with the place, so it is measured once and only box_at is repeated
    // for each try.
    const QSizeF size = place_text(centre, t, font, bounds, vertical).box.size();
    if (found) *found = true;
    if (!meets(box_at(centre, size, bounds))) return centre;
    // Distance is the outer loop, so the nearest free place wins, and at equal distance the way
    // listed first. With unit vectors as ways, d counts pixels.
    for (double d = 1; d <= reach; d += 1)
        for (const QPointF& w : ways)
            if (!meets(box_at(centre + w * d, size, bounds))) return centre + w * d;
    // The wanted centre is returned even though it is taken; a caller that passes no `found`
    // cannot tell and draws there.
    if (found) *found = false;
    return centre;
}

QFont label_font() {
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    // Set in pixels, not points, so the size does not depend on the paint device's resolution.
    f.setPixelSize(11);
    return f;
}

QString number_label(double v) {
    return QString::fromStdString(plain_text_digits(v, 5));
}

// Gives the multiples of a step of 1, 2, 5 or 10 times a power of ten. From 3 to 47 with a target
// of 5, raw is 8.8 and mag 1, so the step is 10 and the ticks are 10, 20, 30, 40. `target` must be
// above 0 and is only approached.
std::vector<double> nice_ticks(double a, double b, int target) {
    if (!std::isfinite(a) || !std::isfinite(b)) return {};
    if (!(b > a)) return {a};
    const double raw = (b - a) / target;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    const double step = (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * mag;
    std::vector<double> out;
    // Each tick is a product, so rounding errors do not add up, and the tolerance keeps a tick
    // that falls on either end. The limit of 50 ends the loop in any case.
    for (double k = std::ceil(a / step - 1e-9); k * step <= b + step * 1e-9 && out.size() < 50; ++k)
        out.push_back(std::fabs(k * step) < step * 1e-9 ? 0.0 : k * step);
    return out;
}

QPolygonF convex_outline(const QPointF* points, int n) {
    // The monotone chain: the lower and the upper hull of the points sorted by x.
    n = std::clamp(n, 0, 16);
    QPointF p[16];
    std::copy(points, points + n, p);
    std::sort(p, p + n,
              [](QPointF a, QPointF b) { return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y()); });
    // Twice the signed area of the triangle. The loops drop the middle point at 0 as well, so (1,
    // 0) between (0, 0) and (2, 0) is not a corner.
    auto turn = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    QPointF hull[32];
    int h = 0;
    for (int i = 0; i < n; ++i) {
        while (h >= 2 && turn(hull[h - 2], hull[h - 1], p[i]) <= 0)
            --h;
        hull[h++] = p[i];
    }
    // The way back starts at n - 2 because the rightmost point already ends the first chain;
    // `lower` keeps this pass from removing points of that chain.
    for (int i = n - 2, lower = h + 1; i >= 0; --i) {
        while (h >= lower && turn(hull[h - 2], hull[h - 1], p[i]) <= 0)
            --h;
        hull[h++] = p[i];
    }
    // The last point repeats the first.
    return QPolygonF(QList<QPointF>(hull, hull + std::max(h - 1, std::min(h, 1))));
}

// Tells whether all points lie on one side of the line through a and b, and sets `out` to the unit
// vector towards the empty side. When it returns false `out` is unchanged.
bool outline_edge(QPointF a, QPointF b, const QPointF* points, int n, QPointF& out) {
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1) return false;
    const QPointF across(-d.y() / length, d.x() / length);
    double lo = 0, hi = 0;
    for (int k = 0; k < n; ++k) {
        // The signed distance from the line. For an edge from (0, 0) to (10, 0) and points with y
        // from 0 to 30, lo is 0 and hi 30, so `out` is (0, -1), upwards on the screen.
        const double s = QPointF::dotProduct(points[k] - a, across);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    constexpr double kSlack = 0.5; // pixels
    if (lo > -kSlack) {
        out = -across;
        return true;
    }
    if (hi < kSlack) {
        out = across;
        return true;
    }
    return false;
}

// How far the boxes stick out from `from` in the direction `out`, at least `least`. With `out` (0,
// 1), a box whose bottom lies 25 below `from` gives 25.
double reach_of(const std::vector<QRectF>& boxes, QPointF from, QPointF out, double least) {
    double far = least;
    for (const QRectF& b : boxes)
        for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
            const QPointF d = corner - from;
            far = std::max(far, d.x() * out.x() + d.y() * out.y());
        }
    return far;
}

// The end numbers of all axes are placed before any inner number, so an inner number of one axis
// cannot take the place of another's end.
void draw_numbers(Canvas& c, std::vector<Scale>& scales, const QFont& font, const QRect& bounds) {
    const QFontMetrics fm(font);
    std::vector<Scale*> shown;
    for (Scale& s : scales) {
        // `widest` is the most room a number takes along the axis: its width counts by the axis' x
        // part, its height by the y part. An axis shorter than two of these is left out and its
        // `drawn` gets nothing.
        const QPointF d = s.b - s.a, along = s.along();
        double widest = 0;
        for (const QString& t : s.texts)
            widest = std::max(widest, std::fabs(along.x()) * (fm.horizontalAdvance(t) + 2) +
                                          std::fabs(along.y()) * fm.height());
        if (!s.texts.empty() && !(std::hypot(d.x(), d.y()) < 2 * widest)) shown.push_back(&s);
    }
    for (Scale* s : shown) {
        const std::size_t last = s->texts.size() - 1;
        // Visits the first and the last number only. The step of at least 1 ends the loop when
        // there is just one number and `last` is 0.
        for (std::size_t n = 0; n <= last; n += std::max(last, std::size_t(1))) {
            // Only away from the axis: along it the number would leave its tick.
            const QPointF at = c.free_place(s->centres[n], s->texts[n], font, bounds, false, {s->out}, 80);
            s->drawn.push_back(c.text(Role::Scale, at, s->texts[n], font, bounds, false, s->axis));
        }
    }
    // Inner numbers are not moved: one that meets something is dropped. Each one drawn counts as
    // an obstacle for the next.
    for (Scale* s : shown)
        for (std::size_t n = 1; n + 1 < s->texts.size(); ++n)
            if (!c.meets(Canvas::place_text(s->centres[n], s->texts[n], font, bounds, false).box))
                s->drawn.push_back(
                    c.text(Role::Scale, s->centres[n], s->texts[n], font, bounds, false, s->axis));
}

// Returns the height used, which the caller takes off the top of the chart's body. The text is
// measured with the same width that text() gets as bounds, so both break the lines alike.
int draw_header(Canvas& c, const Chart3D_Record& r, const QRect& area) {
    if (r.header_text.isEmpty()) return 4;
    const QFont font = header_font(r);
    const QFontMetrics fm(font);
    const QRect box = fm.boundingRect(QRect(area.left() + 4, area.top() + 4, area.width() - 8, area.height()),
                                      Qt::AlignHCenter | Qt::TextWordWrap, r.header_text);
    c.text(Role::Header, QPointF(area.center().x(), box.center().y()), r.header_text, font,
           QRect(area.left() + 4, area.top(), area.width() - 8, box.height() + 8));
    return box.height() + 8;
}

int legend_width(const Chart3D_Levels& lv) {
    const QFontMetrics fm(label_font());
    int w = 0;
    for (int k = 0; k <= lv.bands; ++k)
        w = std::max(w, fm.horizontalAdvance(number_label(lv.edge(k))));
    // Band, space, widest label and margins: draw_legend starts the bands 4 in from the left and
    // the labels 22 after that, which leaves 8 at the right.
    return 16 + 6 + w + 12;
}

void draw_legend(Canvas& c, const Chart3D_Levels& lv, const QRect& box, const QString& caption,
                 const QRect& bounds) {
    const QFont font = label_font();
    const int caption_height = caption.isEmpty() ? 0 : QFontMetrics(font).height() + 6;
    // For ten bands without a caption, a box 200 high gives 180 / 10 = 18 pixels each; one 300
    // high would give 28, cut to 24.
    const int band_height = std::clamp((box.height() - caption_height - 20) / std::max(lv.bands, 1), 4, 24);
    const int bottom = box.top() + caption_height + 10 + band_height * lv.bands;
    if (!caption.isEmpty())
        c.text(Role::AxisTitle, QPointF(box.center().x(), box.top() + caption_height / 2.0), caption, font,
               bounds);
    const int x = box.left() + 4;
    for (int b = 0; b < lv.bands; ++b) {
        // Band 0 is the lowest, so values rise upwards.
        const int top = bottom - (b + 1) * band_height;
        const QPointF corners[4] = {QPointF(x, top), QPointF(x + 16, top), QPointF(x + 16, top + band_height),
                                    QPointF(x, top + band_height)};
        c.polygon(Role::LegendBand, corners, 4, chart3d_band_colour(b), -1, b);
    }
    const QFontMetrics fm(font);
    // With one band all values are equal, so a single number beside its middle replaces the two
    // edges.
    if (lv.bands == 1) {
        const QString t = number_label(lv.lo);
        c.text(Role::LegendLabel, QPointF(x + 22 + fm.horizontalAdvance(t) / 2.0, bottom - band_height / 2.0),
               t, font, bounds);
        return;
    }
    // One more label than bands, each level with an edge. Adding half the text's width to the
    // centre lines the labels up at the left.
    for (int k = 0; k <= lv.bands; ++k) {
        const QString t = number_label(lv.edge(k));
        c.text(Role::LegendLabel, QPointF(x + 22 + fm.horizontalAdvance(t) / 2.0, bottom - k * band_height),
               t, font, bounds);
    }
}

} // namespace qx::charts::chart3d_detail
