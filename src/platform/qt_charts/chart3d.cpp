#include "platform/qt_charts/chart3d.h"

#include "platform/numbers.h"
#include "platform/qt/printer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::charts {

namespace {

constexpr int kBands = 10;
constexpr int kContourIndex = kBands;   // colour-table entry of contour lines
constexpr int kPlainIndex = kBands + 1; // entry of cells without zones

// Ten colours from blue through green to red.
QRgb band_colour(int band) {
    const double t = band / double(kBands - 1);
    return QColor::fromHsvF(static_cast<float>((1.0 - t) * 240.0 / 360.0), 0.85f, 0.95f).rgb();
}

// The grid-line coordinates of one axis.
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

namespace {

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

// ---- Levels ----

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

namespace {

using Role = Chart3D_Role;

const QColor kLineColour(0, 0, 0);
const QColor kMeshColour(40, 40, 40);
const QColor kFrameColour(150, 150, 150);
const QColor kGridColour(175, 175, 175);
const QColor kPlainColour(255, 255, 255);
const QColor kShadedColour(200, 212, 235);
const QColor kWallColour(175, 175, 175);
// The least room between two texts, pixels.
constexpr double kTextGap = 2;

// Where the chart draws: the painter, and the list of primitives when one is kept.
class Canvas {
public:
    Canvas(QPainter& p, std::vector<Chart3D_Shape>* shapes) : p_(p), shapes_(shapes) {
        p_.setPen(pen_);
        p_.setBrush(Qt::NoBrush);
    }

    bool recording() const { return shapes_ != nullptr; }

    void polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell = -1, int band = -1,
                 double depth = 0) {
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

    // A polygon filled and outlined in one go (a cell with its mesh all round).
    void outlined(Role role, const QPointF* pts, int n, const QColor& fill, const QColor& outline, int cell,
                  int band, double depth) {
        if (layer_open_) {
            QPoint corners[12];
            n = round_corners(pts, n, corners);
            layer_polygon(corners, n, fill.rgb());
            for (int k = 0; k < n; ++k)
                layer_line(corners[k], corners[(k + 1) % n], outline.rgb(), false);
            record_polygon(role, pts, n, fill, cell, band, depth);
            return;
        }
        use(Qt::SolidLine, outline);
        if (brush_ != fill) {
            brush_ = fill;
            p_.setBrush(fill);
        }
        draw_convex(pts, n);
        record_polygon(role, pts, n, fill, cell, band, depth);
    }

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
    void open_layer(const QRect& area) {
        const int type = p_.device() ? p_.device()->devType() : 0;
        if (type != QInternal::Image && type != QInternal::Widget && type != QInternal::Pixmap) return;
        if (p_.deviceTransform().type() > QTransform::TxTranslate || area.isEmpty()) return;
        if (p_.testRenderHint(QPainter::Antialiasing)) return;
        QImage& layer = layer_image();
        if (layer.width() < area.width() || layer.height() < area.height()) {
            layer = QImage(area.size().expandedTo(layer.size()), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
        }
        layer_area_ = area;
        bits_ = reinterpret_cast<QRgb*>(layer.bits());
        stride_ = std::size_t(layer.bytesPerLine()) / sizeof(QRgb);
        left_ = top_ = INT_MAX;
        right_ = bottom_ = INT_MIN;
        layer_open_ = true;
    }

    void close_layer() {
        if (!layer_open_) return;
        layer_open_ = false;
        if (left_ > right_ || top_ > bottom_) return;
        const QRect dirty(QPoint(left_, top_), QPoint(right_, bottom_));
        p_.drawImage(dirty.topLeft() + layer_area_.topLeft(), layer_image(), dirty);
        // Left clear for the next picture.
        for (int y = top_; y <= bottom_; ++y)
            std::fill(row(y) + left_, row(y) + right_ + 1, QRgb(0));
    }

    // Records a polygon drawn (when recording).
    void record_polygon(Role role, const QPointF* pts, int n, const QColor& fill, int cell, int band,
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

    // Records a line drawn as part of an outline.
    void record_line(Role role, QPointF a, QPointF b, const QColor& colour, int cell, double depth,
                     bool dashed = false, int axis = -1) {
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

    void line(Role role, QPointF a, QPointF b, const QColor& colour, bool dashed = false, int cell = -1,
              double depth = 0, int axis = -1) {
        if (layer_open_) {
            layer_line(a.toPoint(), b.toPoint(), colour.rgb(), dashed);
        } else {
            use(dashed ? Qt::DashLine : Qt::SolidLine, colour);
            p_.drawLine(a.toPoint(), b.toPoint());
        }
        record_line(role, a, b, colour, cell, depth, dashed, axis);
    }

    // Text centred on `centre`, kept inside `bounds`; `vertical` reads upwards. `axis` is the axis
    // whose number or title it is. Returns the text's box.
    QRectF text(Role role, QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                bool vertical = false, int axis = -1) {
        if (t.isEmpty()) return {};
        const Text_Place at = place_text(centre, t, font, bounds, vertical);
        p_.setFont(font);
        pen_ = QPen(kLineColour);
        p_.setPen(pen_);
        if (vertical) {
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

    // Where text() puts a text: its box, its size before turning, and whether it wraps.
    struct Text_Place {
        QRectF box;
        QSize size;
        bool wrap = false;
    };
    static Text_Place place_text(QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                                 bool vertical) {
        const QFontMetrics fm(font);
        Text_Place at;
        at.size = QSize(fm.horizontalAdvance(t) + 2, fm.height());
        // A text wider than the room it has goes on several lines.
        at.wrap = !vertical && at.size.width() > bounds.width();
        if (at.wrap)
            at.size =
                fm.boundingRect(QRect(0, 0, bounds.width(), 100000), Qt::AlignHCenter | Qt::TextWordWrap, t)
                    .size();
        at.box = box_at(centre, vertical ? at.size.transposed() : at.size, bounds);
        return at;
    }

    // A box of `size` centred on `centre`, moved inside `bounds`.
    static QRectF box_at(QPointF centre, QSizeF size, const QRect& bounds) {
        QRectF box(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0, size.width(),
                   size.height());
        if (box.right() > bounds.right()) box.moveRight(bounds.right());
        if (box.left() < bounds.left()) box.moveLeft(bounds.left());
        if (box.bottom() > bounds.bottom()) box.moveBottom(bounds.bottom());
        if (box.top() < bounds.top()) box.moveTop(bounds.top());
        return box;
    }

    // True when `box` comes nearer than `kTextGap` pixels to a text drawn before.
    bool meets(const QRectF& box) const {
        const QRectF grown = box.adjusted(-kTextGap, -kTextGap, kTextGap, kTextGap);
        return std::any_of(texts_.begin(), texts_.end(),
                           [&](const QRectF& t) { return grown.intersects(t); });
    }

    // `centre` moved the least distance along one of `ways` (unit vectors, tried in turn at each
    // distance) so that the text there meets none drawn before; `centre` itself when no place within
    // `reach` pixels is free.
    QPointF free_place(QPointF centre, const QString& t, const QFont& font, const QRect& bounds,
                       bool vertical, std::initializer_list<QPointF> ways, double reach) const {
        const QSizeF size = place_text(centre, t, font, bounds, vertical).box.size();
        if (!meets(box_at(centre, size, bounds))) return centre;
        for (double d = 1; d <= reach; d += 1)
            for (const QPointF& w : ways)
                if (!meets(box_at(centre + w * d, size, bounds))) return centre + w * d;
        return centre;
    }

    void image(QPointF at, const QImage& img, const QRectF& shown) {
        p_.drawImage(at, img);
        if (shapes_) {
            Chart3D_Shape s;
            s.kind = Chart3D_Shape::Polygon;
            s.role = Role::Projection;
            s.points = QPolygonF(shown);
            shapes_->push_back(std::move(s));
        }
    }

private:
    // Whole pixels take the quicker path; neighbours share their rounded corners.
    static int round_corners(const QPointF* pts, int n, QPoint* corners) {
        n = std::min(n, 12);
        for (int k = 0; k < n; ++k)
            corners[k] = pts[k].toPoint();
        return n;
    }

    void draw_convex(const QPointF* pts, int n) {
        QPoint corners[12];
        p_.drawConvexPolygon(corners, round_corners(pts, n, corners));
    }

    // The part of a line inside a rectangle (a null line when none is).
    static QLineF cut_to(const QLineF& l, const QRectF& r) {
        double t0 = 0, t1 = 1;
        const double d[2] = {l.dx(), l.dy()}, from[2] = {l.x1(), l.y1()};
        const double lo[2] = {r.left(), r.top()}, hi[2] = {r.right(), r.bottom()};
        for (int k = 0; k < 2; ++k) {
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

    // The smallest whole number not below v (v well inside the range of int).
    static int ceil_int(double v) {
        const int t = static_cast<int>(v);
        return t < v ? t + 1 : t;
    }

    static QImage& layer_image() {
        thread_local QImage layer;
        return layer;
    }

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
    void layer_polygon(const QPoint* c, int n, QRgb colour) {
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
    void layer_line(QPoint a, QPoint b, QRgb colour, bool dashed) {
        const int ox = layer_area_.left(), oy = layer_area_.top();
        const int x_end = layer_area_.right(), y_end = layer_area_.bottom();
        if (std::max(a.x(), b.x()) < ox || std::min(a.x(), b.x()) > x_end || std::max(a.y(), b.y()) < oy ||
            std::min(a.y(), b.y()) > y_end)
            return;
        // A line reaching far outside (a point seen from very near) is first cut to the area.
        const long long reach = 2LL * (layer_area_.width() + layer_area_.height());
        if (std::llabs(static_cast<long long>(b.x()) - a.x()) +
                std::llabs(static_cast<long long>(b.y()) - a.y()) >
            reach) {
            const QLineF cut = cut_to(QLineF(a, b), QRectF(layer_area_).adjusted(-1, -1, 1, 1));
            if (cut.isNull()) return;
            a = cut.p1().toPoint();
            b = cut.p2().toPoint();
        }
        const QRgb value = 0xff000000u | colour;
        trace_line(a, b, [&](int x, int y, int step) {
            if ((!dashed || step % 6 < 4) && x >= ox && x <= x_end && y >= oy && y <= y_end)
                row(y - oy)[x - ox] = value;
        });
        const int x0 = std::max(std::min(a.x(), b.x()), ox), x1 = std::min(std::max(a.x(), b.x()), x_end);
        const int y0 = std::max(std::min(a.y(), b.y()), oy), y1 = std::min(std::max(a.y(), b.y()), y_end);
        if (x0 <= x1 && y0 <= y1) touch_area(x0, y0, x1, y1);
    }

    void use(Qt::PenStyle style, const QColor& colour) {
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

    QPainter& p_;
    std::vector<Chart3D_Shape>* shapes_;
    std::vector<QRectF> texts_; // the boxes of the texts drawn
    QPen pen_{Qt::NoPen};
    QColor brush_;
    bool layer_open_ = false;
    QRect layer_area_;
    QRgb* bits_ = nullptr;
    std::size_t stride_ = 0;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0; // the part of the layer drawn on
};

QFont label_font() {
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

QFont header_font(const Chart3D_Record& r) {
    QFont f(r.header_font.isEmpty() ? QStringLiteral("Times New Roman") : r.header_font);
    f.setStyleHint(QFont::Serif);
    // Pixels of a 96-dpi screen, so that the page shows the same proportions.
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lrint((r.header_size > 0 ? r.header_size : 11) * 96.0 / 72.0))));
    f.setUnderline(r.header_underline);
    return f;
}

QString number_label(double v) {
    return QString::fromStdString(plain_text_digits(v, 5));
}

// Round scale values from a to b, about `target` of them.
std::vector<double> nice_ticks(double a, double b, int target) {
    if (!std::isfinite(a) || !std::isfinite(b)) return {};
    if (!(b > a)) return {a};
    const double raw = (b - a) / target;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / mag;
    const double step = (f < 1.5 ? 1 : f < 3 ? 2 : f < 7 ? 5 : 10) * mag;
    std::vector<double> out;
    for (double k = std::ceil(a / step - 1e-9); k * step <= b + step * 1e-9 && out.size() < 50; ++k)
        out.push_back(std::fabs(k * step) < step * 1e-9 ? 0.0 : k * step);
    return out;
}

// The grid's extent along one axis.
struct Extent {
    double lo, hi;
    double span() const { return hi > lo ? hi - lo : 1.0; }
};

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

// How far the texts' boxes reach from `from` in the direction `out` (a unit vector); `least` when
// that is farther.
double reach_of(const std::vector<QRectF>& boxes, QPointF from, QPointF out, double least) {
    double far = least;
    for (const QRectF& b : boxes)
        for (const QPointF& corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
            const QPointF d = corner - from;
            far = std::max(far, d.x() * out.x() + d.y() * out.y());
        }
    return far;
}

// Draws the numbers of the scales. An axis shorter on screen than two of its numbers shows none.
// Of the others, first each one's first and last number are drawn (moved off a text drawn before, as
// little as needed, away from the axis or along it), then each other number that meets no text
// drawn before.
void draw_numbers(Canvas& c, std::vector<Scale>& scales, const QFont& font, const QRect& bounds) {
    const QFontMetrics fm(font);
    std::vector<Scale*> shown;
    for (Scale& s : scales) {
        const QPointF d = s.b - s.a, along = s.along();
        double widest = 0;
        for (const QString& t : s.texts)
            widest = std::max(widest, std::fabs(along.x()) * (fm.horizontalAdvance(t) + 2) +
                                          std::fabs(along.y()) * fm.height());
        if (!s.texts.empty() && !(std::hypot(d.x(), d.y()) < 2 * widest)) shown.push_back(&s);
    }
    for (Scale* s : shown) {
        const std::size_t last = s->texts.size() - 1;
        for (std::size_t n = 0; n <= last; n += std::max(last, std::size_t(1))) {
            const QPointF at = c.free_place(s->centres[n], s->texts[n], font, bounds, false,
                                            {s->out, s->along(), -s->along()}, 60);
            s->drawn.push_back(c.text(Role::Scale, at, s->texts[n], font, bounds, false, s->axis));
        }
    }
    for (Scale* s : shown)
        for (std::size_t n = 1; n + 1 < s->texts.size(); ++n)
            if (!c.meets(Canvas::place_text(s->centres[n], s->texts[n], font, bounds, false).box))
                s->drawn.push_back(
                    c.text(Role::Scale, s->centres[n], s->texts[n], font, bounds, false, s->axis));
}

// The header across the top of `area`; returns its height.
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

// Width the legend needs.
int legend_width(const Chart3D_Levels& lv) {
    const QFontMetrics fm(label_font());
    int w = 0;
    for (int k = 0; k <= lv.bands; ++k)
        w = std::max(w, fm.horizontalAdvance(number_label(lv.edge(k))));
    return 16 + 6 + w + 12;
}

// The bands from the lowest (at the bottom) to the highest, the values at their edges; the caption
// above them.
void draw_legend(Canvas& c, const Chart3D_Levels& lv, const QRect& box, const QString& caption,
                 const QRect& bounds) {
    const QFont font = label_font();
    const int caption_height = caption.isEmpty() ? 0 : QFontMetrics(font).height() + 6;
    const int band_height = std::clamp((box.height() - caption_height - 20) / std::max(lv.bands, 1), 4, 24);
    const int bottom = box.top() + caption_height + 10 + band_height * lv.bands;
    if (!caption.isEmpty())
        c.text(Role::AxisTitle, QPointF(box.center().x(), box.top() + caption_height / 2.0), caption, font,
               bounds);
    const int x = box.left() + 4;
    for (int b = 0; b < lv.bands; ++b) {
        const int top = bottom - (b + 1) * band_height;
        const QPointF corners[4] = {QPointF(x, top), QPointF(x + 16, top), QPointF(x + 16, top + band_height),
                                    QPointF(x, top + band_height)};
        c.polygon(Role::LegendBand, corners, 4, chart3d_band_colour(b), -1, b);
    }
    const QFontMetrics fm(font);
    if (lv.bands == 1) {
        const QString t = number_label(lv.lo);
        c.text(Role::LegendLabel, QPointF(x + 22 + fm.horizontalAdvance(t) / 2.0, bottom - band_height / 2.0),
               t, font, bounds);
        return;
    }
    for (int k = 0; k <= lv.bands; ++k) {
        const QString t = number_label(lv.edge(k));
        c.text(Role::LegendLabel, QPointF(x + 22 + fm.horizontalAdvance(t) / 2.0, bottom - k * band_height),
               t, font, bounds);
    }
}

// ---- The 2-D projection ----

void draw_projection_chart(Canvas& c, const Chart3D_Record& r, const QRect& area, const QRect& bounds,
                           const Extent& e1, const Extent& e2, bool show_value_title) {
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
        c.line(Role::Axis, QPointF(x_at(t), plot.bottom()), QPointF(x_at(t), plot.bottom() + 4), kLineColour);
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
        c.line(Role::Axis, QPointF(plot.left() - 4, y_at(t)), QPointF(plot.left(), y_at(t)), kLineColour);
        scales[1].texts.push_back(label);
        scales[1].centres.push_back(QPointF(plot.left() - 7 - fm.horizontalAdvance(label) / 2.0, y_at(t)));
    }
    draw_numbers(c, scales, font, bounds);
    // A title that would meet a text moves off it, away from the picture or along its side.
    auto title = [&](int axis, QPointF at, bool vertical, std::initializer_list<QPointF> ways) {
        const QString& t = r.axis_titles[std::size_t(axis)];
        c.text(Role::AxisTitle, c.free_place(at, t, font, bounds, vertical, ways, 200), t, font, bounds,
               vertical, axis);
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

// ---- The surface ----

// The view: the box of the section (first axis -sx/2..sx/2, second -0.5..0.5, values -sy/2..sy/2)
// turned about Z, then Y, then X, and seen from a distance that the perspective sets.
struct Projector {
    double m[3][3];
    double distance, k;
    QPointF centre;

    QPointF at(double u, double v, double w, double& depth) const {
        const double x = m[0][0] * u + m[0][1] * v + m[0][2] * w;
        const double y = m[1][0] * u + m[1][1] * v + m[1][2] * w;
        const double z = m[2][0] * u + m[2][1] * v + m[2][2] * w;
        depth = y;
        const double f = distance / (distance + y);
        return {centre.x() + k * x * f, centre.y() - k * z * f};
    }
    QPointF at(double u, double v, double w) const {
        double d;
        return at(u, v, w, d);
    }
    // The direction (u, v, w) as the viewer sees it: the second component points away.
    std::array<double, 3> turn(double u, double v, double w) const {
        return {m[0][0] * u + m[0][1] * v + m[0][2] * w, m[1][0] * u + m[1][1] * v + m[1][2] * w,
                m[2][0] * u + m[2][1] * v + m[2][2] * w};
    }
};

Projector make_projector(const Chart3D_Record& r, double sx, double sy, const QRect& plot) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const double ax = r.rotation_x * kDegree, ay = r.rotation_y * kDegree, az = r.rotation_z * kDegree;
    const double rz[3][3] = {{std::cos(az), -std::sin(az), 0}, {std::sin(az), std::cos(az), 0}, {0, 0, 1}};
    const double ry[3][3] = {{std::cos(ay), 0, std::sin(ay)}, {0, 1, 0}, {-std::sin(ay), 0, std::cos(ay)}};
    // Turning about X tips the far side up: at 90 degrees the view looks straight down.
    const double rx[3][3] = {{1, 0, 0}, {0, std::cos(ax), -std::sin(ax)}, {0, std::sin(ax), std::cos(ax)}};
    double yz[3][3];
    Projector p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            yz[i][j] = 0;
            for (int n = 0; n < 3; ++n)
                yz[i][j] += ry[i][n] * rz[n][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            p.m[i][j] = 0;
            for (int n = 0; n < 3; ++n)
                p.m[i][j] += rx[i][n] * yz[n][j];
        }
    const double radius = 0.5 * std::sqrt(sx * sx + 1 + sy * sy);
    const double perspective = std::clamp(r.perspective, 1.0, 100.0);
    p.distance = radius * (1 + perspective);
    // The nearest point of the box's sphere still fits.
    const double reach = radius * p.distance / (p.distance - radius);
    p.k = std::max(1.0, std::min(plot.width(), plot.height()) / 2.0) / reach;
    p.centre = QPointF(plot.center());
    return p;
}

// A polygon of up to 12 corners with a value at each corner.
struct ValuePolygon {
    std::array<QPointF, 12> p;
    std::array<double, 12> v;
    int n = 0;
};

// The part of `in` whose values are at least `level` (above) or at most `level`.
void clip(const ValuePolygon& in, double level, bool above, ValuePolygon& out) {
    out.n = 0;
    auto inside = [&](double v) { return above ? v >= level : v <= level; };
    for (int i = 0; i < in.n; ++i) {
        const int j = (i + 1) % in.n;
        const bool a = inside(in.v[i]), b = inside(in.v[j]);
        if (a && out.n < 12) {
            out.p[out.n] = in.p[i];
            out.v[out.n++] = in.v[i];
        }
        if (a != b && out.n < 12) {
            const double t = (level - in.v[i]) / (in.v[j] - in.v[i]);
            out.p[out.n] = in.p[i] + (in.p[j] - in.p[i]) * t;
            out.v[out.n++] = level;
        }
    }
}

QColor shaded(const QColor& c, double f) {
    return QColor(static_cast<int>(c.red() * f), static_cast<int>(c.green() * f),
                  static_cast<int>(c.blue() * f));
}

// Sorts `items` by their member `depth` (a double), the farthest first; parts of one depth keep their
// order. A radix sort on the depth's bits: the surface's tens of thousands of parts are sorted on
// every redraw (each spin tick), where a comparison sort was the larger part of the work.
template <class T> void sort_far_to_near(std::vector<T>& items, std::vector<T>& scratch) {
    const std::size_t n = items.size();
    if (n < 2) return;
    auto key = [](const T& t) {
        std::uint64_t k;
        std::memcpy(&k, &t.depth, sizeof k);
        // Ascending as unsigned numbers for ascending depths, then turned round for the farthest first.
        k = (k & 0x8000000000000000ull) ? ~k : (k | 0x8000000000000000ull);
        return ~k;
    };
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const T& t : items) {
        const std::uint64_t k = key(t);
        for (int d = 0; d < 8; ++d)
            ++counts[std::size_t(d)][(k >> (8 * d)) & 0xff];
    }
    scratch.resize(n);
    T* from = items.data();
    T* to = scratch.data();
    for (int d = 0; d < 8; ++d) {
        auto& c = counts[std::size_t(d)];
        // A digit that all keys share changes nothing.
        if (c[(key(from[0]) >> (8 * d)) & 0xff] == n) continue;
        std::size_t sum = 0;
        for (std::size_t& v : c) {
            const std::size_t here = v;
            v = sum;
            sum += here;
        }
        for (std::size_t i = 0; i < n; ++i)
            to[c[(key(from[i]) >> (8 * d)) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data()) std::copy(from, from + n, items.data());
}

// A cell, or with "Solid" a side segment of the block, in the far-to-near order of drawing.
struct Surface_Part {
    double depth;
    std::int32_t first; // a cell's corner, or a side segment's first point: at(a, b)
    std::int32_t side;  // -1 a cell; 0 along the first axis, 1 along the second
};

// The surface's working arrays, kept from one redraw to the next: a spin redraws tens of times a
// second, and arrays made afresh each time cost a tenth of a redraw in first touches of new memory.
struct Surface_Buffers {
    std::vector<QPointF> top_points, floor_points;
    std::vector<double> top_depths;
    std::vector<std::int8_t> top_bands;
    std::vector<QRgb> cell_fill;
    std::vector<QPoint> top_pixels;
    std::vector<double> lights;
    std::vector<double> us, vs, ws;
    std::vector<Surface_Part> parts, scratch;
};

Surface_Buffers& surface_buffers() {
    thread_local Surface_Buffers buffers;
    return buffers;
}

class Surface {
public:
    Surface(Canvas& c, const Chart3D_Record& r, const Chart3D_Levels& lv, const QRect& plot,
            const QRect& bounds, const std::vector<double>& xs, const std::vector<double>& ys)
        : c_(c), r_(r), g_(r.grid), lv_(lv), bounds_(bounds), xs_(xs), ys_(ys) {
        e1_ = {xs.front(), xs.back()};
        e2_ = {ys.front(), ys.back()};
        sx_ = (r.x_scale > 0 ? r.x_scale : 1) / 100.0;
        sy_ = (r.y_scale > 0 ? r.y_scale : 1) / 100.0;
        view_ = make_projector(r, sx_, sy_, plot);
        floor_ = -sy_ / 2;
        top_ = sy_ / 2;
    }

    void draw() {
        const std::size_t n = g_.values.size();
        top_points_.resize(n);
        top_depths_.resize(n);
        us_.resize(std::size_t(g_.count1));
        vs_.resize(std::size_t(g_.count2));
        ws_.resize(n);
        for (std::int32_t a = 0; a < g_.count1; ++a)
            us_[std::size_t(a)] = u(a);
        for (std::int32_t b = 0; b < g_.count2; ++b)
            vs_[std::size_t(b)] = v(b);
        for (std::int32_t b = 0; b < g_.count2; ++b)
            for (std::int32_t a = 0; a < g_.count1; ++a) {
                const std::size_t i = std::size_t(a) + std::size_t(b) * std::size_t(g_.count1);
                ws_[i] = w(g_.values[i]);
                top_points_[i] = view_.at(us_[std::size_t(a)], vs_[std::size_t(b)], ws_[i], top_depths_[i]);
            }
        // The band of each grid point, looked up by the cells that share it.
        if (r_.options[Zones]) {
            top_bands_.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                top_bands_[i] = static_cast<std::int8_t>(lv_.band(g_.values[i]));
        }
        const bool need_floor = r_.options[Solid] || r_.options[ContouredFloor] || r_.options[ZonedFloor];
        if (need_floor) {
            floor_points_.resize(n);
            for (std::int32_t b = 0; b < g_.count2; ++b)
                for (std::int32_t a = 0; a < g_.count1; ++a)
                    floor_points_[std::size_t(a) + std::size_t(b) * std::size_t(g_.count1)] =
                        view_.at(u(a), v(b), floor_);
        }
        // Which sides of the box face the viewer.
        front_v_ = depth_of(0, -0.5, floor_) < depth_of(0, 0.5, floor_) ? -0.5 : 0.5;
        front_u_ = depth_of(-sx_ / 2, 0, floor_) < depth_of(sx_ / 2, 0, floor_) ? -sx_ / 2 : sx_ / 2;
        from_above_ = view_.turn(0, 0, 1)[1] < 0;
        draw_back_planes();
        c_.open_layer(bounds_);
        if (from_above_) draw_floor();
        draw_parts();
        if (!from_above_) draw_floor();
        c_.close_layer();
        if (r_.options[Mesh] && r_.options[HiddenLines]) draw_hidden_lines();
        draw_axes();
    }

private:
    double u(std::int32_t a) const { return ((xs_[std::size_t(a)] - e1_.lo) / e1_.span() - 0.5) * sx_; }
    double v(std::int32_t b) const { return ((ys_[std::size_t(b)] - e2_.lo) / e2_.span() - 0.5); }
    double w(double value) const {
        return lv_.hi > lv_.lo ? ((value - lv_.lo) / (lv_.hi - lv_.lo) - 0.5) * sy_ : 0.0;
    }
    double u_of(double x) const { return ((x - e1_.lo) / e1_.span() - 0.5) * sx_; }
    double v_of(double y) const { return (y - e2_.lo) / e2_.span() - 0.5; }
    double depth_of(double uu, double vv, double ww) const {
        double d;
        view_.at(uu, vv, ww, d);
        return d;
    }
    std::size_t at(std::int32_t a, std::int32_t b) const {
        return std::size_t(a) + std::size_t(b) * std::size_t(g_.count1);
    }
    // The cell of the corners `i` (grid indices, in order round it) as a polygon of `points` with the
    // grid values at its corners.
    ValuePolygon cell_polygon(const std::vector<QPointF>& points, const std::size_t (&i)[4]) const {
        ValuePolygon q;
        q.n = 4;
        for (int k = 0; k < 4; ++k) {
            q.p[k] = points[i[k]];
            q.v[k] = g_.values[i[k]];
        }
        return q;
    }

    // The grid lines of each axis in the back planes: the floor (XY), the far XZ and YZ walls.
    void draw_back_planes() {
        const double ub = -front_u_, vb = -front_v_;
        const double u0 = -sx_ / 2, u1 = sx_ / 2;
        // The frame: the floor and the two far walls.
        const QPointF f00 = view_.at(u0, -0.5, floor_), f10 = view_.at(u1, -0.5, floor_),
                      f11 = view_.at(u1, 0.5, floor_), f01 = view_.at(u0, 0.5, floor_);
        c_.line(Role::Axis, f00, f10, kFrameColour);
        c_.line(Role::Axis, f10, f11, kFrameColour);
        c_.line(Role::Axis, f11, f01, kFrameColour);
        c_.line(Role::Axis, f01, f00, kFrameColour);
        c_.line(Role::Axis, view_.at(ub, vb, floor_), view_.at(ub, vb, top_), kFrameColour);
        c_.line(Role::Axis, view_.at(-ub, vb, floor_), view_.at(-ub, vb, top_), kFrameColour);
        c_.line(Role::Axis, view_.at(ub, -vb, floor_), view_.at(ub, -vb, top_), kFrameColour);
        c_.line(Role::Axis, view_.at(ub, vb, top_), view_.at(-ub, vb, top_), kFrameColour);
        c_.line(Role::Axis, view_.at(ub, vb, top_), view_.at(ub, -vb, top_), kFrameColour);
        const std::vector<double> tx = nice_ticks(e1_.lo, e1_.hi, 5), ty = nice_ticks(e2_.lo, e2_.hi, 5),
                                  tz = nice_ticks(lv_.lo, lv_.hi, 5);
        auto grid = [&](QPointF a, QPointF b) { c_.line(Role::Grid, a, b, kGridColour, true); };
        if (r_.grid_lines[0])
            for (double t : tx)
                grid(view_.at(u_of(t), -0.5, floor_), view_.at(u_of(t), 0.5, floor_));
        if (r_.grid_lines[1])
            for (double t : tx)
                grid(view_.at(u_of(t), vb, floor_), view_.at(u_of(t), vb, top_));
        if (r_.grid_lines[2])
            for (double t : ty)
                grid(view_.at(u0, v_of(t), floor_), view_.at(u1, v_of(t), floor_));
        if (r_.grid_lines[3])
            for (double t : ty)
                grid(view_.at(ub, v_of(t), floor_), view_.at(ub, v_of(t), top_));
        if (r_.grid_lines[4])
            for (double t : tz)
                grid(view_.at(u0, vb, w(t)), view_.at(u1, vb, w(t)));
        if (r_.grid_lines[5])
            for (double t : tz)
                grid(view_.at(ub, -0.5, w(t)), view_.at(ub, 0.5, w(t)));
    }

    // The base of the block and the zones and contours projected on the floor.
    void draw_floor() {
        if (r_.options[Solid]) {
            const QPointF base[4] = {view_.at(-sx_ / 2, -0.5, floor_), view_.at(sx_ / 2, -0.5, floor_),
                                     view_.at(sx_ / 2, 0.5, floor_), view_.at(-sx_ / 2, 0.5, floor_)};
            c_.polygon(Role::Base, base, 4, shaded(kWallColour, 0.8));
        }
        if (!r_.options[ZonedFloor] && !r_.options[ContouredFloor]) return;
        for (std::int32_t b = 0; b + 1 < g_.count2; ++b)
            for (std::int32_t a = 0; a + 1 < g_.count1; ++a) {
                const std::size_t i[4] = {at(a, b), at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)};
                ValuePolygon q = cell_polygon(floor_points_, i);
                if (r_.options[ZonedFloor]) fill_zones(Role::FloorZone, q, 1.0, int(i[0]), 0, true);
                if (r_.options[ContouredFloor]) contours(Role::FloorContour, q, int(i[0]), 0);
            }
    }

    // Cells, and with "Solid" the block's sides, from the farthest to the nearest.
    void draw_parts() {
        using Part = Surface_Part;
        const bool mesh = r_.options[Mesh];
        const bool xmesh = mesh && r_.options[XMesh], ymesh = mesh && r_.options[YMesh];
        // The common cell (one colour, its mesh all round) takes its colour here, in the grid's order;
        // 0 for the others.
        const bool common = xmesh && ymesh && !r_.options[Contour];
        if (common) cell_fill_.resize(g_.values.size());
        // Each cell's light, in one pass over the grid.
        if (r_.options[Shaded]) {
            lights_.resize(g_.values.size());
            for (std::int32_t b = 0; b + 1 < g_.count2; ++b) {
                std::int32_t a = 0;
#if defined(__SSE2__)
                for (; a + 2 < g_.count1; a += 2)
                    light_pair(a, b);
#endif
                for (; a + 1 < g_.count1; ++a)
                    lights_[at(a, b)] = lighting(a, b);
            }
        }
        auto light_of = [&](std::size_t cell) { return r_.options[Shaded] ? lights_[cell] : 1.0; };
        std::vector<Part>& parts = b_.parts;
        parts.clear();
        parts.reserve(std::size_t(std::max(g_.count1 - 1, 0)) * std::size_t(std::max(g_.count2 - 1, 0)) +
                      2 * std::size_t(g_.count1 + g_.count2));
        for (std::int32_t b = 0; b + 1 < g_.count2; ++b)
            for (std::int32_t a = 0; a + 1 < g_.count1; ++a) {
                const std::size_t i[4] = {at(a, b), at(a + 1, b), at(a + 1, b + 1), at(a, b + 1)};
                parts.push_back(
                    {(top_depths_[i[0]] + top_depths_[i[1]] + top_depths_[i[2]] + top_depths_[i[3]]) / 4,
                     std::int32_t(i[0]), -1});
                if (common)
                    cell_fill_[i[0]] =
                        one_band(i) ? cell_rgb(r_.options[Zones] ? top_bands_[i[0]] : -1, light_of(i[0])) : 0;
            }
        if (r_.options[Solid]) {
            auto side = [&](std::int32_t a, std::int32_t b, int dir) {
                const std::int32_t a2 = dir == 0 ? a + 1 : a, b2 = dir == 0 ? b : b + 1;
                const double d1 = (top_depths_[at(a, b)] + top_depths_[at(a2, b2)]) / 2;
                const double d2 = (depth_of(u(a), v(b), floor_) + depth_of(u(a2), v(b2), floor_)) / 2;
                parts.push_back({(d1 + d2) / 2, std::int32_t(at(a, b)), dir});
            };
            for (std::int32_t a = 0; a + 1 < g_.count1; ++a) {
                side(a, 0, 0);
                side(a, g_.count2 - 1, 0);
            }
            for (std::int32_t b = 0; b + 1 < g_.count2; ++b) {
                side(0, b, 1);
                side(g_.count1 - 1, b, 1);
            }
        }
        sort_far_to_near(parts, b_.scratch);
        const std::size_t n1 = std::size_t(g_.count1);
        // Drawn into the layer and not recorded: the cells' corners rounded once per grid point.
        const bool fast = common && c_.layered() && !c_.recording();
        const QRgb mesh_rgb = kMeshColour.rgb();
        if (fast) {
            top_pixels_.resize(top_points_.size());
            for (std::size_t k = 0; k < top_points_.size(); ++k)
                top_pixels_[k] = top_points_[k].toPoint();
        }
        for (const Part& p : parts) {
            if (p.side >= 0) {
                draw_side(p.first % g_.count1, p.first / g_.count1, p.side, p.depth);
                continue;
            }
            const std::size_t i[4] = {std::size_t(p.first), std::size_t(p.first) + 1,
                                      std::size_t(p.first) + 1 + n1, std::size_t(p.first) + n1};
            if (common && cell_fill_[i[0]] != 0 && fast) {
                const QPoint corners[4] = {top_pixels_[i[0]], top_pixels_[i[1]], top_pixels_[i[2]],
                                           top_pixels_[i[3]]};
                c_.layer_cell(corners, cell_fill_[i[0]], mesh_rgb);
                continue;
            }
            if (common && cell_fill_[i[0]] != 0) {
                // The common cell: one colour, its mesh all round.
                const QPointF corners[4] = {top_points_[i[0]], top_points_[i[1]], top_points_[i[2]],
                                            top_points_[i[3]]};
                c_.outlined(Role::Cell, corners, 4, QColor(cell_fill_[i[0]]), kMeshColour, int(i[0]),
                            r_.options[Zones] ? top_bands_[i[0]] : -1, p.depth);
                if (c_.recording()) {
                    c_.record_line(Role::Mesh, corners[0], corners[1], kMeshColour, int(i[0]), p.depth);
                    c_.record_line(Role::Mesh, corners[3], corners[2], kMeshColour, int(i[0]), p.depth);
                    c_.record_line(Role::Mesh, corners[0], corners[3], kMeshColour, int(i[0]), p.depth);
                    c_.record_line(Role::Mesh, corners[1], corners[2], kMeshColour, int(i[0]), p.depth);
                }
                continue;
            }
            ValuePolygon q;
            q.n = 4;
            for (int k = 0; k < 4; ++k) {
                q.p[k] = top_points_[i[k]];
                q.v[k] = g_.values[i[k]];
            }
            const double light = light_of(i[0]);
            fill_zones(Role::Cell, q, light, int(i[0]), p.depth, r_.options[Zones]);
            if (r_.options[Contour]) contours(Role::Contour, q, int(i[0]), p.depth);
            if (fast) {
                // The mesh of a cell of several bands (its corners rounded as above).
                c_.layer_segment(top_pixels_[i[0]], top_pixels_[i[1]], mesh_rgb);
                c_.layer_segment(top_pixels_[i[3]], top_pixels_[i[2]], mesh_rgb);
                c_.layer_segment(top_pixels_[i[0]], top_pixels_[i[3]], mesh_rgb);
                c_.layer_segment(top_pixels_[i[1]], top_pixels_[i[2]], mesh_rgb);
                continue;
            }
            if (xmesh) {
                c_.line(Role::Mesh, q.p[0], q.p[1], kMeshColour, false, int(i[0]), p.depth);
                c_.line(Role::Mesh, q.p[3], q.p[2], kMeshColour, false, int(i[0]), p.depth);
            }
            if (ymesh) {
                c_.line(Role::Mesh, q.p[0], q.p[3], kMeshColour, false, int(i[0]), p.depth);
                c_.line(Role::Mesh, q.p[1], q.p[2], kMeshColour, false, int(i[0]), p.depth);
            }
        }
    }

    // The light falls from the viewer's upper left.
    double lighting(std::int32_t a, std::int32_t b) const {
        const double u0 = us_[std::size_t(a)], u1 = us_[std::size_t(a) + 1], v0 = vs_[std::size_t(b)],
                     v1 = vs_[std::size_t(b) + 1];
        const double w00 = ws_[at(a, b)], w10 = ws_[at(a + 1, b)], w11 = ws_[at(a + 1, b + 1)],
                     w01 = ws_[at(a, b + 1)];
        const double d1[3] = {u1 - u0, v1 - v0, w11 - w00}, d2[3] = {u0 - u1, v1 - v0, w01 - w10};
        const double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                             d1[0] * d2[1] - d1[1] * d2[0]};
        const auto t = view_.turn(n[0], n[1], n[2]);
        const double len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
        if (len <= 0) return 1.0;
        constexpr double kLight[3] = {-0.40, -0.75, 0.53};
        return 0.45 + 0.55 * std::fabs(t[0] * kLight[0] + t[1] * kLight[1] + t[2] * kLight[2]) / len;
    }

#if defined(__SSE2__)
    // lighting() of the cells (a, b) and (a + 1, b) into lights_, two at a time: each lane does the
    // same rounded operations in the same order.
    void light_pair(std::int32_t a, std::int32_t b) {
        const double* const w0 = &ws_[at(a, b)];
        const double* const w1 = &ws_[at(a, b + 1)];
        const __m128d u0 = _mm_loadu_pd(&us_[std::size_t(a)]), u1 = _mm_loadu_pd(&us_[std::size_t(a) + 1]);
        const __m128d dv = _mm_set1_pd(vs_[std::size_t(b) + 1] - vs_[std::size_t(b)]);
        const __m128d d1x = _mm_sub_pd(u1, u0), d1z = _mm_sub_pd(_mm_loadu_pd(w1 + 1), _mm_loadu_pd(w0));
        const __m128d d2x = _mm_sub_pd(u0, u1), d2z = _mm_sub_pd(_mm_loadu_pd(w1), _mm_loadu_pd(w0 + 1));
        const __m128d nx = _mm_sub_pd(_mm_mul_pd(dv, d2z), _mm_mul_pd(d1z, dv));
        const __m128d ny = _mm_sub_pd(_mm_mul_pd(d1z, d2x), _mm_mul_pd(d1x, d2z));
        const __m128d nz = _mm_sub_pd(_mm_mul_pd(d1x, dv), _mm_mul_pd(dv, d2x));
        __m128d t[3];
        for (int k = 0; k < 3; ++k) {
            const double* m = view_.m[k];
            t[k] =
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(m[0]), nx), _mm_mul_pd(_mm_set1_pd(m[1]), ny)),
                           _mm_mul_pd(_mm_set1_pd(m[2]), nz));
        }
        const __m128d len = _mm_sqrt_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(t[0], t[0]), _mm_mul_pd(t[1], t[1])), _mm_mul_pd(t[2], t[2])));
        const __m128d dot =
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(t[0], _mm_set1_pd(-0.40)), _mm_mul_pd(t[1], _mm_set1_pd(-0.75))),
                       _mm_mul_pd(t[2], _mm_set1_pd(0.53)));
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), dot);
        const __m128d lit =
            _mm_add_pd(_mm_set1_pd(0.45), _mm_div_pd(_mm_mul_pd(_mm_set1_pd(0.55), magnitude), len));
        // No light where the normal has no length: 1.
        const __m128d none = _mm_cmple_pd(len, _mm_setzero_pd());
        _mm_storeu_pd(&lights_[at(a, b)],
                      _mm_or_pd(_mm_and_pd(none, _mm_set1_pd(1.0)), _mm_andnot_pd(none, lit)));
    }
#endif

    // True when the cell of the four grid points `i` shows one colour: no zones, or all its corners
    // in one band.
    bool one_band(const std::size_t (&i)[4]) const {
        if (!r_.options[Zones]) return true;
        const std::int8_t b = top_bands_[i[0]];
        return top_bands_[i[1]] == b && top_bands_[i[2]] == b && top_bands_[i[3]] == b;
    }

    // cell_colour(band, light).rgb(), without a colour object per cell.
    QRgb cell_rgb(int band, double light) const {
        static const std::array<QRgb, kBands> bands = [] {
            std::array<QRgb, kBands> c;
            for (int b = 0; b < kBands; ++b)
                c[std::size_t(b)] = chart3d_band_colour(b).rgb();
            return c;
        }();
        const QRgb base = band >= 0 ? bands[std::size_t(std::min(band, kBands - 1))]
                                    : (r_.options[Shaded] ? kShadedColour : kPlainColour).rgb();
        if (!(light < 1.0)) return base;
        return qRgb(static_cast<int>(qRed(base) * light), static_cast<int>(qGreen(base) * light),
                    static_cast<int>(qBlue(base) * light));
    }

    // The polygon filled in its bands' colours ("Zones"), or in one plain colour.
    void fill_zones(Role role, const ValuePolygon& q, double light, int cell, double depth, bool zones) {
        if (!zones) {
            c_.polygon(role, q.p.data(), q.n, QColor(cell_rgb(-1, light)), cell, -1, depth);
            return;
        }
        double lo = q.v[0], hi = q.v[0];
        for (int k = 1; k < q.n; ++k) {
            lo = std::min(lo, q.v[k]);
            hi = std::max(hi, q.v[k]);
        }
        const int b0 = lv_.band(lo), b1 = lv_.band(hi);
        ValuePolygon upper, part;
        for (int band = b0; band <= b1; ++band) {
            const ValuePolygon* from = &q;
            if (band > b0) {
                clip(*from, lv_.edge(band), true, upper);
                from = &upper;
            }
            if (band < b1) {
                clip(*from, lv_.edge(band + 1), false, part);
                from = &part;
            }
            c_.polygon(role, from->p.data(), from->n, QColor(cell_rgb(band, light)), cell, band, depth);
        }
    }

    // Contour lines through the polygon (a cell's four corners) at the inner levels.
    void contours(Role role, const ValuePolygon& q, int cell, double depth) {
        for (int k = 1; k < lv_.bands; ++k) {
            const double level = lv_.edge(k);
            QPointF hits[4];
            int n = 0;
            for (int i = 0; i < q.n && n < 4; ++i) {
                const int j = (i + 1) % q.n;
                if ((q.v[i] < level) != (q.v[j] < level)) {
                    const double t = (level - q.v[i]) / (q.v[j] - q.v[i]);
                    hits[n++] = q.p[i] + (q.p[j] - q.p[i]) * t;
                }
            }
            for (int h = 0; h + 1 < n; h += 2)
                c_.line(role, hits[h], hits[h + 1], kLineColour, false, cell, depth);
        }
    }

    // One side segment of the block, from the surface's edge down to the floor.
    void draw_side(std::int32_t a, std::int32_t b, int dir, double depth) {
        const std::int32_t a2 = dir == 0 ? a + 1 : a, b2 = dir == 0 ? b : b + 1;
        const QPointF pts[4] = {top_points_[at(a, b)], top_points_[at(a2, b2)], floor_points_[at(a2, b2)],
                                floor_points_[at(a, b)]};
        // The side's outward normal decides its light.
        const double nu = dir == 1 ? (a == 0 ? -1 : 1) : 0, nv = dir == 0 ? (b == 0 ? -1 : 1) : 0;
        const auto t = view_.turn(nu, nv, 0);
        const double light = 0.55 + 0.4 * std::fabs(t[0] * -0.40 + t[1] * -0.75);
        c_.polygon(Role::Wall, pts, 4, shaded(kWallColour, light), int(at(a, b)), -1, depth);
        c_.line(Role::Wall, pts[0], pts[3], kMeshColour, false, int(at(a, b)), depth);
        c_.line(Role::Wall, pts[1], pts[2], kMeshColour, false, int(at(a, b)), depth);
        c_.line(Role::Wall, pts[2], pts[3], kMeshColour, false, int(at(a, b)), depth);
    }

    // "Hidden Lines": every mesh line once more, dashed, over the picture; lines already seen stay
    // whole, those of hidden cells show dashed.
    void draw_hidden_lines() {
        const bool xmesh = r_.options[XMesh], ymesh = r_.options[YMesh];
        for (std::int32_t b = 0; b < g_.count2; ++b)
            for (std::int32_t a = 0; a < g_.count1; ++a) {
                if (xmesh && a + 1 < g_.count1)
                    c_.line(Role::HiddenMesh, top_points_[at(a, b)], top_points_[at(a + 1, b)], kMeshColour,
                            true, int(at(a, b)));
                if (ymesh && b + 1 < g_.count2)
                    c_.line(Role::HiddenMesh, top_points_[at(a, b)], top_points_[at(a, b + 1)], kMeshColour,
                            true, int(at(a, b)));
            }
    }

    // The three axes on the block's near edges with their scales and titles: first the axes, then
    // their numbers, then the titles beyond the numbers.
    void draw_axes() {
        const QFont font = label_font();
        const QFontMetrics fm(font);
        const QPointF middle = view_.at(0, 0, 0);
        const double vb = -front_v_;
        std::vector<Scale> scales(3);
        auto axis = [&](int k, QPointF a, QPointF b, const std::vector<double>& ticks, auto place) {
            Scale& s = scales[std::size_t(k)];
            s.axis = k;
            s.a = a;
            s.b = b;
            c_.line(Role::Axis, a, b, kLineColour, false, -1, 0, k);
            QPointF out = (a + b) / 2 - middle;
            // The value axis stands upright: its numbers and title go beside it.
            if (k == 2) out = QPointF(out.x() >= 0 ? 1 : -1, 0);
            const double len = std::hypot(out.x(), out.y());
            s.out = len > 0 ? out / len : QPointF(0, 1);
            for (double t : ticks) {
                const QPointF p = place(t);
                const QString label = number_label(t);
                const double half = std::fabs(s.out.x()) * (fm.horizontalAdvance(label) / 2.0) +
                                    std::fabs(s.out.y()) * (fm.height() / 2.0);
                c_.line(Role::Axis, p, p + s.out * 4, kLineColour);
                s.texts.push_back(label);
                s.centres.push_back(p + s.out * (7 + half));
            }
        };
        axis(0, view_.at(-sx_ / 2, front_v_, floor_), view_.at(sx_ / 2, front_v_, floor_),
             nice_ticks(e1_.lo, e1_.hi, 5), [&](double t) { return view_.at(u_of(t), front_v_, floor_); });
        axis(1, view_.at(front_u_, -0.5, floor_), view_.at(front_u_, 0.5, floor_),
             nice_ticks(e2_.lo, e2_.hi, 5), [&](double t) { return view_.at(front_u_, v_of(t), floor_); });
        axis(2, view_.at(front_u_, vb, floor_), view_.at(front_u_, vb, top_),
             lv_.hi > lv_.lo ? nice_ticks(lv_.lo, lv_.hi, 5) : std::vector<double>{lv_.lo},
             [&](double t) { return view_.at(front_u_, vb, w(t)); });
        draw_numbers(c_, scales, font, bounds_);
        for (const Scale& s : scales) {
            const QString& title = r_.axis_titles[std::size_t(s.axis)];
            const bool sideways = s.axis == 2; // reads upwards beside the value axis
            const QPointF mid = (s.a + s.b) / 2;
            const double half = sideways ? fm.height() / 2.0
                                         : std::fabs(s.out.x()) * (fm.horizontalAdvance(title) / 2.0) +
                                               std::fabs(s.out.y()) * (fm.height() / 2.0);
            // Beyond the numbers drawn (a slanting axis puts some farther out than others).
            const QPointF at = mid + s.out * (reach_of(s.drawn, mid, s.out, 7) + 5 + half);
            c_.text(Role::AxisTitle,
                    c_.free_place(at, title, font, bounds_, sideways, {s.out, s.along(), -s.along()}, 200),
                    title, font, bounds_, sideways, s.axis);
        }
    }

    Canvas& c_;
    const Chart3D_Record& r_;
    const Chart3D_Grid& g_;
    const Chart3D_Levels& lv_;
    QRect bounds_;
    const std::vector<double>& xs_;
    const std::vector<double>& ys_;
    Extent e1_{}, e2_{};
    double sx_ = 1, sy_ = 1, floor_ = 0, top_ = 0;
    double front_u_ = 0, front_v_ = 0;
    bool from_above_ = true;
    Projector view_{};
    Surface_Buffers& b_ = surface_buffers();
    std::vector<QPointF>&top_points_ = b_.top_points, &floor_points_ = b_.floor_points;
    std::vector<double>& top_depths_ = b_.top_depths;
    std::vector<std::int8_t>& top_bands_ = b_.top_bands;
    std::vector<QRgb>& cell_fill_ = b_.cell_fill;
    std::vector<QPoint>& top_pixels_ = b_.top_pixels;
    std::vector<double>& lights_ = b_.lights; // lighting() of each cell, at its first corner's index
    // u(a), v(b) and w(value) of each grid line and point
    std::vector<double>&us_ = b_.us, &vs_ = b_.vs, &ws_ = b_.ws;
};

bool grid_ok(const Chart3D_Grid& g) {
    return g.count1 >= 1 && g.count2 >= 1 && g.values.size() == std::size_t(g.count1) * std::size_t(g.count2);
}

} // namespace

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
    Surface(c, r, lv, plot, area, xs, ys).draw();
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
