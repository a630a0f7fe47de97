// The Chart2D adapter's bar series: recorded as bars, drawn as filled bars from 0.

#include "common/test_support.h"
#include "platform/qt_charts/chart2d.h"

#include <gtest/gtest.h>

namespace qx::test {
namespace {

using charts::Chart2D;

// Pixels that are neither white nor grey (the axes, grid and texts are grey or black).
int coloured(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    return n;
}

TEST(Chart2DBars, BarsAreRecordedInOneCallAndFilledFromZero) {
    const std::vector<QPointF> points{{1, 4}, {2, 2}, {3, 0}, {4, 6}};
    Chart2D bars, lines;
    for (Chart2D* c : {&bars, &lines})
        c->resize(400, 300);
    bars.set_batch(true);
    bars.add_bar_series("Frequency", points);
    EXPECT_EQ(bars.record().redraws, 0);
    bars.set_batch(false);
    EXPECT_EQ(bars.record().redraws, 1);
    ASSERT_EQ(bars.record().series.size(), 1u);
    EXPECT_TRUE(bars.record().series[0].bars);
    EXPECT_EQ(bars.record().series[0].group, 0);
    EXPECT_EQ(bars.record().series[0].points, points);

    lines.add_series("Frequency", 0, points);
    EXPECT_FALSE(lines.record().series[0].bars);
    // Filled bars colour far more of the picture than a line through the same points.
    EXPECT_GT(coloured(bars.picture()), 4 * coloured(lines.picture()));

    // Drawn again, the old bars go: the picture of one low bar colours less.
    bars.clear_series();
    bars.add_bar_series("Frequency", {{1, 1}, {2, 6}});
    const int two = coloured(bars.picture());
    bars.clear_series();
    bars.add_bar_series("Frequency", {{1, 6}, {2, 6}});
    EXPECT_LT(two, coloured(bars.picture()));
}

} // namespace
} // namespace qx::test
