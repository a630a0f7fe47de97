// The chart: its record of settings, the picture it draws (its list of primitives and its pixels)
// for each group of options, the 2-D projection image and printing.

#include "common/test_support.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart3d.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <thread>
#include <tuple>

namespace qx::test {
namespace {

using charts::Chart3D;
using charts::Chart3D_Grid;
using charts::Chart3D_Record;

Chart3D_Grid two_by_two(std::vector<float> values) {
    Chart3D_Grid g;
    g.count1 = g.count2 = 2;
    g.origin1 = 5;
    g.origin2 = 1;
    g.spacing1 = {10};
    g.spacing2 = {2};
    g.values = std::move(values);
    return g;
}

TEST(Chart3D, RecordsEverySettingAndDrawsOncePerBatch) {
    Chart3D c;
    c.set_batch(true);
    c.set_header("Head", "Times New Roman", 11, true);
    c.set_option(charts::Contour, true);
    c.set_option(charts::Legend, true);
    c.set_scales(60, 100);
    c.set_rotation(30, 0, 45);
    c.set_axis_title(1, " Altitude(Z) [m]");
    c.set_grid_lines(3, true);
    c.set_perspective(2.5);
    c.set_grid(two_by_two({0, 1, 2, 3}));
    EXPECT_EQ(c.record().redraws, 0);
    c.set_batch(false);
    const charts::Chart3D_Record& r = c.record();
    EXPECT_EQ(r.redraws, 1);
    EXPECT_EQ(r.header_text, "Head");
    EXPECT_EQ(r.header_font, "Times New Roman");
    EXPECT_TRUE(r.header_underline);
    EXPECT_TRUE(r.options[charts::Contour] && r.options[charts::Legend] && !r.options[charts::Mesh]);
    EXPECT_EQ(r.x_scale, 60);
    EXPECT_EQ(r.rotation_z, 45);
    EXPECT_EQ(r.axis_titles[1], " Altitude(Z) [m]");
    EXPECT_TRUE(r.grid_lines[3]);
    EXPECT_EQ(r.perspective, 2.5);
    EXPECT_EQ(r.grid.values.size(), 4u);
    EXPECT_TRUE(c.projection());
}

TEST(Chart3D, ProjectionBandsAndContours) {
    Chart3D c;
    c.set_batch(true);
    c.set_option(charts::Zones, true);
    c.set_grid(two_by_two({0, 1, 2, 3})); // (a, b): (1,1)=0 (2,1)=1 (1,2)=2 (2,2)=3
    const QImage zones = c.projection_image(QSize(108, 108));
    ASSERT_EQ(zones.format(), QImage::Format_Indexed8);
    // The second axis grows upwards: the top left shows grid point (1, 2), the bottom right (2, 1).
    EXPECT_EQ(zones.pixelIndex(10, 10), 6);  // 2 of 0..3 in ten bands
    EXPECT_EQ(zones.pixelIndex(97, 10), 9);  // the maximum is in the last band
    EXPECT_EQ(zones.pixelIndex(10, 97), 0);
    EXPECT_EQ(zones.pixelIndex(97, 97), 3);

    c.set_option(charts::Zones, false);
    c.set_option(charts::Contour, true);
    const QImage lines = c.projection_image(QSize(108, 108));
    EXPECT_EQ(lines.pixelIndex(10, 10), 11);                      // no zones: plain
    EXPECT_EQ(lines.pixel(53, 10), qRgb(0, 0, 0));               // the edge between two bands
    c.set_grid(two_by_two({4, 4, 4, 4}));                         // equal values: one band, no lines
    const QImage flat = c.projection_image(QSize(108, 108));
    EXPECT_EQ(flat.pixelIndex(53, 10), 11);
}

// A grid of count1 x count2 points spaced by `spacing1` and `spacing2` (cycled), with values between
// 0 and 10 well inside their bands (0 and 10 themselves at two points, so the bands are a unit wide).
Chart3D_Grid spaced(std::int32_t count1, std::int32_t count2, const std::vector<double>& spacing1,
                    const std::vector<double>& spacing2) {
    Chart3D_Grid g;
    g.count1 = count1;
    g.count2 = count2;
    g.origin1 = 0.5f;
    g.origin2 = 2;
    for (std::int32_t a = 1; a < count1; ++a)
        g.spacing1.push_back(spacing1[std::size_t(a - 1) % spacing1.size()]);
    for (std::int32_t b = 1; b < count2; ++b)
        g.spacing2.push_back(spacing2[std::size_t(b - 1) % spacing2.size()]);
    for (std::int32_t n = 0; n < count1 * count2; ++n)
        g.values.push_back(float((n * 7 % 10) + 0.25 + 0.5 * (n % 2)));
    g.values[1] = 0;
    g.values[std::size_t(count1) % g.values.size()] = 10;
    return g;
}

// The grid lines' coordinates along one axis.
std::vector<double> lines_at(float origin, const std::vector<double>& spacing, std::int32_t count) {
    std::vector<double> p{origin};
    for (std::int32_t n = 1; n < count; ++n)
        p.push_back(p.back() + spacing[std::size_t(n - 1)]);
    return p;
}

// The projection of `r` at `size` by the rule, pixel by pixel: the pixels inside the four-pixel
// margin span the grid's extent (pixel centres from the first grid line to the last); each takes the
// band of the grid point nearest its centre (the later of two as near), the point's cell; a pixel
// whose right neighbour or the pixel below shows another band is on a contour.
QImage projection_by_rule(const Chart3D_Record& r, QSize size) {
    const Chart3D_Grid& g = r.grid;
    const int w = size.width() - 8, h = size.height() - 8;
    const std::vector<double> p1 = lines_at(g.origin1, g.spacing1, g.count1),
                              p2 = lines_at(g.origin2, g.spacing2, g.count2);
    auto cell = [](const std::vector<double>& p, double c) {
        std::size_t best = 0;
        for (std::size_t n = 1; n < p.size(); ++n)
            if (std::fabs(p[n] - c) <= std::fabs(p[best] - c)) best = n;
        return best;
    };
    const charts::Chart3D_Levels lv = charts::chart3d_levels(g);
    std::vector<int> band(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double cx = p1.front() + (p1.back() - p1.front()) * x / (w - 1);
            // The second axis grows upwards.
            const double cy = p2.front() + (p2.back() - p2.front()) * (h - 1 - y) / (h - 1);
            band[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                lv.band(g.values[cell(p1, cx) + cell(p2, cy) * std::size_t(g.count1)]);
        }
    QImage image(size, QImage::Format_Indexed8);
    image.setColorCount(12);
    image.fill(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int b = band[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            const bool edge = (x + 1 < w && band[std::size_t(y) * std::size_t(w) + std::size_t(x + 1)] != b) ||
                              (y + 1 < h && band[std::size_t(y + 1) * std::size_t(w) + std::size_t(x)] != b);
            image.setPixel(x + 4, y + 4, r.options[charts::Contour] && edge ? 10
                                         : r.options[charts::Zones]         ? uint(b)
                                                                            : 11);
        }
    return image;
}

// The indices of an indexed image (its colour table aside).
std::vector<int> indices(const QImage& image) {
    std::vector<int> out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.push_back(image.pixelIndex(x, y));
    return out;
}

TEST(Chart3D, ProjectionPixelsTakeTheCellUnderTheirCentre) {
    struct Case {
        std::int32_t count1, count2;
        std::vector<double> spacing1, spacing2;
        QSize size;
    };
    const Case cases[] = {
        // Cells of mixed widths, most of them narrower than a pixel.
        {57, 41, {0.3, 1.7, 0.2, 0.45, 0.05, 2.5}, {0.8, 0.1, 0.35, 1.9}, {28, 20}},
        // As many grid points as pixels, and a few more (the benchmark's view).
        {50, 30, {1}, {1}, {58, 38}},
        {53, 33, {1}, {1}, {58, 38}},
        // Cells several pixels wide, and a single row of them.
        {5, 4, {9, 7, 11, 5}, {5, 9, 3}, {41, 26}},
        {6, 1, {2}, {1}, {30, 20}},
    };
    for (const Case& c : cases)
        for (const auto& [zones, contour] : {std::pair{true, false}, {true, true}, {false, true}, {false, false}}) {
            Chart3D_Record r;
            r.grid = spaced(c.count1, c.count2, c.spacing1, c.spacing2);
            r.options[charts::Zones] = zones;
            r.options[charts::Contour] = contour;
            const QImage image = Chart3D::draw_projection(r, c.size);
            ASSERT_EQ(image.size(), c.size);
            EXPECT_EQ(indices(image), indices(projection_by_rule(r, c.size)))
                << c.count1 << " x " << c.count2 << " zones " << zones << " contour " << contour;
            // Drawn again into the same image, the picture is the same.
            QImage again = image.copy();
            Chart3D::draw_projection(r, c.size, again);
            EXPECT_EQ(again, image);
        }
}

TEST(Chart3D, ProjectionOfCellsAtLeastAPixelWideEqualsTheCellByCellPicture) {
    // Grid lines at whole pixel centres, an odd number of pixels apart: every cell edge (halfway
    // between two grid lines) falls between two pixels.
    Chart3D_Record r;
    r.grid = spaced(5, 4, {9, 7, 11, 5}, {5, 9, 3});
    r.options[charts::Zones] = true;
    const QSize size(32 + 1 + 8, 17 + 1 + 8);
    const QImage image = Chart3D::draw_projection(r, size).convertToFormat(QImage::Format_RGB32);

    const Chart3D_Grid& g = r.grid;
    const std::vector<double> p1 = lines_at(g.origin1, g.spacing1, g.count1),
                              p2 = lines_at(g.origin2, g.spacing2, g.count2);
    // A grid point's cell reaches halfway to its neighbours; the outer cells end half a pixel past
    // the first and last grid line.
    auto edges = [](const std::vector<double>& p, std::size_t n) {
        return std::pair{n == 0 ? p.front() - 0.5 : (p[n - 1] + p[n]) / 2,
                         n + 1 == p.size() ? p.back() + 0.5 : (p[n] + p[n + 1]) / 2};
    };
    const charts::Chart3D_Levels lv = charts::chart3d_levels(g);
    QImage cells(size, QImage::Format_RGB32);
    cells.fill(Qt::white);
    {
        QPainter p(&cells);
        for (std::size_t b = 0; b < p2.size(); ++b)
            for (std::size_t a = 0; a < p1.size(); ++a) {
                const auto [x1, x2] = edges(p1, a);
                const auto [y1, y2] = edges(p2, b);
                // One coordinate unit is one pixel; the second axis grows upwards.
                const double top = 4 + (p2.back() - y2) + 0.5, bottom = 4 + (p2.back() - y1) + 0.5;
                p.fillRect(QRectF(QPointF(4 + (x1 - p1.front()) + 0.5, top),
                                  QPointF(4 + (x2 - p1.front()) + 0.5, bottom)),
                           charts::chart3d_band_colour(lv.band(g.values[a + b * p1.size()])));
            }
    }
    EXPECT_EQ(image, cells);
}

TEST(Chart3D, PrintsThePictureWithoutADialog) {
    TempDir dir;
    Chart3D c;
    c.resize(300, 200);
    c.set_grid(two_by_two({0, 1, 2, 3}));
    const QImage picture = c.picture();
    EXPECT_EQ(picture.size(), QSize(300, 200));
    const QString pdf = QString::fromStdString((dir / "chart.pdf").string());
    printer().set_output_file(pdf);
    EXPECT_TRUE(c.print());
    printer().set_output_file({});
    EXPECT_EQ(c.record().prints, 1);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// ---- The picture of a 3 x 3 section ----

using charts::Chart3D_Shape;
using Role = charts::Chart3D_Role;
using Shapes = std::vector<Chart3D_Shape>;

// Grid points 10 apart from (0, 0); values 0 to 8, first axis fastest.
Chart3D_Grid three_by_three(std::vector<float> values = {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
    Chart3D_Grid g;
    g.count1 = g.count2 = 3;
    g.spacing1 = g.spacing2 = {10, 10};
    g.values = std::move(values);
    return g;
}

// side x side grid points 10 apart from (0, 0), the value at (a, b) given by value(a, b).
Chart3D_Grid square_grid(std::int32_t side, const std::function<float(int, int)>& value) {
    Chart3D_Grid g;
    g.count1 = g.count2 = side;
    g.spacing1.assign(std::size_t(side - 1), 10.0);
    g.spacing2.assign(std::size_t(side - 1), 10.0);
    for (std::int32_t b = 0; b < side; ++b)
        for (std::int32_t a = 0; a < side; ++a)
            g.values.push_back(value(a, b));
    return g;
}

// The viewer's defaults for the surface: mesh, shading, zones, X and Y mesh, legend, double buffer.
Chart3D_Record surface_record() {
    Chart3D_Record r;
    for (int o : {charts::Mesh, charts::Shaded, charts::Zones, charts::XMesh, charts::YMesh, charts::Legend,
                  charts::DoubleBuffer})
        r.options[std::size_t(o)] = true;
    r.header_text = "Temperature in section (X/Y) in layer 1 of 2    [/m/a.nlo]";
    r.header_font = "Times New Roman";
    r.header_size = 11;
    r.header_underline = true;
    r.x_scale = 100;
    r.y_scale = 100;
    r.rotation_x = 45;
    r.rotation_z = 45;
    r.perspective = 2.5;
    r.axis_titles = {"X coordinate [m]", "Y coordinate [m]", "Temperature"};
    r.grid = three_by_three();
    return r;
}

const QSize kView(640, 480);

Shapes of(const Shapes& all, Role role) {
    Shapes out;
    std::copy_if(all.begin(), all.end(), std::back_inserter(out),
                 [&](const Chart3D_Shape& s) { return s.role == role; });
    return out;
}

std::vector<QString> texts(const Shapes& all, Role role) {
    std::vector<QString> out;
    for (const Chart3D_Shape& s : of(all, role))
        out.push_back(s.text);
    return out;
}

// Where the first shape of `role` is drawn in the list (the list's end when none is).
std::size_t first(const Shapes& all, Role role) {
    return std::size_t(
        std::find_if(all.begin(), all.end(), [&](const Chart3D_Shape& s) { return s.role == role; }) -
        all.begin());
}

bool near(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6;
}

QPointF centre(const QPolygonF& p) {
    QPointF c;
    for (const QPointF& q : p)
        c += q;
    return c / p.size();
}

struct PictureCase {
    const char* group;
    std::function<void(Chart3D_Record&)> set;
    std::function<void(const Shapes&, const Chart3D_Record&)> check;
};

TEST(Chart3DPicture, EachOptionGroupDrawsWhatItsCaptionSays) {
    const std::vector<PictureCase> cases = {
        {"header, axis titles and scales on the surface", [](Chart3D_Record&) {},
         [](const Shapes& s, const Chart3D_Record& r) {
             const Shapes header = of(s, Role::Header);
             ASSERT_EQ(header.size(), 1u);
             EXPECT_EQ(header[0].text, r.header_text);
             EXPECT_TRUE(header[0].font.underline());
             EXPECT_EQ(header[0].font.styleHint(), QFont::Serif);
             EXPECT_EQ(header[0].font.pixelSize(), 15); // 11 points
             EXPECT_EQ(texts(s, Role::AxisTitle),
                       (std::vector<QString>{"X coordinate [m]", "Y coordinate [m]", "Temperature"}));
             const std::vector<QString> scale = texts(s, Role::Scale);
             for (const char* t : {"0", "10", "20", "8"})
                 EXPECT_NE(std::find(scale.begin(), scale.end(), t), scale.end()) << t;
         }},
        {"header, axis titles and scales on the projection",
         [](Chart3D_Record& r) { r.options[charts::Mesh] = r.options[charts::Shaded] = false; },
         [](const Shapes& s, const Chart3D_Record& r) {
             EXPECT_EQ(of(s, Role::Projection).size(), 1u);
             EXPECT_TRUE(of(s, Role::Cell).empty());
             EXPECT_EQ(texts(s, Role::Header), std::vector<QString>{r.header_text});
             const std::vector<QString> titles = texts(s, Role::AxisTitle);
             EXPECT_EQ(std::set<QString>(titles.begin(), titles.end()),
                       (std::set<QString>{"X coordinate [m]", "Y coordinate [m]", "Temperature"}));
             const std::vector<QString> scale = texts(s, Role::Scale);
             EXPECT_NE(std::find(scale.begin(), scale.end(), "20"), scale.end());
         }},
        {"zones: each cell in the colours of its levels",
         [](Chart3D_Record& r) { r.options[charts::Shaded] = false; },
         [](const Shapes& s, const Chart3D_Record&) {
             std::set<int> bands;
             for (const Chart3D_Shape& c : of(s, Role::Cell)) {
                 EXPECT_EQ(c.colour, charts::chart3d_band_colour(c.band));
                 bands.insert(c.band);
             }
             EXPECT_EQ(bands.size(), 10u); // 0 to 8 in ten bands: every band shows
             // The first cell (corners 0, 1, 4, 3) runs through the bands 0 to 5.
             std::set<int> first_cell;
             for (const Chart3D_Shape& c : of(s, Role::Cell))
                 if (c.cell == 0) first_cell.insert(c.band);
             EXPECT_EQ(first_cell, (std::set<int>{0, 1, 2, 3, 4, 5}));
         }},
        {"no zones, not shaded: plain cells",
         [](Chart3D_Record& r) { r.options[charts::Zones] = r.options[charts::Shaded] = false; },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes cells = of(s, Role::Cell);
             EXPECT_EQ(cells.size(), 4u);
             for (const Chart3D_Shape& c : cells)
                 EXPECT_EQ(c.colour, QColor(Qt::white));
         }},
        {"shaded: the light changes the colour of a band",
         [](Chart3D_Record& r) {
             r.grid = three_by_three({0, 0, 0, 0, 0, 0, 1, 1, 1});
         },
         [](const Shapes& s, const Chart3D_Record&) {
             // The flat cells and the sloping ones of band 0 differ in light.
             std::set<QRgb> colours;
             for (const Chart3D_Shape& c : of(s, Role::Cell))
                 if (c.band == 0) colours.insert(c.colour.rgb());
             EXPECT_GE(colours.size(), 2u);
             EXPECT_EQ(colours.count(charts::chart3d_band_colour(0).rgb()), 0u);
         }},
        {"shaded: the cells of one plane take one light, each cell of a row alike",
         [](Chart3D_Record& r) {
             r.options[charts::Zones] = false;
             // Five cells in a row, the plane rising along both axes.
             r.grid.count1 = 6;
             r.grid.count2 = 2;
             r.grid.spacing1.assign(5, 8);
             r.grid.spacing2 = {8};
             r.grid.values = {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 7};
         },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes cells = of(s, Role::Cell);
             ASSERT_EQ(cells.size(), 5u);
             for (const Chart3D_Shape& c : cells)
                 EXPECT_EQ(c.colour.rgb(), cells.front().colour.rgb()) << c.cell;
             EXPECT_NE(cells.front().colour.rgb(), QColor(200, 212, 235).rgb()); // lit, not the full colour
         }},
        {"contour: a line where a level runs between two grid points",
         [](Chart3D_Record& r) { r.options[charts::Contour] = true; },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes lines = of(s, Role::Contour);
             EXPECT_FALSE(lines.empty());
             // The first cell's mesh line from point (1, 1) (value 0) to (2, 1) (value 1): the level
             // 0.8 crosses it at 0.8 of its length.
             QPointF p0, p1;
             bool found = false;
             for (const Chart3D_Shape& m : of(s, Role::Mesh))
                 if (m.cell == 0 && !found) {
                     p0 = m.points[0];
                     p1 = m.points[1];
                     found = true;
                 }
             ASSERT_TRUE(found);
             const QPointF cross = p0 + (p1 - p0) * 0.8;
             bool hit = false;
             for (const Chart3D_Shape& l : lines)
                 hit = hit || (l.cell == 0 && (near(l.points[0], cross) || near(l.points[1], cross)));
             EXPECT_TRUE(hit);
         }},
        {"mesh: X Mesh along the first axis, Y Mesh along the second (seen from above)",
         [](Chart3D_Record& r) {
             r.rotation_x = 90;
             r.rotation_z = 0;
             r.grid = three_by_three(std::vector<float>(9, 1)); // flat: a line's ends at one depth
             r.options[charts::YMesh] = false;
         },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes mesh = of(s, Role::Mesh);
             EXPECT_EQ(mesh.size(), 8u); // two per cell
             for (const Chart3D_Shape& m : mesh)
                 EXPECT_NEAR(m.points[0].y(), m.points[1].y(), 1e-6);
         }},
        {"no mesh: no mesh lines", [](Chart3D_Record& r) { r.options[charts::Mesh] = false; },
         [](const Shapes& s, const Chart3D_Record&) {
             EXPECT_TRUE(of(s, Role::Mesh).empty());
             EXPECT_EQ(of(s, Role::Projection).size(), 0u); // shaded alone is still the surface
         }},
        {"hidden: cells from the farthest to the nearest",
         [](Chart3D_Record& r) {
             // Seen low from the front: the raised near row hides the far flat cells.
             r.rotation_x = 10;
             r.rotation_z = 0;
             r.grid = three_by_three({8, 8, 8, 0, 0, 0, 0, 0, 0});
         },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes cells = of(s, Role::Cell);
             for (std::size_t n = 1; n < cells.size(); ++n)
                 EXPECT_GE(cells[n - 1].depth, cells[n].depth);
             std::size_t last_far = 0, first_near = cells.size();
             for (std::size_t n = 0; n < cells.size(); ++n) {
                 if (cells[n].cell >= 3) last_far = n;
                 if (cells[n].cell < 3) first_near = std::min(first_near, n);
             }
             EXPECT_LT(last_far, first_near);
         }},
        {"hidden lines: every mesh line once more, dashed",
         [](Chart3D_Record& r) { r.options[charts::HiddenLines] = true; },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes lines = of(s, Role::HiddenMesh);
             EXPECT_EQ(lines.size(), 12u);
             for (const Chart3D_Shape& l : lines)
                 EXPECT_TRUE(l.dashed);
             EXPECT_GT(first(s, Role::HiddenMesh), first(s, Role::Cell));
         }},
        {"solid: sides and base down to the floor",
         [](Chart3D_Record& r) { r.options[charts::Solid] = true; },
         [](const Shapes& s, const Chart3D_Record&) {
             EXPECT_EQ(of(s, Role::Base).size(), 1u);
             EXPECT_EQ(std::count_if(s.begin(), s.end(),
                                     [](const Chart3D_Shape& x) {
                                         return x.role == Role::Wall && x.kind == Chart3D_Shape::Polygon;
                                     }),
                       8);
         }},
        {"zoned and contoured floor: below the surface, before it",
         [](Chart3D_Record& r) { r.options[charts::ZonedFloor] = r.options[charts::ContouredFloor] = true; },
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes zones = of(s, Role::FloorZone);
             std::set<int> bands;
             for (const Chart3D_Shape& z : zones)
                 bands.insert(z.band);
             EXPECT_EQ(bands.size(), 10u);
             EXPECT_FALSE(of(s, Role::FloorContour).empty());
             EXPECT_LT(first(s, Role::FloorZone), first(s, Role::Cell));
             // Seen from above, the floor lies lower on the screen than the surface of the same cell.
             for (const Chart3D_Shape& z : zones)
                 if (z.cell == 8 - 4) {
                     for (const Chart3D_Shape& c : of(s, Role::Cell))
                         if (c.cell == z.cell && c.band == z.band) {
                             EXPECT_GT(centre(z.points).y(), centre(c.points).y());
                         }
                 }
             EXPECT_TRUE(of(s, Role::Contour).empty());
         }},
        {"legend: ten bands, the values at their edges", [](Chart3D_Record&) {},
         [](const Shapes& s, const Chart3D_Record&) {
             const Shapes bands = of(s, Role::LegendBand);
             ASSERT_EQ(bands.size(), 10u);
             for (int b = 0; b < 10; ++b)
                 EXPECT_EQ(bands[std::size_t(b)].colour, charts::chart3d_band_colour(b));
             const std::vector<QString> labels = texts(s, Role::LegendLabel);
             ASSERT_EQ(labels.size(), 11u);
             EXPECT_EQ(labels.front(), "0");
             EXPECT_EQ(labels[1], "0.8");
             EXPECT_EQ(labels.back(), "8"); // the top band's upper edge
         }},
        {"legend of equal values: one band with that value",
         [](Chart3D_Record& r) { r.grid = three_by_three(std::vector<float>(9, 4.5f)); },
         [](const Shapes& s, const Chart3D_Record&) {
             EXPECT_EQ(of(s, Role::LegendBand).size(), 1u);
             EXPECT_EQ(texts(s, Role::LegendLabel), std::vector<QString>{"4.5"});
         }},
        {"no legend", [](Chart3D_Record& r) { r.options[charts::Legend] = false; },
         [](const Shapes& s, const Chart3D_Record&) {
             EXPECT_TRUE(of(s, Role::LegendBand).empty());
             EXPECT_TRUE(of(s, Role::LegendLabel).empty());
         }},
        {"grid lines: only in the planes ticked",
         [](Chart3D_Record& r) { r.grid_lines = {true, false, false, false, false, true}; },
         [](const Shapes& s, const Chart3D_Record&) {
             // X on XY: the X scale's 0, 5, ..., 20 across the floor; Z on YZ: the value scale's 0, 2,
             // ..., 8.
             EXPECT_EQ(of(s, Role::Grid).size(), 5u + 5u);
             for (const Chart3D_Shape& g : of(s, Role::Grid))
                 EXPECT_TRUE(g.dashed);
         }},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.group);
        Chart3D_Record r = surface_record();
        c.set(r);
        c.check(Chart3D::shapes(r, kView), r);
    }
}

// The extent of a role's points on the screen.
QRectF extent(const Shapes& s, Role role) {
    QPolygonF all;
    for (const Chart3D_Shape& x : of(s, role))
        all += x.points;
    return all.boundingRect();
}

TEST(Chart3DPicture, RotationsScalesAndPerspectiveShapeTheSurface) {
    Chart3D_Record r = surface_record();
    r.options[charts::Legend] = false;
    r.rotation_x = 90; // from above
    r.rotation_z = 0;
    r.perspective = 100;
    r.x_scale = 200;
    QRectF e = extent(Chart3D::shapes(r, kView), Role::Cell);
    EXPECT_NEAR(e.width() / e.height(), 2.0, 0.05); // the first axis twice the second
    r.rotation_z = 90;
    e = extent(Chart3D::shapes(r, kView), Role::Cell);
    EXPECT_NEAR(e.height() / e.width(), 2.0, 0.05); // turned a quarter about Z
    r.rotation_z = 0;
    r.rotation_y = 90; // turned a quarter about Y: the value axis (as high as the second is long) lies across
    e = extent(Chart3D::shapes(r, kView), Role::Cell);
    EXPECT_NEAR(e.width() / e.height(), 1.0, 0.05);

    // From the side the value axis's height follows the Y scale.
    r = surface_record();
    r.rotation_x = 0;
    r.rotation_z = 0;
    r.perspective = 100;
    r.grid = three_by_three({0, 0, 0, 4, 4, 4, 8, 8, 8});
    auto height_over_width = [&](double y_scale) {
        r.y_scale = y_scale;
        const QRectF e = extent(Chart3D::shapes(r, kView), Role::Cell);
        return e.height() / e.width();
    };
    EXPECT_NEAR(height_over_width(100), 1.0, 0.02);
    EXPECT_NEAR(height_over_width(50), 0.5, 0.02);

    // A strong perspective makes the near edge longer than the far one; a weak one hardly.
    r = surface_record();
    r.rotation_z = 0;
    r.grid = three_by_three(std::vector<float>(9, 1));
    auto near_over_far = [&](double perspective) {
        r.perspective = perspective;
        const Shapes s = Chart3D::shapes(r, kView);
        double near_width = 0, far_width = 0;
        for (const Chart3D_Shape& c : of(s, Role::Cell)) {
            if (c.cell < 3) near_width += c.points.boundingRect().width();
            if (c.cell >= 3) far_width += c.points.boundingRect().width();
        }
        return near_width / far_width;
    };
    EXPECT_GT(near_over_far(1), 1.15);
    EXPECT_LT(near_over_far(100), 1.02);
}

TEST(Chart3DPicture, TheNearerCellCoversTheFartherOnScreen) {
    // Seen low from the front, the raised near row stands in front of the far flat cells.
    Chart3D_Record r = surface_record();
    r.options[charts::Mesh] = r.options[charts::Legend] = false; // shaded zones only: no lines
    r.rotation_x = 10;
    r.rotation_z = 0;
    r.grid = three_by_three({0, 0, 0, 8, 8, 8, 0, 0, 0});
    QImage image(kView, QImage::Format_RGB32);
    std::vector<Chart3D_Shape> s;
    {
        QPainter p(&image);
        Chart3D::paint(p, r, image.rect(), &s);
    }
    // Where a near cell and a far one overlap on the screen, the near one shows.
    int checked = 0;
    for (const Chart3D_Shape& n : of(s, Role::Cell))
        for (const Chart3D_Shape& f : of(s, Role::Cell)) {
            if (n.cell >= 3 || f.cell < 3) continue;
            const QPolygonF both = n.points.intersected(f.points);
            if (both.boundingRect().width() < 4 || both.boundingRect().height() < 4) continue;
            const QPoint at = centre(both).toPoint();
            if (!n.points.containsPoint(at, Qt::OddEvenFill) || !f.points.containsPoint(at, Qt::OddEvenFill))
                continue;
            EXPECT_EQ(image.pixel(at), n.colour.rgb());
            ++checked;
        }
    EXPECT_GT(checked, 0);
}

TEST(Chart3DPicture, CellsGoFromTheFarthestToTheNearestAndCellsOfOneDepthInTheGridsOrder) {
    // Turned: depths on both sides of the centre, few alike. Seen from the front, unturned: the
    // cells of one grid row lie at one depth, the far rows first.
    for (const bool front : {false, true}) {
        Chart3D_Record r = surface_record();
        r.options[charts::Solid] = !front;
        if (front) r.rotation_x = r.rotation_z = 0;
        r.grid = square_grid(24, [front](int a, int b) {
            return front ? 1.0f : static_cast<float>(std::sin(a * 0.7) * std::cos(b * 0.4) * 5);
        });
        std::vector<Chart3D_Shape> s;
        QImage image(kView, QImage::Format_RGB32);
        QPainter p(&image);
        Chart3D::paint(p, r, image.rect(), &s);
        const Shapes cells = of(s, Role::Cell);
        ASSERT_GE(cells.size(), 23u * 23u); // a cell of several bands is one part per band
        for (std::size_t n = 1; n < cells.size(); ++n) {
            ASSERT_GE(cells[n - 1].depth, cells[n].depth) << n;
            if (front && cells[n - 1].depth == cells[n].depth) {
                EXPECT_LE(cells[n - 1].cell, cells[n].cell) << n;
            }
        }
        EXPECT_LT(cells.back().depth, 0);
        EXPECT_GT(cells.front().depth, 0);
        if (front) {
            EXPECT_EQ(cells.front().cell, 22 * 24); // the far row's first cell
        }
    }
}

TEST(Chart3DPicture, RecordingTheShapesLeavesThePictureAsItIs) {
    // The surface drawn with and without its list of primitives: the same pixels, for the common
    // cell (one band, mesh all round), cells across bands, the block's sides and the floor.
    Chart3D_Record r = surface_record();
    r.grid = square_grid(24, [](int a, int b) { return float(10 + 5 * std::sin(a * 0.4) * std::cos(b * 0.3)); });
    for (const auto& [solid, floor, contour] : {std::tuple{false, false, false}, {true, true, false},
                                                {false, false, true}}) {
        r.options[charts::Solid] = solid;
        r.options[charts::ZonedFloor] = r.options[charts::ContouredFloor] = floor;
        r.options[charts::Contour] = contour;
        QImage plain(kView, QImage::Format_RGB32), recorded(kView, QImage::Format_RGB32);
        Shapes s;
        {
            QPainter p(&plain);
            Chart3D::paint(p, r, plain.rect());
        }
        {
            QPainter p(&recorded);
            Chart3D::paint(p, r, recorded.rect(), &s);
        }
        EXPECT_FALSE(of(s, Role::Cell).empty());
        EXPECT_EQ(plain, recorded) << solid << floor << contour;
    }
}

TEST(Chart3DPicture, APictureDoesNotDependOnTheChartsDrawnBefore) {
    // The surface's working arrays are kept from one redraw to the next: a picture drawn after a
    // larger grid with other options equals the one a thread that drew nothing before draws.
    Chart3D_Record before = surface_record();
    before.grid = square_grid(30, [](int a, int b) { return float((a * 7 + b * 3) % 11); });
    for (int o : {charts::Solid, charts::ZonedFloor, charts::ContouredFloor, charts::Contour})
        before.options[std::size_t(o)] = true;
    Chart3D_Record r = surface_record();
    r.grid = three_by_three({8, 0, 5, 1, 7, 2, 6, 3, 4});
    auto draw = [](const Chart3D_Record& record) {
        QImage image(kView, QImage::Format_RGB32);
        QPainter p(&image);
        Chart3D::paint(p, record, image.rect());
        p.end();
        return image;
    };
    for (const bool zones : {true, false}) {
        r.options[charts::Zones] = zones;
        r.options[charts::Shaded] = zones;
        QImage fresh;
        std::thread([&] { fresh = draw(r); }).join();
        draw(before);
        EXPECT_EQ(draw(r), fresh) << zones;
    }
}

TEST(Chart3DPicture, DoubleBufferShowsTheSamePicture) {
    Chart3D c;
    c.resize(400, 300);
    c.set_batch(true);
    Chart3D_Record r = surface_record();
    for (int o = 0; o < 12; ++o)
        c.set_option(o, r.options[std::size_t(o)]);
    c.set_header(r.header_text, r.header_font, r.header_size, r.header_underline);
    c.set_rotation(45, 0, 45);
    c.set_perspective(2.5);
    c.set_grid(three_by_three());
    c.set_batch(false);
    const QImage buffered = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(c.buffered_paints(), 1);
    c.set_option(charts::DoubleBuffer, false);
    const QImage direct = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(c.buffered_paints(), 1);
    EXPECT_EQ(c.paints(), 2);
    EXPECT_EQ(buffered, direct);
    EXPECT_EQ(buffered, c.picture());
}

} // namespace
} // namespace qx::test
