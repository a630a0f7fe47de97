// The chart's texts: at settings that crowd the axes, no text is drawn over another; an axis keeps
// its first and last number while it is longer on screen than two of them, and shows none when it
// is shorter.

#include "platform/qt_charts/chart3d.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace qx::test {
namespace {

using charts::Chart3D;
using charts::Chart3D_Record;
using charts::Chart3D_Shape;
using Role = charts::Chart3D_Role;
using Shapes = std::vector<Chart3D_Shape>;

// The viewer's defaults for the surface, with `titles` and a grid of count1 x count2 points spaced
// `d1` and `d2` from (o1, o2), its values rising from `lo` at the first point to `hi` at the last.
Chart3D_Record surface(std::int32_t count1, std::int32_t count2, float o1, float o2, double d1, double d2,
                       float lo, float hi, std::array<QString, 3> titles, double x_scale) {
    Chart3D_Record r;
    for (int o : {charts::Mesh, charts::Shaded, charts::Zones, charts::XMesh, charts::YMesh, charts::Legend,
                  charts::DoubleBuffer})
        r.options[std::size_t(o)] = true;
    r.header_text = titles[2] + " in section (X/Y) in layer 1 of 3    [/tmp/models/demo.nlo]";
    r.header_font = "Times New Roman";
    r.header_size = 11;
    r.header_underline = true;
    r.x_scale = x_scale;
    r.y_scale = 100;
    r.rotation_x = 45;
    r.rotation_z = 45;
    r.perspective = 2.5;
    r.axis_titles = titles;
    auto& g = r.grid;
    g.count1 = count1;
    g.count2 = count2;
    g.origin1 = o1;
    g.origin2 = o2;
    g.spacing1.assign(std::size_t(count1 - 1), d1);
    g.spacing2.assign(std::size_t(count2 - 1), d2);
    for (std::int32_t b = 0; b < count2; ++b)
        for (std::int32_t a = 0; a < count1; ++a)
            g.values.push_back(lo + (hi - lo) * float(0.7 * a / (count1 - 1) + 0.3 * b / (count2 - 1)));
    return r;
}

// A layer like the demo model's: 20 x 15 cells of 50 m by 40 m, temperatures from 11.55 to 11.85,
// the X scale its layer-plane preset.
Chart3D_Record demo_layer() {
    return surface(20, 15, 25, 20, 50, 40, 11.55f, 11.85f,
                   {"X coordinate [m]", "Y coordinate [m]", "Temperature  [deg. C]"}, 167);
}

// A small section with long numbers: 3 x 3 points a kilometre apart, values in the thousands.
Chart3D_Record wide_numbers() {
    return surface(3, 3, 1250, 98000, 1000, 1000, -1234.5f, 8765.25f,
                   {"Y coordinate [m]", " Altitude(Z) [m]", "Pressure [kPa]"}, 100);
}

const QSize kView(640, 480);

std::string shown(const Chart3D_Shape& s) {
    const QRectF& b = s.box;
    return "\"" + s.text.toStdString() + "\" at " + std::to_string(int(b.x())) + "," +
           std::to_string(int(b.y())) + " " + std::to_string(int(b.width())) + "x" +
           std::to_string(int(b.height()));
}

Shapes texts_of(const Shapes& all) {
    Shapes out;
    for (const Chart3D_Shape& s : all)
        if (s.kind == Chart3D_Shape::Text) out.push_back(s);
    return out;
}

// The numbers of axis k.
Shapes numbers_of(const Shapes& all, int axis) {
    Shapes out;
    for (const Chart3D_Shape& s : all)
        if (s.role == Role::Scale && s.axis == axis) out.push_back(s);
    return out;
}

// The axis line of axis k.
QLineF axis_line(const Shapes& all, int axis) {
    for (const Chart3D_Shape& s : all)
        if (s.kind == Chart3D_Shape::Line && s.role == Role::Axis && s.axis == axis)
            return QLineF(s.points[0], s.points[1]);
    return {};
}

// The numbers of axis k in their order along it.
Shapes numbers_along(const Shapes& all, int axis) {
    Shapes out = numbers_of(all, axis);
    const QLineF line = axis_line(all, axis);
    auto at = [&](const Chart3D_Shape& s) {
        const QPointF d = s.box.center() - line.p1();
        return d.x() * line.dx() + d.y() * line.dy();
    };
    std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return at(a) < at(b); });
    return out;
}

// How long two of `numbers` are along the direction `along` (a unit vector): twice the longest.
double two_labels(const Shapes& numbers, QPointF along) {
    double longest = 0;
    for (const Chart3D_Shape& n : numbers)
        longest =
            std::max(longest, std::fabs(along.x()) * n.box.width() + std::fabs(along.y()) * n.box.height());
    return 2 * longest;
}

struct Crowding {
    const char* name;
    std::function<void(Chart3D_Record&)> set;
};

TEST(Chart3DLabels, NoTextMeetsAnotherAndEachAxisLongEnoughKeepsItsFirstAndLastNumber) {
    const std::vector<Crowding> settings = {
        {"X angle 90", [](Chart3D_Record& r) { r.rotation_x = 90; }},
        {"X angle 0", [](Chart3D_Record& r) { r.rotation_x = 0; }},
        {"Y angle 90", [](Chart3D_Record& r) { r.rotation_y = 90; }},
        {"X scale 50, Y scale 300",
         [](Chart3D_Record& r) {
             r.x_scale = 50;
             r.y_scale = 300;
         }},
        {"Y scale 20", [](Chart3D_Record& r) { r.y_scale = 20; }},
        {"the viewer's defaults", [](Chart3D_Record&) {}},
    };
    for (const auto& [grid, base] :
         {std::pair{"demo layer", demo_layer()}, std::pair{"long numbers", wide_numbers()}}) {
        // Drawn large, each axis shows all its numbers: the first and last are those of its scale.
        const Shapes large = Chart3D::shapes(base, QSize(2400, 1800));
        for (const Crowding& c : settings) {
            SCOPED_TRACE(std::string(grid) + ", " + c.name);
            Chart3D_Record r = base;
            c.set(r);
            const Shapes all = Chart3D::shapes(r, kView);
            const Shapes texts = texts_of(all);
            for (std::size_t i = 0; i < texts.size(); ++i)
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                        << shown(texts[i]) << " meets " << shown(texts[j]);
            int titles = 0;
            for (const Chart3D_Shape& t : texts)
                titles += t.role == Role::AxisTitle;
            EXPECT_EQ(titles, 3);
            for (int axis = 0; axis < 3; ++axis) {
                SCOPED_TRACE("axis " + std::to_string(axis));
                const Shapes scale = numbers_along(large, axis);
                ASSERT_GE(scale.size(), 2u);
                const QLineF line = axis_line(all, axis);
                const double length = line.length();
                const QPointF along = length > 0 ? QPointF(line.dx(), line.dy()) / length : QPointF(1, 0);
                std::vector<QString> kept;
                for (const Chart3D_Shape& n : numbers_of(all, axis))
                    kept.push_back(n.text);
                if (length > two_labels(scale, along)) {
                    EXPECT_GE(kept.size(), 2u);
                    for (const QString& end : {scale.front().text, scale.back().text})
                        EXPECT_NE(std::find(kept.begin(), kept.end(), end), kept.end()) << end.toStdString();
                } else if (length < two_labels(scale, along)) {
                    EXPECT_TRUE(kept.empty()) << length << " px, " << kept.size() << " numbers";
                }
            }
        }
    }
}

TEST(Chart3DLabels, AnAxisSeenEndOnShowsNoNumbers) {
    // Straight from above the value axis is a point.
    Chart3D_Record r = demo_layer();
    r.rotation_x = 90;
    const Shapes all = Chart3D::shapes(r, kView);
    EXPECT_TRUE(numbers_of(all, 2).empty());
    EXPECT_GE(numbers_of(all, 0).size(), 2u);
    EXPECT_GE(numbers_of(all, 1).size(), 2u);
}

TEST(Chart3DLabels, TheProjectionsTextsDoNotMeetInASmallWindow) {
    for (const QSize size : {kView, QSize(300, 220)}) {
        Chart3D_Record r = wide_numbers();
        r.options[charts::Mesh] = r.options[charts::Shaded] = false;
        r.options[charts::Legend] = false; // the value title above the picture
        const Shapes texts = texts_of(Chart3D::shapes(r, size));
        for (std::size_t i = 0; i < texts.size(); ++i)
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                    << size.width() << ": " << shown(texts[i]) << " meets " << shown(texts[j]);
    }
}

} // namespace
} // namespace qx::test
