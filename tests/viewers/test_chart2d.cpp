// The temporal chart's adapter: its record of settings, series on two value axes, the picture and
// printing.

#include "common/test_support.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart2d.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

namespace qx::test {
namespace {

using charts::Chart2D;

// Gives n points at x = 0, 1, ... n - 1 with y = slope * x, so line(10, -2) runs from (0, 0) to
// (9, -18); n = 0 gives an empty series.
std::vector<QPointF> line(int n, double slope) {
    std::vector<QPointF> p;
    for (int i = 0; i < n; ++i)
        p.emplace_back(i, slope * i);
    return p;
}

TEST(Chart2D, SeriesGoOnTheirAxesAndTheChartIsDrawnOncePerBatch) {
    Chart2D c;
    c.set_batch(true);
    c.set_header("Monitoring Point: P1", "Arial", 12);
    c.set_axis_titles("Time [d]", "Temperature [°C]", "Head [m]");
    c.add_series("Temperature", 0, line(10, 1));
    c.add_series("Head", 1, line(10, -2));
    c.add_series("Porosity", 0, {{0, 1}, {1, std::nan("")}, {2, 3}}); // a gap is left out
    // Seven settings and series have gone in by now, yet nothing is drawn while the batch is open;
    // closing it below accounts for the single redraw.
    EXPECT_EQ(c.record().redraws, 0);
    c.set_batch(false);
    EXPECT_EQ(c.record().redraws, 1);
    ASSERT_EQ(c.record().series.size(), 3u);
    EXPECT_EQ(c.record().series[1].group, 1);
    EXPECT_EQ(c.record().series[2].group, 0);
    EXPECT_EQ(c.record().y2_title, "Head [m]");
    c.clear_series();
    EXPECT_TRUE(c.record().series.empty());
}

TEST(Chart2D, EveryAxisTicksAtWholeMultiplesOfARoundStep) {
    // A wide range from zero, a narrow one far from zero, a range of no width, and one that
    // crosses zero with uneven ends.
    const struct { double lo, hi; } ranges[] = {{0, 260}, {99.3, 99.5}, {5, 5}, {-0.004, 1234.5}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.lo) + " to " + std::to_string(r.hi));
        Chart2D c;
        c.set_batch(true);
        c.add_series("Temperature", 0, {{r.lo, r.lo}, {r.hi, r.hi}});
        // The same two values in reverse order give the second value axis the range lo to hi as
        // well, so one set of expectations serves all three axes.
        c.add_series("Head", 1, {{r.lo, r.hi}, {r.hi, r.lo}});
        c.set_batch(false);
        for (int a = 0; a < 3; ++a) {
            const std::vector<double>& ticks = c.record().ticks[a];
            const double step = c.record().tick_steps[a];
            EXPECT_GE(ticks.size(), 3u) << a;
            EXPECT_LE(ticks.size(), 11u) << a;
            // An assertion that stops the test, because the logarithm and the divisions below need
            // a positive step.
            ASSERT_GT(step, 0) << a;
            // Scales the step to 1 up to 10: for 0.05 the logarithm is about -1.3, its floor -2,
            // and 0.05 / 0.01 = 5. The small addend keeps a power of ten whose logarithm rounds
            // just below a whole number from coming out as 10.
            const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
            EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 ||
                        std::fabs(mantissa - 5) < 1e-9)
                << step;
            for (double t : ticks)
                EXPECT_NEAR(t / step, std::nearbyint(t / step), 1e-6) << t;
            // Inside the axis, which runs over the values drawn (one either side of equal ones).
            const double lo = r.lo < r.hi ? r.lo : r.lo - 1, hi = r.lo < r.hi ? r.hi : r.hi + 1;
            EXPECT_GE(ticks.front(), lo - step * 1e-9);
            EXPECT_LE(ticks.back(), hi + step * 1e-9);
            // With a step of 50 on 0 to 260, ticks 0 to 250 pass: -50 and 300 both lie outside.
            EXPECT_LT(ticks.front() - step, lo); // none left out at either end
            EXPECT_GT(ticks.back() + step, hi);
        }
    }
}

TEST(Chart2D, PicturesAndPrints) {
    TempDir dir;
    Chart2D c;
    c.resize(400, 300);
    c.set_header("Temporal Development", "", 0);
    c.add_series("Temperature", 0, line(1000, 0.5));
    const QImage image = c.picture();
    ASSERT_FALSE(image.isNull());
    const QString png = QString::fromStdString((dir / "chart.png").string());
    EXPECT_TRUE(image.save(png, "PNG"));
    QImage back(png);
    EXPECT_EQ(back.size(), QSize(400, 300));
    // Something besides the white background was drawn.
    bool drawn = false;
    // Samples every third pixel each way and stops at the first that is not white.
    for (int y = 0; y < back.height() && !drawn; y += 3)
        for (int x = 0; x < back.width() && !drawn; x += 3)
            drawn = back.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
    const QString pdf = QString::fromStdString((dir / "chart.pdf").string());
    // The output file is a setting of the printer, not of the chart, so it is set before printing
    // and reset afterwards, lest later prints go to this temporary path.
    printer().set_output_file(pdf);
    EXPECT_TRUE(c.print());
    printer().set_output_file({});
    EXPECT_EQ(c.record().prints, 1);
    EXPECT_GT(QFile(pdf).size(), 0);
}

} // namespace
} // namespace qx::test
