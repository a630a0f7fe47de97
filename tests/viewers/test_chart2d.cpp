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
    for (int y = 0; y < back.height() && !drawn; y += 3)
        for (int x = 0; x < back.width() && !drawn; x += 3)
            drawn = back.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
    const QString pdf = QString::fromStdString((dir / "chart.pdf").string());
    printer().set_output_file(pdf);
    EXPECT_TRUE(c.print());
    printer().set_output_file({});
    EXPECT_EQ(c.record().prints, 1);
    EXPECT_GT(QFile(pdf).size(), 0);
}

} // namespace
} // namespace qx::test
