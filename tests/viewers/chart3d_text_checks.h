#pragma once
// Checks of the 3-D chart's texts on its recorded primitives: no text over another, no line or part
// of the picture through a number or title, and each axis's numbers (its first and last kept while
// the axis is long enough, each beside its tick, a title only with numbers).

#include "platform/qt_charts/chart3d.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qx::test::chart3d_checks {

using charts::Chart3D_Shape;
using Shapes = std::vector<Chart3D_Shape>;
using Role = charts::Chart3D_Role;

inline std::string shown(const Chart3D_Shape& s) {
    const QRectF& b = s.box;
    return "\"" + s.text.toStdString() + "\" at " + std::to_string(int(b.x())) + "," +
           std::to_string(int(b.y())) + " " + std::to_string(int(b.width())) + "x" +
           std::to_string(int(b.height()));
}

inline Shapes texts_of(const Shapes& all) {
    Shapes out;
    for (const Chart3D_Shape& s : all)
        if (s.kind == Chart3D_Shape::Text) out.push_back(s);
    return out;
}

// The numbers of axis k.
inline Shapes numbers_of(const Shapes& all, int axis) {
    Shapes out;
    for (const Chart3D_Shape& s : all)
        if (s.role == Role::Scale && s.axis == axis) out.push_back(s);
    return out;
}

// The axis line of axis k.
inline QLineF axis_line(const Shapes& all, int axis) {
    for (const Chart3D_Shape& s : all)
        if (s.kind == Chart3D_Shape::Line && s.role == Role::Axis && s.axis == axis)
            return QLineF(s.points[0], s.points[1]);
    return {};
}

// The numbers of axis k in their order along it.
inline Shapes numbers_along(const Shapes& all, int axis) {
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
inline double two_labels(const Shapes& numbers, QPointF along) {
    double longest = 0;
    for (const Chart3D_Shape& n : numbers)
        longest =
            std::max(longest, std::fabs(along.x()) * n.box.width() + std::fabs(along.y()) * n.box.height());
    return 2 * longest;
}

// The lines drawn for axis k (its line first, then its ticks).
inline std::vector<QLineF> axis_lines(const Shapes& all, int axis) {
    std::vector<QLineF> out;
    for (const Chart3D_Shape& s : all)
        if (s.kind == Chart3D_Shape::Line && s.role == Role::Axis && s.axis == axis)
            out.emplace_back(s.points[0], s.points[1]);
    return out;
}

// Each axis of `all` that is longer on screen than two of its numbers keeps the first and last of
// `scale` (its numbers in order, as a large picture shows them all); a shorter one shows none, nor its
// title. Each number drawn stands beside its own tick: it has not moved along the axis.
inline void check_axes(const Shapes& all, const Shapes& large) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE("axis " + std::to_string(axis));
        const Shapes scale = numbers_along(large, axis);
        ASSERT_GE(scale.size(), 2u);
        const std::vector<QLineF> lines = axis_lines(all, axis);
        ASSERT_EQ(lines.size(), scale.size() + 1) << "the axis line and a tick per number";
        const QLineF line = lines[0];
        const double length = line.length();
        const QPointF along = length > 0 ? QPointF(line.dx(), line.dy()) / length : QPointF(1, 0);
        auto at = [&](QPointF p) { return QPointF::dotProduct(p - line.p1(), along); };
        // The ticks in their order along the axis: tick n is that of the scale's number n.
        std::vector<double> ticks;
        for (std::size_t n = 1; n < lines.size(); ++n)
            ticks.push_back(at(lines[n].p1()));
        std::sort(ticks.begin(), ticks.end());
        const Shapes kept = numbers_of(all, axis);
        std::vector<QString> kept_texts;
        for (const Chart3D_Shape& k : kept) {
            kept_texts.push_back(k.text);
            const auto n =
                std::find_if(scale.begin(), scale.end(), [&](const auto& s) { return s.text == k.text; });
            ASSERT_NE(n, scale.end()) << shown(k);
            EXPECT_NEAR(at(k.box.center()), ticks[std::size_t(n - scale.begin())], 1.0)
                << shown(k) << " has left its tick";
        }
        int titles = 0;
        for (const Chart3D_Shape& t : all)
            titles += t.role == Role::AxisTitle && t.axis == axis;
        if (length > two_labels(scale, along)) {
            EXPECT_GE(kept.size(), 2u);
            for (const QString& end : {scale.front().text, scale.back().text})
                EXPECT_NE(std::find(kept_texts.begin(), kept_texts.end(), end), kept_texts.end())
                    << end.toStdString();
        } else if (length < two_labels(scale, along)) {
            EXPECT_TRUE(kept.empty()) << length << " px, " << kept.size() << " numbers";
        }
        EXPECT_EQ(titles, kept.empty() ? 0 : 1) << "a title where its axis shows numbers";
    }
}

inline void check_texts_apart(const Shapes& all) {
    const Shapes texts = texts_of(all);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].box.intersects(texts[j].box))
                << shown(texts[i]) << " meets " << shown(texts[j]);
}

// True when the line from a to b runs through `box`.
inline bool crosses(QPointF a, QPointF b, const QRectF& box) {
    if (box.contains(a) || box.contains(b)) return true;
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int k = 0; k < 4; ++k) {
        QPointF hit;
        if (QLineF(a, b).intersects(QLineF(corners[k], corners[(k + 1) % 4]), &hit) ==
            QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

// True when the shape (a line, or a filled polygon) runs through `box`.
inline bool runs_through(const Chart3D_Shape& s, const QRectF& box) {
    const QPolygonF& p = s.points;
    if (s.kind == Chart3D_Shape::Line) return crosses(p[0], p[1], box);
    for (qsizetype k = 0; k < p.size(); ++k)
        if (crosses(p[k], p[(k + 1) % p.size()], box)) return true;
    return p.containsPoint(box.center(), Qt::OddEvenFill);
}

// No number or title has a line or a part of the picture running through it.
inline void check_texts_clear(const Shapes& all) {
    for (const Chart3D_Shape& t : all) {
        if (t.role != Role::Scale && t.role != Role::AxisTitle) continue;
        for (const Chart3D_Shape& s : all) {
            const bool picture = s.role == Role::Axis || s.role == Role::Cell || s.role == Role::Mesh ||
                                 s.role == Role::Contour || s.role == Role::Projection;
            if (picture && s.kind != Chart3D_Shape::Text && runs_through(s, t.box)) {
                ADD_FAILURE() << shown(t) << " is crossed by a shape of role " << int(s.role) << " at "
                              << s.points[0].x() << "," << s.points[0].y();
                break;
            }
        }
    }
}

} // namespace qx::test::chart3d_checks
