// The 3-D chart's widget: its settings and their record, the whole chart drawn on a painter (header,
// legend, then the 2-D projection or the surface), the window's picture with or without its own image,
// and printing. It takes the drawing from the other parts: the canvas (chart3d_raster.h), the header
// and legend (chart3d_labels.h), the grid's positions and levels (chart3d_levels.cpp), the projection
// (chart3d_projection.cpp) and the surface (chart3d_surface.cpp).
#include "platform/qt_charts/chart3d.h"

#include "platform/qt/printer.h"
#include "platform/qt_charts/chart3d_internal.h"
#include "platform/qt_charts/chart3d_labels.h"
#include "platform/qt_charts/chart3d_raster.h"

#include <QPainter>

#include <algorithm>

namespace qx::charts {

using namespace chart3d_detail;

namespace {

bool grid_ok(const Chart3D_Grid& g) {
    return g.count1 >= 1 && g.count2 >= 1 && g.values.size() == std::size_t(g.count1) * std::size_t(g.count2);
}

} // namespace

Chart3D::Chart3D(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart3D1"));
    // The chart paints every pixel of itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Chart3D::~Chart3D() = default;

void Chart3D::set_batch(bool on) {
    r_.batch = on;
    if (!on) redraw();
}

void Chart3D::set_header(const QString& text, const QString& font, int size, bool underline) {
    r_.header_text = text;
    r_.header_font = font;
    r_.header_size = size;
    r_.header_underline = underline;
    if (!r_.batch) redraw();
}

void Chart3D::set_option(int index, bool on) {
    if (index < 0 || index >= 12) return;
    r_.options[static_cast<std::size_t>(index)] = on;
    if (!r_.batch) redraw();
}

void Chart3D::set_scales(double x, double y) {
    r_.x_scale = x;
    r_.y_scale = y;
    if (!r_.batch) redraw();
}

void Chart3D::set_rotation(double x, double y, double z) {
    r_.rotation_x = x;
    r_.rotation_y = y;
    r_.rotation_z = z;
    if (!r_.batch) redraw();
}

void Chart3D::set_axis_title(int axis, const QString& title) {
    if (axis < 0 || axis > 2) return;
    r_.axis_titles[static_cast<std::size_t>(axis)] = title;
    if (!r_.batch) redraw();
}

void Chart3D::set_grid_lines(int which, bool on) {
    if (which < 0 || which > 5) return;
    r_.grid_lines[static_cast<std::size_t>(which)] = on;
    if (!r_.batch) redraw();
}

void Chart3D::set_perspective(double value) {
    r_.perspective = value;
    if (!r_.batch) redraw();
}

void Chart3D::set_grid(Chart3D_Grid grid) {
    r_.grid = std::move(grid);
    if (!r_.batch) redraw();
}

void Chart3D::paint(QPainter& p, const Chart3D_Record& r, QRect area, std::vector<Chart3D_Shape>* shapes) {
    Canvas c(p, shapes);
    p.fillRect(area, Qt::white);
    const int header = draw_header(c, r, area);
    QRect body = area.adjusted(0, header, 0, 0);
    const Chart3D_Grid& g = r.grid;
    const bool ok = grid_ok(g);
    const Chart3D_Levels lv = ok ? chart3d_levels(g) : Chart3D_Levels{};
    const bool surface = !(!r.options[Mesh] && !r.options[Shaded]);
    if (ok && r.options[Legend]) {
        const int lw = std::min(legend_width(lv), body.width() / 3);
        draw_legend(c, lv, QRect(body.right() - lw, body.top(), lw, body.height()),
                    surface ? QString() : r.axis_titles[2], area);
        body.setRight(body.right() - lw);
    }
    if (!ok) return;
    const std::vector<double> xs = positions(g.origin1, g.spacing1, g.count1);
    const std::vector<double> ys = positions(g.origin2, g.spacing2, g.count2);
    if (!surface) {
        draw_projection_chart(c, r, body, area, {xs.front(), xs.back()}, {ys.front(), ys.back()},
                              !r.options[Legend]);
        return;
    }
    // Room for the scales and titles around the block.
    const QRect plot = body.adjusted(60, 30, -60, -40);
    if (plot.width() < 8 || plot.height() < 8) return;
    draw_surface(c, r, lv, plot, area, xs, ys);
}

std::vector<Chart3D_Shape> Chart3D::shapes(const Chart3D_Record& r, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    std::vector<Chart3D_Shape> out;
    paint(p, r, QRect(QPoint(0, 0), size), &out);
    return out;
}

QImage Chart3D::picture() const {
    QImage image(size().expandedTo(QSize(200, 150)), QImage::Format_RGB32);
    QPainter p(&image);
    paint(p, r_, image.rect());
    return image;
}

void Chart3D::paintEvent(QPaintEvent*) {
    ++paints_;
    if (r_.options[DoubleBuffer]) {
        // The whole picture is made in the chart's own image first and shown in one piece.
        ++buffered_paints_;
        if (buffer_.size() != size()) buffer_ = QImage(size(), QImage::Format_RGB32);
        {
            QPainter b(&buffer_);
            paint(b, r_, buffer_.rect());
        }
        QPainter(this).drawImage(0, 0, buffer_);
        return;
    }
    QPainter p(this);
    paint(p, r_, rect());
}

void Chart3D::redraw() {
    ++r_.redraws;
    update();
}

bool Chart3D::print() {
    ++r_.prints;
    Printer& pr = printer();
    if (!pr.begin()) return false;
    QPainter* p = pr.painter();
    const QSize s = size().expandedTo(QSize(200, 150));
    const QRectF area = pr.printable_area_mm();
    const double d = pr.dots_per_mm();
    // As wide as the printable area, the height in proportion (cut to the area's height).
    double scale = area.width() * d / s.width();
    if (s.height() * scale > area.height() * d) scale = area.height() * d / s.height();
    p->save();
    p->scale(scale, scale);
    paint(*p, r_, QRect(QPoint(0, 0), s));
    p->restore();
    return pr.end();
}

} // namespace qx::charts
