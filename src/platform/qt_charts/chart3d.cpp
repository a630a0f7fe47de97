#include "platform/qt_charts/chart3d.h"

#include "platform/qt_charts/page_picture.h"

#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>
#include <QtDataVisualization/QValue3DAxis>

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qx::charts {

namespace {

constexpr int kBands = 10;
constexpr int kContourIndex = kBands;  // colour-table entry of contour lines
constexpr int kPlainIndex = kBands + 1; // entry of cells without zones

// Ten colours from blue through green to red.
QRgb band_colour(int band) {
    const double t = band / double(kBands - 1);
    return QColor::fromHsvF(static_cast<float>((1.0 - t) * 240.0 / 360.0), 0.85f, 0.95f).rgb();
}

// The grid-line coordinates of one axis.
std::vector<double> positions(float origin, const std::vector<double>& spacing, std::int32_t count) {
    std::vector<double> p(static_cast<std::size_t>(std::max(count, 0)));
    double x = origin;
    for (std::size_t n = 0; n < p.size(); ++n) {
        p[n] = x;
        if (n < spacing.size()) x += spacing[n];
    }
    return p;
}

// For each of `pixels` pixels spanning [lo, hi], the index of the nearest grid line.
std::vector<std::int32_t> nearest(const std::vector<double>& p, int pixels) {
    std::vector<std::int32_t> out(static_cast<std::size_t>(std::max(pixels, 0)));
    if (p.empty()) return out;
    const double lo = p.front(), hi = p.back();
    std::size_t g = 0;
    for (int x = 0; x < pixels; ++x) {
        const double c = pixels > 1 ? lo + (hi - lo) * x / (pixels - 1) : lo;
        while (g + 1 < p.size() && std::fabs(p[g + 1] - c) <= std::fabs(p[g] - c))
            ++g;
        out[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(g);
    }
    return out;
}

} // namespace

Chart3D::Chart3D(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Chart3D1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    projection_view_ = new QLabel(this);
    projection_view_->setAlignment(Qt::AlignCenter);
    layout->addWidget(projection_view_);
}

Chart3D::~Chart3D() = default; // the container, a child, deletes the surface window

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

namespace {

// Smallest and largest value, as std::minmax_element gives them for finite values, in lanes the
// compiler can keep in vector registers.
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

} // namespace

QImage Chart3D::draw_projection(const Chart3D_Record& r_, QSize size) {
    QImage image(size, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int b = 0; b < kBands; ++b)
        table << band_colour(b);
    table << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    image.setColorTable(table);
    image.fill(kPlainIndex);
    const Chart3D_Grid& g = r_.grid;
    if (g.count1 < 1 || g.count2 < 1 || g.values.size() != std::size_t(g.count1) * std::size_t(g.count2))
        return image;

    const bool legend = r_.options[Legend];
    const int legend_width = legend ? std::min(size.width() / 5, 120) : 0;
    const int margin = 4;
    const int w = size.width() - legend_width - 2 * margin, h = size.height() - 2 * margin;
    if (w < 1 || h < 1) return image;

    const auto [lo, hi] = value_range(g.values);
    const float step = (hi - lo) / kBands;
    const float per_value = step > 0 ? 1.0f / step : 0.0f; // equal values: one band
    auto band = [&](float v) -> std::uint8_t {
        const int b = static_cast<int>((v - lo) * per_value);
        return static_cast<std::uint8_t>(b < kBands - 1 ? b : kBands - 1);
    };
    // Bands per grid point first, then pixels through the nearest grid point.
    std::vector<std::uint8_t> bands(g.values.size());
    std::transform(g.values.begin(), g.values.end(), bands.begin(), band);
    const std::vector<std::int32_t> col = nearest(positions(g.origin1, g.spacing1, g.count1), w);
    // The second axis grows upwards.
    std::vector<std::int32_t> row = nearest(positions(g.origin2, g.spacing2, g.count2), h);
    std::reverse(row.begin(), row.end());
    const bool zones = r_.options[Zones];
    const bool contour = r_.options[Contour];
    // A pixel whose right neighbour shows the next grid point (the last pixel has none).
    std::vector<std::uint8_t> next_point(std::size_t(w), 0);
    for (int x = 0; x + 1 < w; ++x)
        next_point[std::size_t(x)] = col[std::size_t(x + 1)] != col[std::size_t(x)];
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y + margin) + margin;
        const std::uint8_t* here = bands.data() + std::size_t(row[std::size_t(y)]) * std::size_t(g.count1);
        const std::uint8_t* below =
            y + 1 < h ? bands.data() + std::size_t(row[std::size_t(y + 1)]) * std::size_t(g.count1) : here;
        for (int x = 0; x < w; ++x)
            line[x] = zones ? here[col[std::size_t(x)]] : uchar(kPlainIndex);
        if (!contour) continue;
        for (int x = 0; x < w; ++x) {
            const std::size_t c = std::size_t(col[std::size_t(x)]);
            const std::uint8_t b = here[c];
            const bool edge = (next_point[std::size_t(x)] && here[col[std::size_t(x + 1)]] != b) ||
                              (below != here && below[c] != b);
            if (edge) line[x] = uchar(kContourIndex);
        }
    }
    if (legend) {
        QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        QPainter p(&rgb);
        const int x0 = size.width() - legend_width + margin;
        const int box = std::max(4, (h - 2 * margin) / kBands);
        for (int b = 0; b < kBands; ++b) {
            const int top = margin + (kBands - 1 - b) * box;
            p.fillRect(x0, top, 14, box - 1, QColor(band_colour(b)));
            p.drawText(x0 + 18, top + box - 2, QString::number(lo + step * b, 'g', 4));
        }
        p.end();
        return rgb;
    }
    return image;
}

void Chart3D::draw_surface() {
    if (!graph_) {
        graph_ = new Q3DSurface;
        series_ = new QSurface3DSeries;
        graph_->addSeries(series_);
        surface_container_ = QWidget::createWindowContainer(graph_, this);
        layout()->addWidget(surface_container_);
    }
    const Chart3D_Grid& g = r_.grid;
    auto* array = new QSurfaceDataArray;
    if (g.count1 >= 1 && g.count2 >= 1 && g.values.size() == std::size_t(g.count1) * std::size_t(g.count2)) {
        const std::vector<double> xs = positions(g.origin1, g.spacing1, g.count1);
        const std::vector<double> zs = positions(g.origin2, g.spacing2, g.count2);
        array->reserve(g.count2);
        for (std::int32_t b = 0; b < g.count2; ++b) {
            auto* row = new QSurfaceDataRow(g.count1);
            for (std::int32_t a = 0; a < g.count1; ++a)
                (*row)[a].setPosition(QVector3D(float(xs[std::size_t(a)]),
                                                g.values[std::size_t(b) * std::size_t(g.count1) + std::size_t(a)],
                                                float(zs[std::size_t(b)])));
            array->append(row);
        }
    }
    series_->dataProxy()->resetArray(array);
    QSurface3DSeries::DrawFlags flags;
    if (r_.options[Mesh]) flags |= QSurface3DSeries::DrawWireframe;
    if (r_.options[Shaded]) flags |= QSurface3DSeries::DrawSurface;
    if (!flags) flags = QSurface3DSeries::DrawSurface;
    series_->setDrawMode(flags);
    graph_->axisX()->setTitle(r_.axis_titles[0]);
    graph_->axisZ()->setTitle(r_.axis_titles[1]);
    graph_->axisY()->setTitle(r_.axis_titles[2]);
    for (QValue3DAxis* a : {graph_->axisX(), graph_->axisY(), graph_->axisZ()})
        a->setTitleVisible(true);
    graph_->setTitle(r_.header_text);
    graph_->scene()->activeCamera()->setCameraPosition(float(r_.rotation_z), float(r_.rotation_x));
}

void Chart3D::redraw() {
    ++r_.redraws;
    if (projection()) {
        if (surface_container_) surface_container_->hide();
        projection_view_->show();
        projection_view_->setPixmap(QPixmap::fromImage(projection_image(size().expandedTo(QSize(200, 150)))));
        return;
    }
    projection_view_->hide();
    draw_surface();
    surface_container_->show();
}

void Chart3D::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (projection() && !r_.batch && r_.redraws > 0)
        projection_view_->setPixmap(QPixmap::fromImage(projection_image(size().expandedTo(QSize(200, 150)))));
}

QImage Chart3D::picture() {
    const QSize s = size().expandedTo(QSize(200, 150));
    if (projection() || !graph_) return projection_image(s);
    return graph_->renderToImage(0, s);
}

bool Chart3D::print() {
    ++r_.prints;
    return print_page_picture(picture());
}

} // namespace qx::charts
