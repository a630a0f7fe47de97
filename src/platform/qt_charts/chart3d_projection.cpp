// The 3-D chart's 2-D projection: the cells' picture, an indexed image whose every pixel shows the band
// (or contour line) of the grid point nearest its centre, and the chart round it: frame, grid lines,
// scales and axis titles. It takes the grid's positions, value range and band colours from
// chart3d_levels.cpp, the canvas from chart3d_raster.h and the fonts, numbers and their placing from
// chart3d_labels.cpp.
#include "platform/qt_charts/chart3d_internal.h"
#include "platform/qt_charts/chart3d_labels.h"
#include "platform/qt_charts/chart3d_raster.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qx::charts {

using namespace chart3d_detail;

namespace {

constexpr int kContourIndex = kBands;   // colour-table entry of contour lines
constexpr int kPlainIndex = kBands + 1; // entry of cells without zones

// For each of `pixels` pixels spanning [lo, hi], the index of the nearest grid line (the later of two
// as near).
void nearest(const std::vector<double>& p, int pixels, std::vector<std::int32_t>& out) {
    out.assign(static_cast<std::size_t>(std::max(pixels, 0)), 0);
    if (p.empty()) return;
    const double lo = p.front(), hi = p.back();
    std::size_t g = 0;
    for (int x = 0; x < pixels; ++x) {
        const double c = pixels > 1 ? lo + (hi - lo) * x / (pixels - 1) : lo;
        while (g + 1 < p.size() && std::fabs(p[g + 1] - c) <= std::fabs(p[g] - c))
            ++g;
        out[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(g);
    }
}

// Loops over blocks of a fixed count of lanes, which the compiler keeps in vector registers.
constexpr std::size_t kLanes = 16;

std::uint8_t band_of(float v, float lo, float per_value) {
    const int k = static_cast<int>((v - lo) * per_value);
    return static_cast<std::uint8_t>(k < kBands - 1 ? k : kBands - 1);
}

// The bands of n values (lo the smallest value, per_value bands per unit; the last band takes the
// rest).
void bands_of(const float* __restrict v, std::size_t n, float lo, float per_value,
              std::uint8_t* __restrict out) {
    std::size_t a = 0;
    for (; a + kLanes <= n; a += kLanes)
        for (std::size_t l = 0; l < kLanes; ++l)
            out[a + l] = band_of(v[a + l], lo, per_value);
    for (; a < n; ++a)
        out[a] = band_of(v[a], lo, per_value);
}

// The bands of the values at `at[0]` to `at[n - 1]`.
void bands_through(const float* __restrict v, const std::int32_t* __restrict at, std::size_t n, float lo,
                   float per_value, std::uint8_t* __restrict out) {
    for (std::size_t x = 0; x < n; ++x)
        out[x] = band_of(v[at[x]], lo, per_value);
}

// Where pixels show consecutive grid points: pixels `x` to `x + length - 1` show the points from
// `at[x]` on.
struct Run {
    std::int32_t x, length;
};

// The runs of at least kLanes pixels through consecutive grid points of `at` (n pixels).
void consecutive_runs(const std::int32_t* at, std::size_t n, std::vector<Run>& runs) {
    runs.clear();
    std::size_t x = 0;
    while (x < n) {
        std::size_t end = x + 1;
        while (end < n && at[end] == at[end - 1] + 1)
            ++end;
        if (end - x >= kLanes) runs.push_back({std::int32_t(x), std::int32_t(end - x)});
        x = end;
    }
}

// out[x] = from[at[x]] for the n pixels, the runs copied whole.
void pick(const std::uint8_t* __restrict from, const std::int32_t* __restrict at, std::size_t n,
          const std::vector<Run>& runs, std::uint8_t* __restrict out) {
    std::size_t x = 0;
    for (const Run& r : runs) {
        for (; x < std::size_t(r.x); ++x)
            out[x] = from[at[x]];
        std::memcpy(out + x, from + at[x], std::size_t(r.length));
        x += std::size_t(r.length);
    }
    for (; x < n; ++x)
        out[x] = from[at[x]];
}

// One row of n pixels of the projection with contours: the pixels' bands `here`, those of the row
// below `under`; a pixel whose right neighbour or the pixel below shows another band is on a line,
// the others show their band (zones) or the plain colour.
void contour_row(const std::uint8_t* __restrict here, const std::uint8_t* __restrict under, std::size_t n,
                 bool zones, std::uint8_t* __restrict line) {
    const std::uint8_t keep = zones ? 0xff : 0, plain = zones ? 0 : kPlainIndex;
    const std::size_t last = n - 1;
    std::size_t x = 0;
    for (; x + kLanes <= last; x += kLanes)
        for (std::size_t l = 0; l < kLanes; ++l) {
            const std::uint8_t b = here[x + l];
            const std::uint8_t edge =
                std::uint8_t(-std::uint8_t((here[x + l + 1] != b) | (under[x + l] != b)));
            line[x + l] = std::uint8_t((edge & kContourIndex) | (~edge & ((b & keep) | plain)));
        }
    for (; x <= last; ++x) {
        const std::uint8_t b = here[x];
        const bool edge = (x < last && here[x + 1] != b) || under[x] != b;
        line[x] = edge ? std::uint8_t(kContourIndex) : std::uint8_t((b & keep) | plain);
    }
}

} // namespace

QImage Chart3D::draw_projection(const Chart3D_Record& r, QSize size) {
    QImage image;
    draw_projection(r, size, image);
    return image;
}

void Chart3D::draw_projection(const Chart3D_Record& r_, QSize size, QImage& image) {
    if (image.size() != size || image.format() != QImage::Format_Indexed8)
        image = QImage(size, QImage::Format_Indexed8);
    if (image.colorCount() != kBands + 2) {
        QList<QRgb> table;
        for (int b = 0; b < kBands; ++b)
            table << band_colour(b);
        table << qRgb(0, 0, 0) << qRgb(255, 255, 255);
        image.setColorTable(table);
    }
    const Chart3D_Grid& g = r_.grid;
    const int margin = 4;
    const int w = size.width() - 2 * margin, h = size.height() - 2 * margin;
    if (g.count1 < 1 || g.count2 < 1 || g.values.size() != std::size_t(g.count1) * std::size_t(g.count2) ||
        w < 1 || h < 1) {
        image.fill(kPlainIndex);
        return;
    }
    // The margin round the cells.
    const std::size_t width = std::size_t(size.width());
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        if (y < margin || y >= margin + h) {
            std::memset(line, kPlainIndex, width);
        } else {
            std::memset(line, kPlainIndex, margin);
            std::memset(line + margin + w, kPlainIndex, width - std::size_t(margin + w));
        }
    }

    const auto [lo, hi] = value_range(g.values);
    const float step = (hi - lo) / kBands;
    const float per_value = step > 0 ? 1.0f / step : 0.0f; // equal values: one band
    const bool zones = r_.options[Zones];
    const bool contour = r_.options[Contour];
    // Each pixel takes the grid point nearest its centre: the cell under it. Cells smaller than a
    // pixel are thus painted one pixel at a time, and only the grid points under a pixel centre are
    // read.
    thread_local std::vector<std::int32_t> col, row;
    thread_local std::vector<std::uint8_t> lines;
    thread_local std::vector<double> at;
    positions(g.origin1, g.spacing1, g.count1, at);
    nearest(at, w, col);
    // The second axis grows upwards.
    positions(g.origin2, g.spacing2, g.count2, at);
    nearest(at, h, row);
    std::reverse(row.begin(), row.end());
    if (!zones && !contour) {
        for (int y = 0; y < h; ++y)
            std::memset(image.scanLine(y + margin) + margin, kPlainIndex, std::size_t(w));
        return;
    }
    // The bands of the pixels of one row of grid points. Where the grid is not much wider than the
    // picture, the bands of the whole row are taken first, then those of the grid points under the
    // pixels.
    const std::int32_t* cols = col.data();
    const std::size_t n1 = std::size_t(g.count1);
    const bool whole_rows = n1 <= 2 * std::size_t(w);
    thread_local std::vector<std::uint8_t> point_bands;
    thread_local std::vector<Run> runs;
    if (whole_rows) {
        point_bands.resize(n1);
        consecutive_runs(cols, std::size_t(w), runs);
    }
    auto band_row = [&](std::int32_t b, std::uint8_t* out) {
        const float* v = g.values.data() + std::size_t(b) * n1;
        if (whole_rows) {
            bands_of(v, n1, lo, per_value, point_bands.data());
            pick(point_bands.data(), cols, std::size_t(w), runs, out);
        } else {
            bands_through(v, cols, std::size_t(w), lo, per_value, out);
        }
    };
    if (!contour) {
        for (int y = 0; y < h; ++y) {
            uchar* line = image.scanLine(y + margin) + margin;
            if (y > 0 && row[std::size_t(y)] == row[std::size_t(y - 1)])
                std::memcpy(line, image.constScanLine(y - 1 + margin) + margin, std::size_t(w));
            else
                band_row(row[std::size_t(y)], line);
        }
        return;
    }
    // Contours: a pixel is on a line when its right neighbour or the pixel below shows another band
    // (pixels showing the same grid point show the same band). Two rows of bands: this and the next.
    lines.resize(2 * std::size_t(w));
    std::uint8_t* here = lines.data();
    std::uint8_t* below = here + w;
    band_row(row[0], here);
    for (int y = 0; y < h; ++y) {
        const bool next = y + 1 < h && row[std::size_t(y + 1)] != row[std::size_t(y)];
        if (next) band_row(row[std::size_t(y + 1)], below);
        const std::uint8_t* under = next ? below : here;
        contour_row(here, under, std::size_t(w), zones, image.scanLine(y + margin) + margin);
        if (next) std::swap(here, below);
    }
}

void chart3d_detail::draw_projection_chart(Canvas& c, const Chart3D_Record& r, const QRect& area,
                                           const QRect& bounds, const Extent& e1, const Extent& e2,
                                           bool show_value_title) {
    const QFont font = label_font();
    const QFontMetrics fm(font);
    // Room for the scales and titles: left of and below the picture.
    const QRect room = area.adjusted(fm.height() + fm.horizontalAdvance(QStringLiteral("-000000")) + 14,
                                     show_value_title ? fm.height() + 10 : 10, -14, -(2 * fm.height() + 16));
    if (room.width() < 8 || room.height() < 8) return;
    // The first axis's length in per cent of the second's.
    const double ratio = r.x_scale > 0 ? r.x_scale / 100.0 : 1.0;
    int w = room.width(), h = static_cast<int>(std::lrint(w / ratio));
    if (h > room.height()) {
        h = room.height();
        w = std::max(1, static_cast<int>(std::lrint(h * ratio)));
    }
    const QRect plot(room.left() + (room.width() - w) / 2, room.top() + (room.height() - h) / 2, w, h);
    // The cells' image keeps a margin of four pixels around them.
    // The picture's pixels are kept from one redraw to the next.
    thread_local QImage image;
    Chart3D::draw_projection(r, plot.size() + QSize(8, 8), image);
    c.image(plot.topLeft() - QPoint(4, 4), image, QRectF(plot));

    auto x_at = [&](double v) { return plot.left() + (v - e1.lo) / e1.span() * (plot.width() - 1); };
    auto y_at = [&](double v) { return plot.bottom() - (v - e2.lo) / e2.span() * (plot.height() - 1); };
    const std::vector<double> ticks1 = nice_ticks(e1.lo, e1.hi, std::max(2, plot.width() / 80));
    const std::vector<double> ticks2 = nice_ticks(e2.lo, e2.hi, std::max(2, plot.height() / 50));
    // Grid lines of the X and Y axis in their one plane, XY.
    if (r.grid_lines[0])
        for (double t : ticks1)
            c.line(Role::Grid, QPointF(x_at(t), plot.top()), QPointF(x_at(t), plot.bottom()), kGridColour,
                   true);
    if (r.grid_lines[2])
        for (double t : ticks2)
            c.line(Role::Grid, QPointF(plot.left(), y_at(t)), QPointF(plot.right(), y_at(t)), kGridColour,
                   true);
    const QPointF corners[4] = {plot.bottomLeft(), plot.bottomRight(), plot.topRight(), plot.topLeft()};
    for (int n = 0; n < 4; ++n)
        c.line(Role::Axis, corners[n], corners[(n + 1) % 4], kLineColour);
    std::vector<Scale> scales(2);
    scales[0].axis = 0;
    scales[0].a = plot.bottomLeft();
    scales[0].b = plot.bottomRight();
    scales[0].out = QPointF(0, 1);
    for (double t : ticks1) {
        c.line(Role::Axis, QPointF(x_at(t), plot.bottom()), QPointF(x_at(t), plot.bottom() + 4), kLineColour,
               false, -1, 0, 0);
        scales[0].texts.push_back(number_label(t));
        scales[0].centres.push_back(QPointF(x_at(t), plot.bottom() + 6 + fm.height() / 2.0));
    }
    scales[1].axis = 1;
    scales[1].a = plot.bottomLeft();
    scales[1].b = plot.topLeft();
    scales[1].out = QPointF(-1, 0);
    int widest = 0;
    for (double t : ticks2) {
        const QString label = number_label(t);
        widest = std::max(widest, fm.horizontalAdvance(label));
        c.line(Role::Axis, QPointF(plot.left() - 4, y_at(t)), QPointF(plot.left(), y_at(t)), kLineColour,
               false, -1, 0, 1);
        scales[1].texts.push_back(label);
        scales[1].centres.push_back(QPointF(plot.left() - 7 - fm.horizontalAdvance(label) / 2.0, y_at(t)));
    }
    draw_numbers(c, scales, font, bounds);
    // A title that would meet a text or line moves off it, away from the picture or along its side;
    // where no place is clear it is left out, and so is the title of an axis showing no numbers.
    auto title = [&](int axis, QPointF at, bool vertical, std::initializer_list<QPointF> ways) {
        if (axis < 2 && scales[std::size_t(axis)].drawn.empty()) return;
        const QString& t = r.axis_titles[std::size_t(axis)];
        bool found = false;
        const QPointF place = c.free_place(at, t, font, bounds, vertical, ways, 200, &found);
        if (found) c.text(Role::AxisTitle, place, t, font, bounds, vertical, axis);
    };
    title(0, QPointF(plot.center().x(), plot.bottom() + 10 + fm.height() * 1.5), false,
          {QPointF(0, 1), QPointF(1, 0), QPointF(-1, 0)});
    title(1, QPointF(plot.left() - 12 - widest - fm.height() / 2.0, plot.center().y()), true,
          {QPointF(-1, 0), QPointF(0, -1), QPointF(0, 1)});
    if (show_value_title)
        title(2,
              QPointF(plot.right() - fm.horizontalAdvance(r.axis_titles[2]) / 2.0,
                      plot.top() - 4 - fm.height() / 2.0),
              false, {QPointF(0, -1), QPointF(-1, 0)});
}

} // namespace qx::charts
