// The chart adapter: its record of settings, the 2-D projection image and printing.

#include "common/test_support.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart3d.h"

#include <gtest/gtest.h>

#include <QFile>

namespace qx::test {
namespace {

using charts::Chart3D;
using charts::Chart3D_Grid;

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

} // namespace
} // namespace qx::test
