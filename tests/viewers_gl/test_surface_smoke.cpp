// The 3-D surface on a real display (run under a virtual X server): Apply draws the section as a
// surface, the chart window shows it, and a page key draws the next layer.

#include "results/results_fixture.h"
#include "platform/qt_charts/chart3d.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/qt/view3d.h"
#include "viewers/show2d.h"

#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>

namespace qx::test {
namespace {

struct Surface : ResultsFixture {
    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        model_paths("m.qxm");
        grid(3, 3, 2);
        file("m.nml", "# I0\n3\n# J0\n3\n# K0\n2\n# ANZSUBS\n0\n# ANZCHEM\n0\n# DELX\n3*10\n# DELY\n3*10\n"
                      "# DELZ\n2*5\n# TEMP\n1 2 3 4 5 6 7 8 9\n9 8 7 6 5 4 3 2 1\n");
    }
    void TearDown() override {
        viewers::Unload_Parameter_Show_View();
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
};

TEST_F(Surface, ApplyDrawsTheSurfaceAndPageDownTheNextLayer) {
    viewers::Show_Parameter_Show_View();
    viewers::Parameter_Show_View& f = viewers::Parameter_Show_View_Form();
    ASSERT_TRUE(f.OptPlot(1)->isChecked());
    f.cmdShow3D_Click();
    viewers::View3D& w = f.view3d();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const charts::Chart3D_Record& r = w.Chart3D1()->record();
    EXPECT_FALSE(w.Chart3D1()->projection());
    EXPECT_TRUE(r.header_text.contains(" in layer 1 of 2"));
    EXPECT_EQ(r.grid.values.size(), 9u);
    QTest::qWait(200);
    const QImage picture = w.Chart3D1()->picture();
    EXPECT_FALSE(picture.isNull());
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_TRUE(r.header_text.contains(" in layer 2 of 2"));
    EXPECT_EQ(f.nSchichte(), 2);
    EXPECT_TRUE(ui.messages().empty());
}

} // namespace
} // namespace qx::test
