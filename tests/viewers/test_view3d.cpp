// Apply and the chart window View3D: the chart's settings from the controls, the page keys, Back,
// Print, the spin timer; the chart-view controls (plot type, options, key filter, limits).

#include "chart3d_text_checks.h"
#include "viewer_fixture.h"

#include "platform/numbers.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart3d.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/qt/view3d.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace qx::test {
namespace {

using viewers::Parameter_Show_View;

struct Apply : ResultsFixture {
    std::string nml;
    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        model_paths("m.qxm");
        grid(4, 2, 3);
        // 4 x 2 x 3 cells; widths 100.6 along X; temperatures 1 to 24 in file order.
        std::string temps;
        for (int n = 1; n <= 24; ++n)
            temps += std::to_string(n) + (n % 8 ? " " : "\n");
        nml = file("m.nml", "# I0\n4\n# J0\n2\n# K0\n3\n# ANZSUBS\n0\n# ANZCHEM\n0\n# DELX\n4*100.6\n# DELY\n"
                            "2*2.5\n# DELZ\n3*10\n# TEMP\n" +
                                temps);
    }
    void TearDown() override {
        viewers::Unload_Parameter_Show_View();
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
    Parameter_Show_View& form() { return viewers::Parameter_Show_View_Form(); }
    const charts::Chart3D_Record& chart() { return form().view3d().Chart3D1()->record(); }
    // The 2-D projection: no surface window is needed.
    Parameter_Show_View& projection() {
        Parameter_Show_View& f = form();
        f.OptPlot(0)->setChecked(true);
        return f;
    }
};

TEST_F(Apply, DrawsTheSectionWithTheSettingsOfTheControls) {
    Parameter_Show_View& f = projection();
    f.box("txtXAngle")->setText("30");
    f.box("txtXScale")->setText("250");
    f.check("chkYYZ")->setChecked(true);
    f.chkOptions(2)->setChecked(true);
    f.txtSchichte()->setText("2");
    f.cmdShow3D()->click();
    const auto& r = chart();
    EXPECT_TRUE(f.view3d().isVisible());
    EXPECT_EQ(f.view3d().windowTitle(), "Parameter Distribution");
    EXPECT_EQ(r.header_text.toStdString(),
              "Temperature  [deg. C] in section (X/Y) in layer 2 of 3    [" + nml + "]");
    EXPECT_EQ(r.header_font, "Times New Roman");
    EXPECT_EQ(r.header_size, 11);
    EXPECT_TRUE(r.header_underline);
    EXPECT_EQ(r.options, (std::array<bool, 12>{false, false, true, true, false, false, true, true, true, true,
                                               false, false}));
    EXPECT_EQ(r.x_scale, 250);
    EXPECT_EQ(r.y_scale, 100);
    EXPECT_EQ(r.rotation_x, 30);
    EXPECT_EQ(r.rotation_z, 45);
    EXPECT_EQ(r.perspective, 2.5);
    EXPECT_EQ(r.axis_titles[0], "X coordinate [m]");
    EXPECT_EQ(r.axis_titles[1], "Y coordinate [m]");
    EXPECT_EQ(r.axis_titles[2], "Temperature  [deg. C]");
    EXPECT_EQ(r.grid_lines, (std::array<bool, 6>{false, false, false, true, false, false}));
    ASSERT_EQ(r.grid.values.size(), 8u);
    EXPECT_FALSE(r.batch);
    const int redraws = r.redraws;
    f.cmdShow3D_Click();
    EXPECT_EQ(chart().redraws, redraws + 1); // one redraw per drawing
    const auto busy = ui.of_kind("busy");
    ASSERT_GE(busy.size(), 2u);
    EXPECT_EQ(busy.back().value, 0);
    EXPECT_FALSE(f.Timer1()->isActive());

    // The column plane: pos is the running sum taken to a whole number at each step.
    f.option("optZtoX")->click();
    f.txtSchichte()->setText("2");
    f.cmdShow3D_Click();
    EXPECT_EQ(chart().header_text.toStdString(),
              "Temperature  [deg. C] in section (Y/Z) at X=202    [" + nml + "]");
    EXPECT_EQ(chart().axis_titles[0], "Y coordinate [m]");
    EXPECT_EQ(chart().axis_titles[1], " Altitude(Z) [m]");
    EXPECT_TRUE(ui.messages().empty());
}

// The key filter lets points pass and a paste passes it: Apply refuses an angle, scale or perspective
// that would be read as another number, naming the box, and draws nothing.
TEST_F(Apply, ATypedTextReadAsAnotherNumberIsRefusedAndNothingIsDrawn) {
    Parameter_Show_View& f = projection();
    const struct {
        const char* box;
        const char* caption;
        const char* text;
    } cases[] = {{"txtXAngle", "Angle X", "12.3.4"},  {"txtYAngle", "Angle Y", ",5"},
                 {"txtZAngle", "Angle Z", "1.000,5"}, {"txtXScale", "Scale", "1.5.0"},
                 {"txtYScale", "Scale", "-,5"},       {"txtPerspective", "Perspective", "2.5.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const std::string kept = f.box(c.box)->text().toStdString();
        f.box(c.box)->setText(c.text);
        ui.calls.clear();
        f.cmdShow3D_Click();
        EXPECT_EQ(ui.messages(), std::vector<std::string>{std::string(c.caption) + ": \"" + c.text +
                                                          "\" is not a number; use a point as the decimal "
                                                          "sign and no thousands separator."});
        EXPECT_FALSE(f.View3D_Loaded() && f.view3d().isVisible());
        EXPECT_EQ(f.box(c.box)->text().toStdString(), c.text);
        f.box(c.box)->setText(QString::fromStdString(kept));
    }
    ui.calls.clear();
    f.cmdShow3D_Click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(f.view3d().isVisible());
}

TEST_F(Apply, AnIndexOutsideTheSectionsIsTakenIntoRange) {
    Parameter_Show_View& f = projection();
    for (auto [typed, shown] : {std::pair{"9", "3"}, std::pair{"0", "1"}}) {
        f.txtSchichte()->setText(typed);
        f.cmdShow3D_Click();
        EXPECT_EQ(f.txtSchichte()->text().toStdString(), shown);
        EXPECT_EQ(f.nSchichte(), std::stoi(shown));
    }
    EXPECT_TRUE(ui.of_kind("error").empty());
}

TEST_F(Apply, PageKeysStepThroughTheLayers) {
    Parameter_Show_View& f = projection();
    f.cmdShow3D_Click();
    viewers::View3D& w = f.view3d();
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(f.nSchichte(), 2);
    EXPECT_EQ(f.txtSchichte()->text(), "2");
    EXPECT_TRUE(chart().header_text.contains(" in layer 2 of 3"));
    w.Form_KeyDown(34, 0);
    const int redraws = chart().redraws;
    w.Form_KeyDown(34, 0); // on the last layer: a beep, nothing drawn
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(chart().redraws, redraws);
    EXPECT_EQ(f.nSchichte(), 3);
    w.Form_KeyDown(33, 0);
    w.Form_KeyDown(33, 0);
    EXPECT_EQ(f.nSchichte(), 1);
    w.Form_KeyDown(33, 0);
    EXPECT_EQ(ui.beeps(), 2);
    w.Form_KeyDown(65, 0); // any other key: nothing
    EXPECT_EQ(f.nSchichte(), 1);
}

TEST_F(Apply, SpinTurnsTheChartUntilBackOrTheCloseBox) {
    Parameter_Show_View& f = projection();
    f.check("chkZSpin")->setChecked(true);
    f.check("chkXSpin")->setChecked(true);
    f.box("txtZAngle")->setText("358");
    f.box("txtXAngle")->setText("");
    f.cmdShow3D_Click();
    EXPECT_TRUE(f.Timer1()->isActive());
    // The viewer's load set the interval: about 64 ticks a second.
    EXPECT_EQ(f.Timer1()->interval(), 16);
    f.Timer1()->stop(); // the test ticks by hand
    std::vector<std::string> z;
    for (int n = 0; n < 3; ++n) {
        f.Timer1_Timer();
        z.push_back(f.box("txtZAngle")->text().toStdString());
    }
    EXPECT_EQ(z, (std::vector<std::string>{"359", "0", "1"}));
    EXPECT_EQ(f.box("txtXAngle")->text(), "3"); // an empty box starts at 0
    EXPECT_EQ(chart().rotation_z, 1);
    EXPECT_EQ(chart().rotation_x, 3);
    f.box("txtYAngle")->setText("359.5");
    f.bSpinY = 1;
    f.Timer1_Timer();
    EXPECT_EQ(f.box("txtYAngle")->text(), ".5"); // the number form without a leading blank
    // One tick turns each of the three spinning axes by one degree.
    EXPECT_EQ(f.box("txtXAngle")->text(), "4");
    EXPECT_EQ(f.box("txtZAngle")->text(), "2");
    EXPECT_EQ(chart().rotation_x, 4);
    EXPECT_EQ(chart().rotation_y, 0.5);
    EXPECT_EQ(chart().rotation_z, 2);

    f.cmdShow3D_Click();
    f.view3d().cmdBack()->click();
    EXPECT_FALSE(f.Timer1()->isActive());
    EXPECT_FALSE(f.view3d().isVisible());
    EXPECT_TRUE(f.check("chkZSpin")->isChecked());
    f.cmdShow3D_Click(); // drawing again restarts it
    EXPECT_TRUE(f.Timer1()->isActive());
    f.view3d().close(); // the close box stops it too
    EXPECT_FALSE(f.Timer1()->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.View3D_Loaded());
    f.check("chkZSpin")->setChecked(false);
    f.check("chkXSpin")->setChecked(false);
    f.cmdShow3D_Click(); // the window is loaded again
    EXPECT_TRUE(f.view3d().isVisible());
    EXPECT_FALSE(f.Timer1()->isActive());
    EXPECT_EQ(f.bSpinX + f.bSpinY + f.bSpinZ, 0);
}

TEST_F(Apply, ButtonsSitNearTheLowerRightCornerAndPrintSendsThePicture) {
    const auto p = viewers::View3D_Button_Places(3000, 2000);
    EXPECT_EQ(p.back, QPoint(1500, 500));
    EXPECT_EQ(p.print, QPoint(1500, 1000));

    Parameter_Show_View& f = projection();
    f.cmdShow3D_Click();
    viewers::View3D& w = f.view3d();
    w.resize(600, 400);
    EXPECT_EQ(w.cmdBack()->pos(), QPoint(500, 300));
    EXPECT_EQ(w.Chart3D1()->size(), QSize(600, 400));
    // Without a printer the chart goes into a PDF beside the model, whatever was printed before.
    QString pdf = QString::fromStdString((dir / "chart.pdf").string());
    printer().set_output_file(pdf);
    if (!Printer::has_printer()) pdf = QString::fromStdString((dir / "m_chart.pdf").string());
    w.cmdPrint()->click();
    printer().set_output_file({});
    EXPECT_EQ(chart().prints, 1);
    EXPECT_TRUE(ui.of_kind("error").empty());
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.read(5).startsWith("%PDF"));
    EXPECT_EQ(w.Chart3D1()->picture().size(), QSize(600, 400));
}

// "3D Surface" with its default options: the window shows our surface with Back and Print above it,
// both reachable by mouse and by Tab; a spin tick turns the drawing without reading the file again.
TEST_F(Apply, TheSurfaceKeepsBackAndPrintReachableAndSpinsWithoutReloading) {
    Parameter_Show_View& f = form();
    ASSERT_TRUE(f.OptPlot(1)->isChecked());
    f.cmdShow3D_Click();
    viewers::View3D& w = f.view3d();
    w.resize(640, 480);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    charts::Chart3D* c = w.Chart3D1();
    EXPECT_FALSE(c->projection());
    const std::vector<charts::Chart3D_Shape> shapes = charts::Chart3D::shapes(chart(), c->size());
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](const charts::Chart3D_Shape& s) {
        return s.role == charts::Chart3D_Role::Cell;
    }));
    // Nothing native covers the buttons: the mouse finds them where they are drawn.
    for (QPushButton* b : {w.cmdBack(), w.cmdPrint()}) {
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(w.childAt(b->geometry().center()), b) << b->text().toStdString();
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0);
    }
    EXPECT_TRUE(c->findChildren<QWidget*>().isEmpty());

    // The spin: the rotation changes and the chart redraws from the grid it holds.
    const float* data = chart().grid.values.data();
    const int redraws = chart().redraws;
    f.check("chkZSpin")->setChecked(true);
    f.Timer1()->stop();
    f.bSpinZ = 1;
    ui.calls.clear();
    f.Timer1_Timer();
    EXPECT_EQ(chart().rotation_z, 46);
    EXPECT_EQ(chart().redraws, redraws + 1);
    EXPECT_EQ(chart().grid.values.data(), data);
    EXPECT_TRUE(ui.of_kind("busy").empty()); // no load
    QTest::mouseClick(w.cmdBack(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// A layer like the demo model's (20 x 15 cells of 50 m by 40 m, temperatures rising from 11.55 to
// 11.85 across it), Applied with the defaults and one angle turned to 90: no number or title of the
// 640 x 480 chart has a line or the surface running through it, and each axis long enough keeps its
// first and last number.
TEST_F(Apply, TheChartsNumbersAndTitlesStayClearOfItsLinesAndSurfaceAtRightAngles) {
    grid(20, 15, 1);
    std::string temps;
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 20; ++i)
            temps += plain_text_digits(11.55 + 0.3 * (0.7 * i / 19 + 0.3 * j / 14), 5) +
                     (i % 10 == 9 ? "\n" : " ");
    file("m.nml", "# I0\n20\n# J0\n15\n# K0\n1\n# ANZSUBS\n0\n# ANZCHEM\n0\n# DELX\n20*50\n# DELY\n15*40\n"
                  "# DELZ\n1*10\n# TEMP\n" +
                      temps);
    for (const char* angle : {"txtXAngle", "txtYAngle"}) {
        SCOPED_TRACE(angle);
        Parameter_Show_View& f = form();
        ASSERT_TRUE(f.OptPlot(1)->isChecked());
        f.box("txtXAngle")->setText("45");
        f.box("txtYAngle")->setText("0");
        f.box(angle)->setText("90");
        f.cmdShow3D()->click();
        ASSERT_EQ(chart().grid.values.size(), 300u);
        charts::Chart3D_Record straight = chart();
        straight.rotation_x = 45;
        straight.rotation_y = 0;
        // Drawn large at the usual angles, each axis shows all its numbers.
        const auto large = charts::Chart3D::shapes(straight, QSize(2400, 1800));
        const auto all = charts::Chart3D::shapes(chart(), QSize(640, 480));
        chart3d_checks::check_texts_clear(all);
        chart3d_checks::check_texts_apart(all);
        chart3d_checks::check_axes(all, large);
    }
}

TEST_F(Apply, EnterOnTheWindowApplies) {
    Parameter_Show_View& f = projection();
    f.show();
    f.activateWindow();
    f.txtInFileName()->setFocus();
    QTest::keyClick(f.txtInFileName(), Qt::Key_Return); // the file box keeps its Enter
    EXPECT_FALSE(f.View3D_Loaded() && f.view3d().isVisible());
    f.setFocus();
    f.cmdShow3D()->setFocus();
    QTest::keyClick(&f, Qt::Key_Return);
    EXPECT_TRUE(f.view3d().isVisible());
    EXPECT_TRUE(chart().header_text.startsWith("Temperature"));
}

// ---- The chart-view controls ----

TEST_F(Apply, PlotTypeAndOptionsEnableEachOther) {
    Parameter_Show_View& f = form();
    EXPECT_TRUE(f.OptPlot(1)->isChecked()); // Mesh and Shaded ticked at the start
    f.OptPlot(0)->setChecked(true);
    EXPECT_EQ(f.Frame1()->title(), "2D Projection / Plot Properties");
    for (int n : {0, 1})
        EXPECT_FALSE(f.chkOptions(n)->isChecked());
    for (int n : {0, 1, 4, 5, 6, 7, 10, 11})
        EXPECT_FALSE(f.chkOptions(n)->isEnabled()) << n;
    for (int n : {2, 3, 8, 9})
        EXPECT_TRUE(f.chkOptions(n)->isEnabled()) << n;
    for (const char* b : {"txtPerspective", "txtXAngle", "txtYAngle", "txtZAngle"})
        EXPECT_FALSE(f.box(b)->isEnabled()) << b;
    EXPECT_FALSE(f.check("chkXSpin")->isEnabled());
    EXPECT_TRUE(f.box("txtXScale")->isEnabled());
    EXPECT_TRUE(f.check("chkXXY")->isEnabled());

    f.OptPlot(1)->setChecked(true);
    EXPECT_EQ(f.Frame1()->title(), "3D Surface / Plot Properties");
    for (int n : {0, 1})
        EXPECT_TRUE(f.chkOptions(n)->isChecked());
    for (int n : {0, 1, 4, 5, 6, 7, 10, 11})
        EXPECT_TRUE(f.chkOptions(n)->isEnabled()) << n;
    EXPECT_TRUE(f.box("txtZAngle")->isEnabled());

    f.chkOptions(0)->setChecked(false); // Mesh cleared: X Mesh and Y Mesh disabled, not cleared
    EXPECT_FALSE(f.chkOptions(6)->isEnabled());
    EXPECT_FALSE(f.chkOptions(7)->isEnabled());
    EXPECT_TRUE(f.chkOptions(6)->isChecked());
    f.chkOptions(0)->setChecked(true);
    EXPECT_TRUE(f.chkOptions(7)->isEnabled());
    EXPECT_FALSE(f.chkOptions(5)->isVisibleTo(&f)); // Hidden Lines is never shown
}

TEST_F(Apply, NumberBoxesFilterKeysAndKeepTheirLimits) {
    for (auto [code, passes] : {std::pair{48, true}, std::pair{57, true}, std::pair{46, true},
                                std::pair{8, true}, std::pair{9, true}, std::pair{45, false},
                                std::pair{44, false}, std::pair{13, false}, std::pair{65, false}}) {
        int k = code;
        Parameter_Show_View::CheckKeyCode(k);
        EXPECT_EQ(k, passes ? code : 0) << code;
    }
    Parameter_Show_View& f = form();
    f.show();
    QLineEdit* angle = f.box("txtXAngle");
    angle->clear();
    QTest::keyClicks(angle, "-1,2.3.4");
    EXPECT_EQ(angle->text(), "12.3.4");
    QLineEdit* scale = f.box("txtXScale");
    scale->clear();
    QTest::keyClicks(scale, "12345");
    EXPECT_EQ(scale->text(), "123"); // at most 3 typed characters
    QLineEdit* index = f.txtSchichte();
    index->clear();
    QTest::keyClicks(index, "-2");
    EXPECT_EQ(index->text(), "2");

    struct Case {
        const char* box;
        const char* text;
        const char* after;
    };
    for (const Case& c :
         {Case{"txtYScale", "700", "500"}, Case{"txtPerspective", "0.5", "1"},
          Case{"txtXAngle", "400", "360"}, Case{"txtXAngle", "", ""}, Case{"txtXScale", "", "1"},
          Case{"txtXScale", "1500", "1500"}, Case{"txtXScale", "6000", "5000"},
          Case{"txtPerspective", "150", "100"}, Case{"txtZAngle", "1.2.3", "1.2.3"},
          // A text Apply refuses (pasted past the key filter) is left as typed.
          Case{"txtXScale", ",5", ",5"}, Case{"txtYScale", "1.000.000", "1.000.000"}}) {
        f.box(c.box)->setText(c.text);
        f.number_box_LostFocus(f.box(c.box));
        EXPECT_EQ(f.box(c.box)->text().toStdString(), c.after) << c.box << " " << c.text;
    }
}

} // namespace
} // namespace qx::test
