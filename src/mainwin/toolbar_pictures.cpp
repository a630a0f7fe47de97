/*
 * Draws the toolbar's pictures with QPainter from figures given in code, so no image files are
 * needed. Toolbar_Icon asks Toolbar_Picture for one pixmap per scale; that function sizes the
 * pixmap, sets its device pixel ratio and hands a painter to draw, which picks the figure by
 * number. The figures are chains of Pen calls in 20 x 20 coordinates, and the painter scales them
 * to the real pixels.
 */
#include "mainwin/toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cmath>
#include <initializer_list>

namespace qx::mainwin {

namespace {

constexpr int kSide = 20;

// Shared colours as red, green and blue; changing one recolours each picture that uses it.
const QColor kInk(0x1b, 0x2a, 0x3a);
const QColor kFolder(0xe8, 0xb8, 0x4a);
const QColor kFolderEdge(0x7a, 0x5a, 0x12);
const QColor kBlue(0x1f, 0x5f, 0xa8);
const QColor kLightBlue(0x7f, 0xb3, 0xe6);
const QColor kSand(0xc9, 0xa6, 0x6b);
const QColor kLightSand(0xe8, 0xd3, 0xa8);
const QColor kRed(0xc0, 0x39, 0x2b);

// Drawing on the 20 x 20 grid; coordinates name pixel centres.
class Pen {
public:
    // Keeps only a reference, so the painter must outlive the Pen. Each call returns the Pen
    // itself, which lets the figures be written as chains.
    explicit Pen(QPainter& p) : p_(p) {}

    // Outline colour and width; fill colour, or none when invalid.
    Pen& style(const QColor& stroke, qreal width, const QColor& fill = QColor()) {
        // The settings stay on the painter until the next style call, so the shapes chained after
        // it share them.
        QPen pen(stroke, width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p_.setPen(pen);
        p_.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        return *this;
    }
    Pen& line(qreal x1, qreal y1, qreal x2, qreal y2) {
        p_.drawLine(at(x1, y1), at(x2, y2));
        return *this;
    }
    Pen& polygon(std::initializer_list<QPointF> points) {
        QPolygonF poly;
        for (const QPointF& q : points)
            poly << at(q.x(), q.y());
        // drawPolygon joins the last point to the first, so the lists do not repeat the starting
        // point.
        p_.drawPolygon(poly);
        return *this;
    }
    Pen& rectangle(qreal x0, qreal y0, qreal x1, qreal y1) {
        p_.drawRect(QRectF(at(x0, y0), at(x1, y1)));
        return *this;
    }
    // A circle around (cx, cy) through (px, py).
    Pen& circle(qreal cx, qreal cy, qreal px, qreal py) {
        // The radius is the distance to the second point: circle(10, 10, 10, 4) gives 6.
        const qreal r = std::hypot(px - cx, py - cy);
        p_.drawEllipse(at(cx, cy), r, r);
        return *this;
    }
    Pen& ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
        p_.drawEllipse(at(cx, cy), rx, ry);
        return *this;
    }
    // The arc of the ellipse in the box from angle a0 to a1, degrees clockwise from three o'clock.
    Pen& arc(qreal x0, qreal y0, qreal x1, qreal y1, qreal a0, qreal a1) {
        QPainterPath path;
        const QRectF box(at(x0, y0), at(x1, y1));
        // Qt counts angles counter-clockwise, hence the minus signs: 30 to 330 becomes a start at
        // -30 and a sweep of -300. Without arcMoveTo the path would begin with a line from the
        // origin.
        path.arcMoveTo(box, -a0);
        path.arcTo(box, -a0, -(a1 - a0));
        p_.strokePath(path, p_.pen());
        return *this;
    }

private:
    // Pixel 2 covers 2.0 to 3.0, so its centre is 2.5. Shapes must pass their points through here
    // once; radii are lengths and are not shifted.
    static QPointF at(qreal x, qreal y) { return {x + 0.5, y + 0.5}; }
    QPainter& p_;
};

void grid_lines(Pen& d) {
    // Lines at 2, 7, 12 and 17 make three by three cells of side 5; "cell by cell" fills the
    // middle one, 7 to 12.
    d.rectangle(2, 2, 17, 17).line(7, 2, 7, 17).line(12, 2, 12, 17).line(2, 7, 17, 7).line(2, 12, 17, 12);
}

void draw(int number, QPainter& p) {
    Pen d(p);
    const auto ink = [&]() -> Pen& { return d.style(kInk, 1.5); };
    // The number is the table's picture field, not the button index: button 7 "zoom out" shows
    // picture 5. Later shapes paint over earlier ones, so the order within a case matters.
    switch (number) {
    case 1: // open model
        d.style(kFolderEdge, 1, kFolder).polygon({{2, 6}, {8, 6}, {10, 8}, {18, 8}, {18, 17}, {2, 17}});
        break;
    case 2: // set value
        ink().line(4, 16, 14, 6);
        d.style(kInk, 1.5, kFolder).polygon({{13, 4}, {16, 7}, {7, 16}, {4, 16}, {4, 13}});
        break;
    case 3: // set borehole
        ink().circle(10, 10, 10, 4).line(10, 2, 10, 18).line(2, 10, 18, 10);
        break;
    case 4: // zoom in
        ink().circle(8, 8, 8, 3).line(12, 12, 18, 18).line(6, 8, 10, 8).line(8, 6, 8, 10);
        break;
    case 5: // full extent
        ink().rectangle(2, 2, 17, 17).line(5, 5, 14, 14).line(14, 5, 5, 14);
        break;
    case 6: // cell by cell
        grid_lines(ink());
        d.style(kInk, 1.5, kBlue).rectangle(7, 7, 12, 12);
        break;
    case 7: // zone
        d.style(kInk, 1, kLightBlue).polygon({{3, 15}, {5, 4}, {13, 3}, {17, 9}, {12, 17}});
        break;
    case 8: // model grid
        grid_lines(ink());
        break;
    case 9: // real world
        ink().circle(10, 10, 10, 2).ellipse(10, 10, 4, 8).line(2, 10, 18, 10);
        break;
    case 10: // cell copy
        ink().rectangle(2, 2, 11, 11);
        d.style(kInk, 1.5, kLightBlue).rectangle(7, 7, 17, 17);
        break;
    case 11: // layer copy
        // The lower sheet comes first so that the upper one overlaps it.
        d.style(kInk, 1, kSand).polygon({{2, 13}, {10, 17}, {18, 13}, {10, 9}});
        d.style(kInk, 1, kLightSand).polygon({{2, 8}, {10, 12}, {18, 8}, {10, 4}});
        break;
    case 12: // leave editor
        ink().rectangle(3, 2, 12, 17);
        d.style(kRed, 1.5).line(8, 10, 18, 10).line(15, 7, 18, 10).line(15, 13, 18, 10);
        break;
    case 13: // rotate grid
        // The arc leaves a gap of 60 degrees around three o'clock, and the arrowhead sits on its
        // upper end.
        ink().arc(3, 3, 17, 17, 30, 330);
        d.style(kInk, 1.5, kInk).polygon({{15, 2}, {18, 7}, {13, 7}});
        break;
    case 14: // shift grid
        ink().line(10, 2, 10, 18).line(2, 10, 18, 10);
        d.style(kInk, 1.5, kInk)
            .polygon({{10, 1}, {7, 5}, {13, 5}})
            .polygon({{10, 19}, {7, 15}, {13, 15}})
            .polygon({{1, 10}, {5, 7}, {5, 13}})
            .polygon({{19, 10}, {15, 7}, {15, 13}});
        break;
    default:
        break;
    }
}

} // namespace

QPixmap Toolbar_Picture(int number, qreal device_pixel_ratio) {
    // Written as a negation so that a ratio that is not a number is refused too, along with zero
    // and negative ones.
    if (number < 1 || number > kToolbarPictureCount || !(device_pixel_ratio > 0)) return {};
    // A ratio of 1.25 gives 25 real pixels a side, 3 gives 60.
    const int side = static_cast<int>(std::lround(kSide * device_pixel_ratio));
    QPixmap pixmap(side, side);
    // Set before the painter opens, so that draw can keep to 20 x 20 coordinates at any ratio.
    pixmap.setDevicePixelRatio(device_pixel_ratio);
    // A new pixmap has undefined contents and must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(number, painter);
    return pixmap;
}

QIcon Toolbar_Icon(int number) {
    QIcon icon;
    if (number < 1 || number > kToolbarPictureCount) return icon;
    for (qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0})
        icon.addPixmap(Toolbar_Picture(number, scale));
    return icon;
}

} // namespace qx::mainwin
