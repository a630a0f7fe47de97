// The temporal chart View2D: opening through the spatial viewer, the file list and the point it
// names, the series on both axes with their labels, the page keys, the buttons, a file without data
// and the chart's picture.

#include "viewer_fixture.h"

#include "platform/qt/printer.h"
#include "platform/qt_charts/chart2d.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/qt/view2d.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>

namespace qx::test {
namespace {

using charts::Chart2D_Series;

struct View2DWindow : ResultsFixture {
    std::vector<int> helps;

    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        model_paths("m.qxm");
        auto& s = core::state();
        grid(4, 2, 3);
        hooks().Call_Help = [this](int context) { helps.push_back(context); };
        // Point 1 is inactive: file 001 belongs to point 2.
        const char* names[] = {"IDLE", "MP-A", "MP-B", "MP-C", "MP-D", "MP-E"};
        for (int n = 1; n <= 6; ++n) {
            auto& b = s.Observation_Bores(n);
            b.name = names[n - 1];
            b.active = n == 1 ? 0 : -1;
        }
        // A result file with two tracers: the monitoring files hold 14 values a line.
        file("m.nlo", "# I0\n4\n# J0\n2\n# K0\n3\n# ANZSUBS\n2\n# ANZCHEM\n0\n# DELX\n4*30\n# DELY\n2*100\n# "
                      "DELZ\n3*5\n# TEMP\n24*10\n");
    }
    void TearDown() override {
        viewers::Unload_View2D();
        viewers::Unload_Parameter_Show_View();
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
    // A monitoring file: three header lines, then one line per time; column c of a line is
    // c * 10 + the time's number, the time column the given time.
    void monitoring(const std::string& suffix, std::vector<std::string> times, int columns = 14) {
        std::string t = " Monitoring point\r\n TIME  STEP  HEAD\r\n [d]\r\n";
        for (std::size_t r = 0; r < times.size(); ++r) {
            t += "  " + times[r];
            for (int c = 2; c <= columns; ++c)
                t += "  " + std::to_string(c * 10 + static_cast<int>(r) + 1);
            t += "\r\n";
        }
        file("m." + suffix, t);
    }
    viewers::View2D& open() {
        viewers::Parameter_Show_View_cmdShow2D_Click();
        EXPECT_TRUE(viewers::View2D_Loaded());
        return viewers::View2D_Form();
    }
    static std::vector<std::string> labels(const viewers::View2D& f, int group) {
        std::vector<std::string> l;
        for (const Chart2D_Series& s : f.Chart2D1()->record().series)
            if (s.group == group) l.push_back(s.name.toStdString());
        return l;
    }
    static std::vector<std::string> items(const QComboBox* box) {
        std::vector<std::string> l;
        for (int i = 0; i < box->count(); ++i)
            l.push_back(box->itemText(i).toStdString());
        return l;
    }
};

TEST_F(View2DWindow, OpensOnTheFirstFileWithTheViewersParameterAndNamesTheActivePoint) {
    monitoring("001", {"0.5", "1.0", "2.5"});
    monitoring("002", {"1", "2"});
    monitoring("005", {"-3", "-1"});
    viewers::View2D& f = open();
    EXPECT_EQ(f.windowTitle(), "Temporal Development");
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(items(f.cbo2DFileNumb()), (std::vector<std::string>{"001", "002", "005"}));
    EXPECT_EQ(f.cbo2DFileNumb()->currentText(), "001");
    EXPECT_EQ(f.Label1()->text().toStdString(), "Monitoring Point: MP-A    ");
    EXPECT_EQ(f.cbo1stParam()->currentText(), "Temperature");
    EXPECT_EQ(items(f.cbo1stParam()).size(), 12u);
    EXPECT_EQ(items(f.cbo1stParam()).back(), "Tracer 2");
    for (int r = 0; r < 4; ++r) {
        EXPECT_FALSE(f.chkParam(r)->isEnabled());
        EXPECT_FALSE(f.cboParam(r)->isEnabled());
        EXPECT_TRUE(f.optY1(r)->isChecked());
    }
    EXPECT_EQ(f.cboParam(3)->currentText(), "Velocity (Z)");
    EXPECT_FALSE(viewers::Reload_File);
    EXPECT_FALSE(viewers::Reload_Data);
    EXPECT_EQ(viewers::Viewed_Monitoring_File, (dir / "m.001").string());

    const auto& rec = f.Chart2D1()->record();
    EXPECT_EQ(rec.header_text.toStdString(), " Project file [" + (dir / "m.001").string() + "]");
    EXPECT_EQ(rec.x_title, " Time [days]");
    EXPECT_EQ(rec.x_max, 2.5);
    EXPECT_FALSE(rec.batch);
    ASSERT_EQ(rec.series.size(), 1u);
    EXPECT_EQ(rec.series[0].name, "Temperature [°C] on Y1");
    ASSERT_EQ(rec.series[0].points.size(), 3u);
    EXPECT_EQ(rec.series[0].points[2], QPointF(2.5, 103)); // column 10 of row 3
    EXPECT_TRUE(ui.messages().empty());

    // File 005 names the fifth active point; nothing is drawn until Apply.
    const int redraws = rec.redraws;
    f.cbo2DFileNumb()->setCurrentIndex(2);
    EXPECT_EQ(f.Label1()->text().toStdString(), "Monitoring Point: MP-E    ");
    EXPECT_TRUE(viewers::Reload_File);
    EXPECT_EQ(rec.redraws, redraws);
    f.cmdApply_Click();
    EXPECT_EQ(rec.redraws, redraws + 1);
    EXPECT_EQ(rec.x_max, 0.0); // times all negative
    EXPECT_EQ(rec.series[0].points[0], QPointF(-3, 101));

    // Opening it again brings the same window forward without reloading.
    viewers::Show_View2D();
    EXPECT_EQ(&viewers::View2D_Form(), &f);
    EXPECT_EQ(f.cbo2DFileNumb()->currentText(), "005");
}

TEST_F(View2DWindow, FurtherRowsGoOnTheirAxesInRowOrder) {
    monitoring("001", {"365", "730"});
    viewers::View2D& f = open();
    f.chkParam(0)->setChecked(true); // not yet enabled: "Show additional parameters" is off
    f.chkShowAnother()->setChecked(true);
    EXPECT_TRUE(f.chkParam(0)->isEnabled());
    EXPECT_TRUE(f.cboParam(0)->isEnabled());
    f.chkParam(1)->setChecked(true);
    f.optY2(1)->setChecked(true);
    f.chkParam(2)->setChecked(true);
    f.chkParam(3)->setChecked(true);
    f.cboParam(3)->setCurrentText("Tracer 1");
    f.chkParam(3)->setChecked(false); // unchecked again: not drawn
    f.cboParam(2)->setCurrentText("Heat Conductivity");
    f.cmdApply_Click();
    EXPECT_EQ(f.nSeriesY1, 3);
    EXPECT_EQ(f.nSeriesY2, 1);
    EXPECT_EQ(labels(f, 0), (std::vector<std::string>{"Temperature [°C] on Y1", "Head [m] on Y1",
                                                      "Heat Conductivity on Y1"}));
    EXPECT_EQ(labels(f, 1), (std::vector<std::string>{"Velocity (X) [m/day] on Y2"}));
    const auto& s = f.Chart2D1()->record().series;
    EXPECT_EQ(s[1].points[1], QPointF(730, 32));      // column 3
    EXPECT_EQ(s[2].points[0], QPointF(365, 111));     // column 11
    EXPECT_FLOAT_EQ(s[3].points[0].y(), 41.0f / 365); // column 4 in metres per day

    // Switching the rows off again leaves the first series alone.
    f.chkShowAnother()->setChecked(false);
    f.cmdApply_Click();
    EXPECT_EQ(labels(f, 0), std::vector<std::string>{"Temperature [°C] on Y1"});
    EXPECT_TRUE(labels(f, 1).empty());
}

TEST_F(View2DWindow, ASubstanceTakesItsUnitAndAMissingParameterFallsBackToTemperature) {
    monitoring("001", {"1", "2"});
    viewers::Parameter_Show_View& v = viewers::Parameter_Show_View_Form();
    v.viewer().cboCONC = {{"PH", "Ca"}, 0};
    viewers::Viewed_Substance_Count = 2;
    viewers::Viewed_File = (dir / "m.nlo").string();
    viewers::Reload_File = viewers::Reload_Data = true;
    viewers::Viewed_Key = "CONC";
    viewers::Show_View2D();
    viewers::View2D& f = viewers::View2D_Form();
    EXPECT_EQ(f.cbo1stParam()->currentText(), "PH");
    EXPECT_EQ(labels(f, 0), std::vector<std::string>{"PH  on Y1"});
    EXPECT_EQ(f.Chart2D1()->record().series[0].points[0].y(), 131); // column 13
    EXPECT_EQ(f.GetDimension("Ca"), " [mmol/L]");
    viewers::Unload_View2D();

    // A key that no list holds: nothing is preselected, the chart draws Temperature and shows it.
    viewers::Viewed_Key = "DICHTE";
    viewers::Reload_File = viewers::Reload_Data = true;
    viewers::View2D& g = viewers::View2D_Form();
    EXPECT_EQ(g.cbo1stParam()->currentText(), "Temperature");
    EXPECT_EQ(labels(g, 0), std::vector<std::string>{"Temperature [°C] on Y1"});
}

TEST_F(View2DWindow, PageKeysStepThroughTheFilesAndBeepAtTheEnds) {
    monitoring("001", {"1", "2"});
    monitoring("002", {"1", "2", "3"});
    monitoring("005", {"1"});
    viewers::View2D& f = open();
    const auto& rec = f.Chart2D1()->record();
    const int redraws = rec.redraws;
    QTest::keyClick(f.cbo1stParam(), Qt::Key_PageUp); // the key reaches the window before the list
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(rec.redraws, redraws);
    EXPECT_EQ(f.cbo1stParam()->currentText(), "Temperature");
    QTest::keyClick(f.findChild<QPushButton*>("cmdApply"), Qt::Key_PageDown);
    EXPECT_EQ(f.cbo2DFileNumb()->currentText(), "002");
    EXPECT_EQ(rec.series[0].points.size(), 3u);
    EXPECT_TRUE(rec.header_text.endsWith("m.002]"));
    f.Form_KeyDown(34, 0);
    EXPECT_EQ(rec.series[0].points.size(), 1u);
    const int at_end = rec.redraws;
    QTest::keyClick(f.cbo2DFileNumb(), Qt::Key_PageDown);
    EXPECT_EQ(ui.beeps(), 2);
    EXPECT_EQ(rec.redraws, at_end);
    EXPECT_EQ(f.cbo2DFileNumb()->currentText(), "005");
    QTest::keyClick(f.cbo2DFileNumb(), Qt::Key_Escape);
    EXPECT_FALSE(viewers::View2D_Loaded());
}

TEST_F(View2DWindow, HelpPrintExitAndTheViewersClosing) {
    monitoring("001", {"1", "2"});
    viewers::View2D& f = open();
    f.findChild<QPushButton*>("cmdHelp")->click();
    EXPECT_EQ(helps, std::vector<int>{70});
    // Without a printer the chart goes into the model's "_time.pdf", whatever was printed before.
    QString pdf = QString::fromStdString((dir / "chart.pdf").string());
    printer().set_output_file(pdf);
    if (!Printer::has_printer()) pdf = QString::fromStdString((dir / "m_time.pdf").string());
    f.findChild<QPushButton*>("cmdPrint")->click();
    printer().set_output_file({});
    EXPECT_EQ(f.Chart2D1()->record().prints, 1);
    EXPECT_GT(QFile(pdf).size(), 0);
    if (!Printer::has_printer()) {
        // A file that cannot be written is named in a message of the window, not the error dialog.
        const std::string model = core::state().Model_Path_Name;
        core::state().Model_Path_Name = (dir / "gone" / "m.qxm").string();
        ui.calls.clear();
        f.findChild<QPushButton*>("cmdPrint")->click();
        core::state().Model_Path_Name = model;
        const auto m = ui.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, "The file " + (dir / "gone" / "m_time.pdf").string() + " cannot be written.");
        EXPECT_EQ(m[0].title, "Temporal Development");
        EXPECT_EQ(m[0].icon, MsgIcon::Exclamation);
    }
    // The chart fills the window right of the panel (widened to its parameter names), keeping
    // the margin on its right.
    f.resize(900, 600);
    const QWidget* panel = f.findChild<QWidget*>("Panel");
    ASSERT_GT(panel->width(), 200);
    EXPECT_EQ(f.Chart2D1()->geometry(),
              QRect(panel->width(), 0, (900 * 15 - 3036) / 15 - (panel->width() - 200), 600));
    f.findChild<QPushButton*>("cmdBack")->click();
    EXPECT_FALSE(viewers::View2D_Loaded());

    // Closing the spatial viewer closes the temporal chart with it.
    open();
    viewers::Parameter_Show_View_Form().Form_Terminate();
    EXPECT_FALSE(viewers::View2D_Loaded());
    EXPECT_TRUE(errors().empty());
}

TEST_F(View2DWindow, AFileWithoutDataLinesGivesTheMessageAndAnEmptyChart) {
    file("m.001", " Monitoring point\r\n TIME\r\n0 0 0\r\n\r\n");
    viewers::View2D& f = open();
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{" Error in file structure - " + (dir / "m.001").string()});
    const auto& rec = f.Chart2D1()->record();
    ASSERT_EQ(rec.series.size(), 1u);
    EXPECT_TRUE(rec.series[0].points.empty());
    EXPECT_EQ(rec.x_max, 0.0);
    EXPECT_TRUE(errors().empty());
}

// Monitoring files gone between two loads: error 380 goes to the error dialog, and leaving it
// puts the pointer back.
TEST_F(View2DWindow, ALoadLeftInTheErrorDialogLeavesNoBusyPointer) {
    monitoring("001", {"1", "2"});
    viewers::View2D& f = open();
    std::filesystem::remove(dir / "m.001");
    ui.answer(2);
    f.Form_Load();
    EXPECT_EQ(errors(), std::vector<int>{380});
    const auto busy = ui.of_kind("busy");
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(busy.back().value, 0);
}

TEST_F(View2DWindow, TheChartsPictureIsAPngThatImageMagickReads) {
    std::vector<std::string> times;
    for (int t = 1; t <= 20; ++t)
        times.push_back(std::to_string(t * 18));
    monitoring("001", times);
    viewers::View2D& f = open();
    f.chkShowAnother()->setChecked(true);
    f.chkParam(1)->setChecked(true);
    f.optY2(1)->setChecked(true);
    f.cmdApply_Click();
    const QImage image = f.Chart2D1()->picture();
    const std::string png = (dir / "view2d.png").string();
    ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    if (std::system("command -v identify >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's identify is missing";
    const std::string command = "identify -format '%m %w %h' '" + png + "'";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[128] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(std::string(buf, n),
              "PNG " + std::to_string(image.width()) + " " + std::to_string(image.height()));
}

} // namespace
} // namespace qx::test
