// The 3-D chart's surface: the grid's values turned and seen in perspective (the projector), the back
// planes with their grid lines, the floor, the cells and the block's sides drawn from the farthest to
// the nearest (clipped into bands, shaded, with contours and mesh), the hidden lines, and the three
// axes with their numbers and titles. It takes the levels and band colours from chart3d_levels.cpp,
// the canvas and its raster layer from chart3d_raster.h and the texts from chart3d_labels.cpp.
#include "platform/qt_charts/chart3d_internal.h"
#include "platform/qt_charts/chart3d_labels.h"
#include "platform/qt_charts/chart3d_raster.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::charts::chart3d_detail {

namespace {

// The mesh, the frame, cells without zones (plain and shaded) and the block's sides.
const QColor kMeshColour(40, 40, 40);
const QColor kFrameColour(150, 150, 150);
const QColor kPlainColour(255, 255, 255);
const QColor kShadedColour(200, 212, 235);
const QColor kWallColour(175, 175, 175);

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

    // The box's eight corners on screen; the outline around them holds every line and cell of the
    // picture, and no text may meet it.
    void keep_box_clear() {
        for (int i = 0; i < 8; ++i)
            corners_[std::size_t(i)] =
                view_.at(i & 1 ? sx_ / 2 : -sx_ / 2, i & 2 ? 0.5 : -0.5, i & 4 ? top_ : floor_);
        c_.keep_clear(convex_outline(corners_.data(), 8));
    }

    // The point of axis k at `along` (its own coordinate in the box) on the edge (c1, c2): the other
    // two coordinates in the order u, v, w.
    QPointF axis_point(int k, double along, double c1, double c2) const {
        return k == 0 ? view_.at(along, c1, c2) : k == 1 ? view_.at(c1, along, c2) : view_.at(c1, c2, along);
    }

    // The three axes on edges of the box's outline, the near floor edges and a side edge where they
    // lie on it, with their scales and titles: first the axes, then their numbers beside them away from
    // the box, then the titles beyond the numbers. An axis showing no numbers shows no title.
    void draw_axes() {
        const QFont font = label_font();
        const QFontMetrics fm(font);
        keep_box_clear();
        const QPointF middle = view_.at(0, 0, 0);
        const double vb = -front_v_;
        std::vector<Scale> scales(3);
        // Each axis's edges (its other two coordinates) in the order of preference.
        using Edges = std::array<std::array<double, 2>, 4>;
        const Edges edges[3] = {
            {{{front_v_, floor_}, {front_v_, top_}, {-front_v_, floor_}, {-front_v_, top_}}},
            {{{front_u_, floor_}, {front_u_, top_}, {-front_u_, floor_}, {-front_u_, top_}}},
            {{{front_u_, vb}, {-front_u_, -vb}, {front_u_, -vb}, {-front_u_, vb}}}};
        const double ends[3][2] = {{-sx_ / 2, sx_ / 2}, {-0.5, 0.5}, {floor_, top_}};
        const std::vector<double> ticks[3] = {nice_ticks(e1_.lo, e1_.hi, 5), nice_ticks(e2_.lo, e2_.hi, 5),
                                              lv_.hi > lv_.lo ? nice_ticks(lv_.lo, lv_.hi, 5)
                                                              : std::vector<double>{lv_.lo}};
        for (int k = 0; k < 3; ++k) {
            Scale& s = scales[std::size_t(k)];
            s.axis = k;
            // An axis seen end on lies on no side of the outline: it keeps the first edge.
            std::array<double, 2> edge = edges[k][0];
            QPointF out;
            bool outline = false;
            for (const auto& e : edges[k])
                if (outline_edge(axis_point(k, ends[k][0], e[0], e[1]), axis_point(k, ends[k][1], e[0], e[1]),
                                 corners_.data(), 8, out)) {
                    edge = e;
                    outline = true;
                    break;
                }
            s.a = axis_point(k, ends[k][0], edge[0], edge[1]);
            s.b = axis_point(k, ends[k][1], edge[0], edge[1]);
            if (!outline) {
                out = (s.a + s.b) / 2 - middle;
                const double len = std::hypot(out.x(), out.y());
                out = len > 0 ? out / len : QPointF(0, 1);
            }
            s.out = out;
            c_.line(Role::Axis, s.a, s.b, kLineColour, false, -1, 0, k);
            for (double t : ticks[k]) {
                const double at = k == 0 ? u_of(t) : k == 1 ? v_of(t) : w(t);
                const QPointF p = axis_point(k, at, edge[0], edge[1]);
                const QString label = number_label(t);
                const double half = std::fabs(s.out.x()) * (fm.horizontalAdvance(label) / 2.0) +
                                    std::fabs(s.out.y()) * (fm.height() / 2.0);
                c_.line(Role::Axis, p, p + s.out * 4, kLineColour, false, -1, 0, k);
                s.texts.push_back(label);
                s.centres.push_back(p + s.out * (7 + half));
            }
        }
        draw_numbers(c_, scales, font, bounds_);
        for (const Scale& s : scales) {
            if (s.drawn.empty()) continue;
            const QString& title = r_.axis_titles[std::size_t(s.axis)];
            // The value axis's title reads upwards beside it while it stands more upright than flat.
            const QPointF along = s.along();
            const bool sideways = s.axis == 2 && std::fabs(along.y()) >= std::fabs(along.x());
            const QPointF mid = (s.a + s.b) / 2;
            const QSizeF size = Canvas::place_text(mid, title, font, bounds_, sideways).box.size();
            const double half =
                std::fabs(s.out.x()) * size.width() / 2 + std::fabs(s.out.y()) * size.height() / 2;
            // Beyond the numbers drawn (a slanting axis puts some farther out than others).
            const QPointF at = mid + s.out * (reach_of(s.drawn, mid, s.out, 7) + 5 + half);
            bool found = false;
            const QPointF place =
                c_.free_place(at, title, font, bounds_, sideways, {s.out, along, -along}, 200, &found);
            // Where no place is clear of the picture and the other texts, the title is left out.
            if (found) c_.text(Role::AxisTitle, place, title, font, bounds_, sideways, s.axis);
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
    std::array<QPointF, 8> corners_{}; // the box's corners on screen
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

} // namespace

void draw_surface(Canvas& c, const Chart3D_Record& r, const Chart3D_Levels& lv, const QRect& plot,
                  const QRect& bounds, const std::vector<double>& xs, const std::vector<double>& ys) {
    Surface(c, r, lv, plot, bounds, xs, ys).draw();
}

} // namespace qx::charts::chart3d_detail
