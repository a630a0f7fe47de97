// The chart's texts: at settings that crowd the axes and at every turn of a spin, no text is drawn
// over another and no line or part of the picture runs through a number or title; an axis keeps its
// first and last number while it is longer on screen than two of them, and shows none (nor its title)
// when it is shorter; each number stands beside its tick.

#include "chart3d_text_checks.h"

#include "platform/qt_charts/chart3d.h"

#include <gtest/gtest.h>

#include <QLineF>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

namespace qx::test {
namespace {

using charts::Chart3D;
using charts::Chart3D_Record;
using charts::Chart3D_Shape;
using Role = charts::Chart3D_Role;
using namespace chart3d_checks;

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

struct Crowding {
    std::string name;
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
            check_texts_apart(all);
            check_axes(all, large);
        }
    }
}

TEST(Chart3DLabels, NoLineNorTheSurfaceRunsThroughANumberOrTitle) {
    // The views straight from above and turned on end, and the turns of a spin about each axis.
    std::vector<Crowding> views = {
        {"X angle 90", [](Chart3D_Record& r) { r.rotation_x = 90; }},
        {"Y angle 90", [](Chart3D_Record& r) { r.rotation_y = 90; }},
    };
    for (int a = 0; a < 360; a += 5)
        views.push_back({"Z spin at " + std::to_string(a), [a](Chart3D_Record& r) { r.rotation_z = a; }});
    for (int a = 0; a < 360; a += 15) {
        views.push_back({"X spin at " + std::to_string(a), [a](Chart3D_Record& r) { r.rotation_x = a; }});
        views.push_back({"Y spin at " + std::to_string(a), [a](Chart3D_Record& r) { r.rotation_y = a; }});
    }
    for (const auto& [grid, base] :
         {std::pair{"demo layer", demo_layer()}, std::pair{"long numbers", wide_numbers()}}) {
        const Shapes large = Chart3D::shapes(base, QSize(2400, 1800));
        for (const Crowding& v : views) {
            SCOPED_TRACE(std::string(grid) + ", " + v.name);
            Chart3D_Record r = base;
            v.set(r);
            const Shapes all = Chart3D::shapes(r, kView);
            check_texts_clear(all);
            check_texts_apart(all);
            check_axes(all, large);
        }
    }
}

TEST(Chart3DLabels, FromStraightAboveTheValueAxisShowsNothingAndTheOthersRunAlongTheSurfacesEdge) {
    // Straight from above the value axis is a point: no numbers, no title.
    Chart3D_Record r = demo_layer();
    r.rotation_x = 90;
    const Shapes all = Chart3D::shapes(r, kView);
    EXPECT_TRUE(numbers_of(all, 2).empty());
    for (const Chart3D_Shape& s : all)
        EXPECT_FALSE(s.role == Role::AxisTitle && s.axis == 2) << shown(s);
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE("axis " + std::to_string(axis));
        const Shapes numbers = numbers_of(all, axis);
        ASSERT_GE(numbers.size(), 2u);
        // Every cell lies on the far side of the axis line from the numbers: the line runs along the
        // outline of the box, never through the surface.
        const QLineF line = axis_line(all, axis);
        auto side = [&](QPointF p) {
            return (line.dx() * (p.y() - line.y1()) - line.dy() * (p.x() - line.x1())) / line.length();
        };
        const double numbers_side = side(numbers[0].box.center()) > 0 ? 1 : -1;
        double nearest = -1e9;
        for (const Chart3D_Shape& c : all)
            if (c.role == Role::Cell)
                for (const QPointF& p : c.points)
                    nearest = std::max(nearest, numbers_side * side(p));
        EXPECT_LE(nearest, 0.5);
        // The X axis's edge holds the layer's highest value: there the surface reaches the line.
        if (axis == 0) {
            EXPECT_GE(nearest, -1.0) << "the line runs along the surface's edge";
        }
    }
}

TEST(Chart3DLabels, TheProjectionsTextsMeetNoTextNorLineInASmallWindow) {
    for (const QSize size : {kView, QSize(300, 220)}) {
        Chart3D_Record r = wide_numbers();
        r.options[charts::Mesh] = r.options[charts::Shaded] = false;
        r.options[charts::Legend] = false; // the value title above the picture
        SCOPED_TRACE(size.width());
        const Shapes all = Chart3D::shapes(r, size);
        check_texts_apart(all);
        check_texts_clear(all);
    }
}

} // namespace
} // namespace qx::test
