// The monitoring-logs window ReWrite: its table and lists, Browse, Import, Show Log, the caption and
// the one-layer refusal of its Tools command.

#include "viewer_fixture.h"

#include "core/companion/observation_file.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "platform/qt/modal.h"
#include "platform/qt/unbound_table.h"
#include "platform/qt_charts/chart2d.h"
#include "platform/settings_store.h"
#include "platform/text_file.h"
#include "viewers/qt/rewrite_window.h"
#include "viewers/qt/view1d.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>

namespace qx::test {
namespace {

// The fixture builds a small model for the window to show: a grid of 3 columns, 2 rows and 2
// layers, four monitoring points and an observation file. A test that needs results writes
// demo.nlo itself with nlo(), then drives the form through its handlers and reads back cells,
// messages and files. ReWrite_Form hands out one shared form, so TearDown unloads it before the
// base fixture goes, and no test meets the window of an earlier one.
struct ReWriteWindow : ResultsFixture {
    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        grid(3, 2, 2);
        auto& s = core::state();
        s.Dimension_Geometry(3, 2);
        for (int c = 1; c <= 3; ++c)
            s.DELR(c) = 10;
        for (int r = 1; r <= 2; ++r)
            s.DELC(r) = 10;
        // With this corner and widths of 10 the grid covers x from 0 to 30 and y from 100 down to
        // 80. P1 at 25, 95 therefore falls in column 3, row 1, and P4 at x = 500 has no cell.
        s.Grid_Left = 0;
        s.Grid_Top = 100;
        // Points 1 and 3 active with cells, 2 inactive, 4 active outside the grid.
        point(1, 25, 95, 1, true, "P1");
        point(2, 5, 95, 1, false, "P2");
        point(3, 5, 85, 2, true, "P3");
        point(4, 500, 85, 2, true, "P4");
        // This has to follow the four points, so that they are in the state when the file is
        // written.
        core::Write_Observation_File();
        file("demo.l", "2\r\n0\r\n0\r\n1\r\n3\r\n");
    }
    void TearDown() override {
        viewers::Unload_ReWrite();
        ResultsFixture::TearDown();
    }
    void point(int n, float x, float y, int layer, bool active = true, const std::string& name = "") {
        monitoring_point(n, x, y, layer, active, name);
    }
    // The text of a result file with the given count of substances, no chemical entry and one
    // mineral. Each key carries "12*1", the value 1 for the 3 * 2 * 2 = 12 cells of the fixture's
    // grid, so a change of the grid in SetUp needs a new factor here.
    std::string nlo(int subs) {
        std::string t = "# ANZSUBS\n" + std::to_string(subs) + "\n# ANZCHEM\n0\n# ANZMINS\n1\n";
        for (const char* key :
             {"# PRES", "# POR", "# DICHTE", "# PERM", "# PHI", "# VX", "# VY", "# VZ", "# TEMP"})
            t += std::string(key) + "\n12*1\n";
        return t;
    }
    // The ten cells of a table row as text; r counts from 0, so point 1 is row 0.
    std::vector<std::string> row(viewers::ReWrite& f, int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < 10; ++c)
            cells.push_back(f.cell(r, c).toStdString());
        return cells;
    }
};

TEST_F(ReWriteWindow, ListsThePointsWithCellsFileNumbersAndBothLists) {
    file("demo.nlo", nlo(2));
    viewers::Show_ReWrite();
    auto& f = viewers::ReWrite_Form();
    EXPECT_EQ(f.windowTitle(), "Monitoring Logs");
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(&f, &viewers::ReWrite_Form());
    using V = std::vector<std::string>;
    // After number, name and active mark come column, row and layer, then x and y; the last cell
    // is the file number. Only active points are counted for it: P1 takes 001, P2 shows "-", and
    // P4 takes 003 although it has no cell and its column, row and layer read 0.
    EXPECT_EQ(row(f, 0), (V{"1", "P1      ", "1", "3", "1", "1", "25", "95", "xxx", "001"}));
    EXPECT_EQ(row(f, 1), (V{"2", "P2      ", "0", "1", "1", "1", "5", "95", "xxx", "-"}));
    EXPECT_EQ(row(f, 3), (V{"4", "P4      ", "1", "0", "0", "0", "500", "85", "xxx", "003"}));
    EXPECT_EQ(ui.messages(), V{"Monitoring Point 4 not in Grid area. Will be shut to non-active."});
    EXPECT_EQ(f.table()->column(0).background, QColor(255, 192, 128));
    // The point list holds the active points with a cell; the parameter list the counts' entries.
    ASSERT_EQ(f.ChParameter(1)->count(), 2);
    EXPECT_EQ(f.ChParameter(1)->itemText(1), "P3      ");
    EXPECT_EQ(f.ChParameter(1)->currentText(), "Choose a Point");
    // The list counts from 0 and Monitor_Record from 1, so entry 1 and record 2 are the same
    // point. Neither is the point's own number, which is 3.
    EXPECT_EQ(core::state().Monitor_Record(2), "P3      ");
    // It drops down as wide as its longest name, eight rows at most.
    QComboBox* points = f.ChParameter(1);
    EXPECT_EQ(points->maxVisibleItems(), 8);
    EXPECT_GT(points->view()->minimumWidth(),
              QFontMetrics(points->view()->font()).horizontalAdvance("P3      "));
    // Nine fixed parameters, two substances and one mineral make 12, which puts the substances at
    // 9 and 10 and the mineral at 11.
    ASSERT_EQ(f.ChParameter(0)->count(), 12);
    EXPECT_EQ(f.ChParameter(0)->itemText(10), "Substance 2");
    EXPECT_EQ(f.ChParameter(0)->itemText(11), "Mineral 1");
    EXPECT_EQ(f.Number_Solutes, 2);
    EXPECT_FALSE(f.ViewGraph()->isEnabled()); // no ".cal" yet
}

TEST_F(ReWriteWindow, ImportWritesTheLogAndShowLogOpensTheChartModally) {
    file("demo.nlo", nlo(0));
    auto& f = viewers::ReWrite_Form();
    // Without a chosen point Show Log gives only this message, so no modal handler is needed yet.
    f.ViewGraph_Click();
    EXPECT_EQ(ui.messages().back(), "Choose a point from which you want to see the data.");
    std::vector<std::string> captions;
    int hidden = 0;
    hooks().show_progress_window = [&](const std::string& c, int, int) { captions.push_back(c); };
    hooks().hide_progress_window = [&] { ++hidden; };
    f.Import_Click();
    EXPECT_EQ(ui.messages().back(), "File demo.cal sucessfully written.");
    ASSERT_GE(captions.size(), 2u);
    EXPECT_EQ(captions[1], "Load pressure data");
    EXPECT_EQ(captions.back(), "Data Load and Store (Monitoring Point 100)");
    // The progress window is taken down once for the whole import, not once for each caption.
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(f.ViewGraph()->isEnabled());
    const auto lines = read_lines(read_bytes(dir / "demo.cal"));
    // Two header lines, then for P1 and P3 a heading and one line for each of the 2 layers: 2 + 2
    // * 3 = 8. The headings therefore stand at 2 and 5, and P4 without a cell has no block.
    ASSERT_EQ(lines.size(), 2u + 2 * 3);
    EXPECT_EQ(lines[2], "Monitoring Point: P1      ");
    EXPECT_EQ(lines[5], "Monitoring Point: P3      ");
    // The first argument picks the list, 1 for points and 0 for parameters, the second its entry:
    // here P3 and porosity.
    f.ChParameter_Click(1, 1);
    f.ChParameter_Click(0, 4);
    std::vector<std::string> opened;
    charts::Chart2D_Record chart;
    const auto show_log = [&] {
        set_modal_handler([&](QDialog& d) {
            opened.push_back(d.windowTitle().toStdString());
            // The record is copied while the dialog is open, because the chart is the dialog's
            // child and may be gone once the handler returns.
            chart = d.findChild<charts::Chart2D*>("Chart2D1")->record();
            return 0;
        });
        f.ViewGraph_Click();
        // The handler refers to this test's local variables and TearDown does not clear it, so it
        // must not outlive the call.
        set_modal_handler({});
    };
    show_log();
    EXPECT_EQ(opened, std::vector<std::string>{"Parameter versus Depth"});
    EXPECT_EQ(chart.header_text, "Monitoring Point: P3");
    EXPECT_EQ(chart.x_title, "Porosity [-]");
    ASSERT_EQ(chart.series.size(), 1u);
    EXPECT_EQ(chart.series[0].points, (std::vector<QPointF>{{1, 1.5}, {1, 3.5}})); // porosity against depth

    // After the mass-balance window's chart (the shared parameter below 0) Show Log still draws
    // the log of the parameter this window's list shows.
    core::state().Graph_Parameter = -1;
    f.ChParameter(0)->setCurrentIndex(0);
    show_log();
    EXPECT_EQ(opened.back(), "Parameter versus Depth");
    EXPECT_EQ(chart.x_title, "Temperature [°C]");
    EXPECT_TRUE(ui.of_kind("error").empty());
}

// Closing keeps every other window open and stores the window's place, unless it is minimized;
// Escape does not close it.
TEST_F(ReWriteWindow, ClosingLeavesOtherWindowsAndStoresThePlaceUnlessMinimizedAndEscapeKeepsIt) {
    const char* app = core::kSettingsApplication;
    QWidget other;
    other.show();
    viewers::Show_ReWrite();
    auto& f = viewers::ReWrite_Form();
    f.setGeometry(40, 60, 600, 400);
    // The geometry is read back rather than assumed, since the window may not take exactly the
    // size it was asked for.
    const QRect g = f.geometry();
    f.Exit_Click();
    // A deferred deletion waits for an event loop, which the test does not run, so it is carried
    // out here before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewers::ReWrite_Loaded());
    EXPECT_TRUE(other.isVisible());
    // The place is stored in twips, 15 to a pixel: a left edge at 40 is saved as "600".
    EXPECT_EQ(GetSetting(app, "Settings", "MainLeft"), std::to_string(g.x() * 15));
    EXPECT_EQ(GetSetting(app, "Settings", "MainTop"), std::to_string(g.y() * 15));
    EXPECT_EQ(GetSetting(app, "Settings", "MainWidth"), std::to_string(g.width() * 15));
    EXPECT_EQ(GetSetting(app, "Settings", "MainHeight"), std::to_string(g.height() * 15));

    // Escape neither hides nor unloads it.
    viewers::Show_ReWrite();
    QTest::keyClick(&viewers::ReWrite_Form(), Qt::Key_Escape);
    EXPECT_TRUE(viewers::ReWrite_Loaded());
    EXPECT_TRUE(viewers::ReWrite_Form().isVisible());
    viewers::ReWrite_Form().Exit_Click();

    // A mark that no saved position can equal, as those are multiples of 15; if it is still there
    // after Exit, nothing was written.
    SaveSetting(app, "Settings", "MainLeft", "7");
    viewers::Show_ReWrite();
    viewers::ReWrite_Form().setWindowState(Qt::WindowMinimized);
    viewers::ReWrite_Form().Exit_Click();
    EXPECT_EQ(GetSetting(app, "Settings", "MainLeft"), "7");
    EXPECT_TRUE(other.isVisible());
}

TEST_F(ReWriteWindow, BrowseAndTheCaption) {
    file("demo.nlo", nlo(0));
    auto& f = viewers::ReWrite_Form();
    ui.answer(std::string()); // cancelled
    f.cmdBrowse_Click();
    EXPECT_EQ(f.Result_File, (dir / "demo.nlo").string());
    // The extension is in capitals to show that the caption drops it whatever its case.
    const std::string other = file("Other.NLO", nlo(3));
    file("Other.cal", "x");
    ui.answer(other);
    f.cmdBrowse_Click();
    EXPECT_EQ(f.Result_File, other);
    EXPECT_EQ(f.Result_Title, "Other.NLO");
    EXPECT_EQ(f.caption(), (dir / "Other").string());
    EXPECT_TRUE(f.ViewGraph()->isEnabled());
    EXPECT_EQ(f.Number_Solutes, 3);

    // Without its extension the first path has 96 characters and stays whole. The second has 97
    // and is cut to its first 50, three dots and its last 50, so three characters appear on both
    // sides of the dots.
    const std::string p100 = std::string(96, 'a') + ".nlo";
    const std::string p101 = std::string(45, 'b') + std::string(52, 'c') + ".nlo";
    EXPECT_EQ(viewers::Shortened_Caption(p100), std::string(96, 'a'));
    EXPECT_EQ(viewers::Shortened_Caption(p101), std::string(45, 'b') + "ccccc..." + std::string(50, 'c'));
}

TEST_F(ReWriteWindow, ImportWithoutAResultFileAsksAndStopsOnNo) {
    auto& f = viewers::ReWrite_Form();
    // This test writes no demo.nlo, so Import has to ask; the answer must be ready before the
    // click.
    ui.answer(MsgAnswer::No);
    f.Import_Click();
    const auto m = ui.of_kind("message");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().title, "Browse for result file?");
    EXPECT_FALSE(std::filesystem::exists(dir / "demo.cal"));
}

} // namespace
} // namespace qx::test
