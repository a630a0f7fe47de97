// The histogram window: opening with and without its ".his", the parameter pick and its question,
// the class cells, Count with its chart of bars and statistics, Browse, the missing key, the layout
// on resize, Print and the save question on OK.

#include "viewer_fixture.h"

#include "core/state/state.h"
#include "platform/qt/printer.h"
#include "platform/qt/unbound_table.h"
#include "platform/qt_charts/chart2d.h"
#include "viewers/qt/histogram_window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace qx::test {
namespace {

using viewers::Histogram;

// Eight cells, to match the 8 x 1 x 1 grid: 2, 4, 4, 4, 5, 5, 7, 9, with 3*4 standing for three
// cells of 4. The sum is 40 and the mean 5; the squared deviations add up to 32, so the variance
// is 32 / 8 = 4 and the deviation 2.
constexpr const char* kExample = "# ANZSUBS\r\n0\r\n# TEMP\r\n2 3*4\r\n5 5 7 9\r\n";

// Each test works on the one shared histogram window through static helpers that act as a user
// would: pick a parameter, type bounds, press a button, then read labels, cells and the chart's
// record. The model path set in SetUp makes "demo.nlo" the result file and "demo.his" the class
// file, so a test that needs either on opening has to write it before open().
struct HistogramWindow : ResultsFixture {
    void SetUp() override {
        ResultsFixture::SetUp();
        core::Set_Model_Paths((dir / "demo.qx1").string());
        grid(8, 1, 1);
    }
    // Window and printer outlive a single test. Without the unload the next test would get this
    // window with its classes, and without the reset its prints would go to this test's file.
    void TearDown() override {
        viewers::Unload_Histogram();
        printer().set_output_file({});
        ResultsFixture::TearDown();
    }
    static Histogram& open() {
        viewers::Show_Histogram();
        return viewers::Histogram_Form();
    }
    // A pick from the parameter list.
    static void pick(Histogram& f, int index) {
        f.cboParam()->setCurrentIndex(index);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand after the index is set.
        emit f.cboParam()->activated(index);
    }
    // Types into the bound column. Editing opens with the first character as the key pressed, or 0
    // for an empty text, and set_editor_text then puts in the whole text. The row may be the one
    // just below the last, which adds a class. A failed ASSERT leaves only this helper, not the
    // calling test.
    static void type(Histogram& f, int row, const char* text) {
        UnboundTable& t = *f.table();
        ASSERT_TRUE(t.start_edit(row, 1, *text ? text[0] : 0));
        t.set_editor_text(QString::fromUtf8(text));
        t.commit_edit();
        QApplication::processEvents(); // the table's row count follows a row added by the edit
    }
    static void click(Histogram& f, const char* button) {
        // The button is found by its object name, which has to exist in the window: findChild
        // gives a null pointer for an unknown one.
        f.findChild<QPushButton*>(QString::fromUtf8(button))->click();
    }
    static std::string label(Histogram& f, const char* name) {
        return f.findChild<QLabel*>(QString::fromUtf8(name))->text().toStdString();
    }
    // Reads the store behind the table, so only rows that exist there are returned. Column 0 is
    // the class number, 1 the bound and 2 the frequency, each as displayed text.
    static std::vector<std::string> column(Histogram& f, int col) {
        std::vector<std::string> v;
        for (int r = 0; r < f.store().rows(); ++r)
            v.push_back(f.store().display(r, col).toStdString());
        return v;
    }
    // The example counted with the bounds 4 and 6.
    Histogram& count_example() {
        // The order matters: the file has to be there before Count reads it, and the parameter is
        // picked before the bounds are typed, because a new pick may start a new table. Counting
        // gives 4 cells up to 4 (2, 4, 4, 4) and 2 up to 6 (5, 5).
        file("demo.nlo", kExample);
        Histogram& f = open();
        pick(f, 8);
        type(f, 0, "4");
        type(f, 1, "6");
        click(f, "cmdCount");
        return f;
    }
    // The output of a program, or nothing when it is not there or fails.
    static std::optional<std::string> run(const QString& program, const QStringList& args) {
        if (!QFile::exists(program)) return std::nullopt;
        QProcess p;
        p.start(program, args);
        // waitForFinished also returns false when the program could not start or is still running
        // after 60 seconds; all of these count as no output.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput().toStdString();
    }
};

using V = std::vector<std::string>;

TEST_F(HistogramWindow, OpensWithOneClassAndCountsOnlyAfterAPick) {
    Histogram& f = open();
    EXPECT_EQ(f.windowTitle(), "Histogram");
    EXPECT_FALSE(f.isModal());
    EXPECT_EQ(&f, &viewers::Histogram_Form());
    viewers::Show_Histogram(); // brought to the front, not loaded again
    EXPECT_EQ(&f, &viewers::Histogram_Form());
    // The result file is named from the model path even though no such file exists in this test:
    // opening does not need it.
    EXPECT_EQ(f.Result_File, (dir / "demo.nlo").string());
    EXPECT_EQ(column(f, 0), V{"1"});
    EXPECT_EQ(column(f, 1), V{""});
    EXPECT_EQ(f.table()->column(0).caption, "No.");
    EXPECT_EQ(f.table()->column(2).caption, "Frequency");
    EXPECT_EQ(label(f, "lblMean"), "Mean Value:");
    EXPECT_EQ(label(f, "lblStdDev"), "Standard Deviation:");
    EXPECT_EQ(label(f, "lblVar"), "Variance:");
    // The position in this list is the parameter index used by pick() and stored in the class
    // file, so its order matters beyond the display.
    ASSERT_EQ(f.cboParam()->count(), 9);
    EXPECT_EQ(f.cboParam()->itemText(0), "Pressure");
    EXPECT_EQ(f.cboParam()->itemText(8), "Temperature");
    EXPECT_EQ(f.cboParam()->currentText(), "to display");
    // "No." and "Frequency" are locked.
    EXPECT_FALSE(f.table()->start_edit(0, 0, '5'));
    EXPECT_FALSE(f.table()->start_edit(0, 2, '5'));

    // No parameter has been picked, so Count stops at a message and does not try to read the file.
    click(f, "cmdCount");
    EXPECT_EQ(ui.messages(), V{"Choose Parameter to display"});
    EXPECT_EQ(ui.calls.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui.calls.back().title, "");

    // Escape leaves the window as it is.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());

    // Each activation puts the current cell on the first row and column.
    f.table()->setCurrentIndex(f.table()->model()->index(0, 2));
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers the event before it returns, so the current cell, put in column 2
    // beforehand, can be checked at once.
    QApplication::sendEvent(&f, &activate);
    EXPECT_EQ(f.table()->currentIndex().column(), 0);
}

TEST_F(HistogramWindow, CountFillsTheTableTheStatisticsAndTheBars) {
    Histogram& f = count_example();
    // The first pick differs from "none": the question, answered No by default.
    ASSERT_GE(ui.messages().size(), 1u);
    const auto& q = ui.calls.front();
    EXPECT_EQ(q.text, "Do you want to define new classes?");
    EXPECT_EQ(q.title, "Table of Classes");
    EXPECT_EQ(q.buttons, MsgButtons::YesNo);
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_EQ(q.default_button, 2);
    EXPECT_EQ(ui.messages().size(), 1u);

    EXPECT_EQ(column(f, 0), (V{"1", "2"}));
    EXPECT_EQ(column(f, 1), (V{"4", "6"}));
    EXPECT_EQ(column(f, 2), (V{"4", "2"})); // 7 and 9 in no class
    EXPECT_EQ(label(f, "lblMean"), "Mean Value:   5");
    // The caption changes from "Standard Deviation:" to the shorter "Std Deviation:" once a value
    // is shown.
    EXPECT_EQ(label(f, "lblStdDev"), "Std Deviation:   2");
    EXPECT_EQ(label(f, "lblVar"), "Variance:   4");

    const auto& r = f.chart()->record();
    EXPECT_EQ(r.header_text.toStdString(), (dir / "demo.nlo").string());
    EXPECT_EQ(r.x_title, "Class");
    EXPECT_EQ(r.y1_title, "Frequency");
    ASSERT_EQ(r.series.size(), 1u);
    EXPECT_TRUE(r.series[0].bars);
    // The x value of a bar is the class number, not its bound: the classes bounded by 4 and 6
    // stand at 1 and 2.
    EXPECT_EQ(r.series[0].points, (std::vector<QPointF>{{1, 4}, {2, 2}}));
    EXPECT_FALSE(r.batch);

    // Bounds that fall: everything up to 10 in the first class.
    type(f, 0, "10");
    type(f, 1, "5");
    click(f, "cmdCount");
    EXPECT_EQ(column(f, 2), (V{"8", "0"}));
}

TEST_F(HistogramWindow, TheProgressWindowRunsThroughTheCountAndGoes) {
    std::vector<std::string> captions;
    std::vector<int> maxima;
    double value = -1;
    int hidden = 0;
    // The hooks are replaced before the window is opened, so that every call made during the count
    // is recorded.
    hooks().show_progress_window = [&](const std::string& caption, int minimum, int maximum) {
        captions.push_back(caption);
        maxima.push_back(maximum);
        EXPECT_EQ(minimum, 0);
    };
    hooks().set_progress_window_value = [&](double v) { value = v; };
    hooks().hide_progress_window = [&] { ++hidden; };
    Histogram& f = count_example();
    // One count shows the window twice under the same caption and hides it once. The maximum is
    // the number of cells, 8, and the last value set reaches it.
    EXPECT_EQ(captions, (V{"Count Parameter Frequency", "Count Parameter Frequency"}));
    EXPECT_EQ(maxima, (std::vector<int>{8, 8}));
    EXPECT_EQ(value, 8);
    EXPECT_EQ(hidden, 1);
    // Index 0 differs from the 8 counted before, so the pick asks its question; No keeps the
    // bounds for the second count.
    ui.answer(MsgAnswer::No);
    pick(f, 0);
    click(f, "cmdCount"); // the key is missing: the window goes all the same
    EXPECT_EQ(hidden, 2);
}

TEST_F(HistogramWindow, VelocitiesAreCountedPerDay) {
    // 1.0E-05 per second is 1.0E-05 * 86400 = 0.864 per day, which lies between the bounds 0.8 and
    // 0.9 and so falls in the second class. Unconverted, all eight cells would land in the first.
    file("demo.nlo", "# VX\r\n8*1.0E-05\r\n# TEMP\r\n8*1\r\n");
    Histogram& f = open();
    pick(f, 5);
    type(f, 0, "0.8");
    type(f, 1, "0.9");
    click(f, "cmdCount");
    EXPECT_EQ(column(f, 2), (V{"0", "8"}));
    // The mean is also in units per day; the tolerance allows for single precision.
    EXPECT_NEAR(f.Mean_Value, 0.864, 1e-6);
}

TEST_F(HistogramWindow, AClassCellTakesANumberOrNothing) {
    Histogram& f = open();
    type(f, 0, "4");
    // Drops what the first, accepted entry may have recorded, so that the next check sees the
    // refusal alone.
    ui.calls.clear();
    type(f, 0, "1,5");
    EXPECT_EQ(ui.messages(), V{"Wrong format. Value has to be a number."});
    EXPECT_EQ(ui.beeps(), 1);
    // A refused text does not hold the user in the cell: the editor closes and the former bound,
    // 4, is back.
    EXPECT_FALSE(f.table()->editing());
    EXPECT_EQ(column(f, 1), V{"4"});
    // An accepted text is stored as typed, blanks and exponent included; an empty one clears the
    // bound.
    for (const char* ok : {"1e3", " -2.5 ", ""}) {
        ui.calls.clear();
        type(f, 0, ok);
        EXPECT_TRUE(ui.calls.empty()) << ok;
        EXPECT_EQ(column(f, 1), V{ok}) << ok;
    }
}

TEST_F(HistogramWindow, RowsAreRenumberedAfterEachUpdate) {
    Histogram& f = open();
    // Each turn types into the row below the last, giving the classes 4, 6 and 8.
    for (int r = 0; r < 3; ++r)
        type(f, r, std::to_string(4 + 2 * r).c_str());
    EXPECT_EQ(column(f, 0), (V{"1", "2", "3"}));
    f.table()->setCurrentIndex(f.table()->model()->index(1, 1));
    // Ctrl+Delete removes the current row, here the one with bound 6. A deletion is not an update
    // of a cell, so the numbers keep their gap.
    QTest::keyClick(f.table(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(column(f, 1), (V{"4", "8"}));
    EXPECT_EQ(column(f, 0), (V{"1", "3"})); // until the next update
    // After the deletion row 1 is the former third class: its 8 becomes 9, and this update closes
    // the gap in the numbers.
    type(f, 1, "9");
    EXPECT_EQ(column(f, 0), (V{"1", "2"}));
}

TEST_F(HistogramWindow, BrowseAsksForANewPickAndKeepsTheClasses) {
    Histogram& f = count_example();
    // All eight cells are 1, so with the bounds 4 and 6 they all fall in the first class. That
    // tells a count of this file (8, 0) from one of the example (4, 2).
    const std::string other = file("other.nlo", "# TEMP\n8*1\n");
    ui.calls.clear();
    ui.answer(std::string{}); // cancelled: nothing changes
    click(f, "cmdBrowse");
    EXPECT_EQ(f.cboParam()->currentText(), "Temperature");
    ui.answer(other);
    click(f, "cmdBrowse");
    const auto opens = ui.of_kind("open");
    // The cancelled dialog is recorded as well, so the second entry is the one that chose the
    // file. An entry holds the dialog's caption in text and its file filter in title.
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[1].text, "Open TERVAN Result File");
    EXPECT_EQ(opens[1].title, "Result Viewer Data File (*.NLO)|*.NLO");
    EXPECT_EQ(f.Result_File, other);
    EXPECT_EQ(f.cboParam()->currentText(), "to display");

    click(f, "cmdCount");
    EXPECT_EQ(ui.messages(), V{"Choose Parameter to display"});
    // Browse takes back only the pick. The bounds and the old frequencies stay until a count of
    // the new file succeeds.
    EXPECT_EQ(column(f, 2), (V{"4", "2"}));
    // The same parameter again asks nothing.
    pick(f, 8);
    click(f, "cmdCount");
    // Still the single message from before: 8 equals the index remembered from the first file, so
    // neither the pick nor the count adds one.
    EXPECT_EQ(ui.messages(), V{"Choose Parameter to display"});
    EXPECT_EQ(column(f, 2), (V{"8", "0"}));
    EXPECT_EQ(f.chart()->record().header_text.toStdString(), other);
}

TEST_F(HistogramWindow, AMissingKeyStopsTheCountAndKeepsWhatWasShown) {
    Histogram& f = count_example();
    // The redraw counter is noted first, so that a chart drawn again with the same bars would be
    // noticed too.
    const int redraws = f.chart()->record().redraws;
    ui.calls.clear();
    pick(f, 0); // "No": the classes stay
    click(f, "cmdCount");
    EXPECT_EQ(ui.messages(),
              (V{"Do you want to define new classes?", "Error in output file structure: Can't find # PRES"}));
    EXPECT_EQ(column(f, 2), (V{"4", "2"}));
    EXPECT_EQ(label(f, "lblMean"), "Mean Value:   5");
    EXPECT_EQ(f.chart()->record().redraws, redraws);
    // A missing key is reported by a plain message, not through the error dialog.
    EXPECT_TRUE(errors().empty());

    // "Yes" to the question of another pick starts a new table.
    ui.answer(MsgAnswer::Yes);
    pick(f, 1);
    EXPECT_EQ(column(f, 0), V{"1"});
    EXPECT_EQ(column(f, 1), V{""});
    // The index follows the pick itself, without a count.
    EXPECT_EQ(f.Parameter_Index, 1);
}

TEST_F(HistogramWindow, TheTableIsCentredRightOfTheChartOnResize) {
    Histogram& f = open();
    auto* table = f.table();
    const auto frames = f.findChildren<QGroupBox*>();
    // Resizes the window and checks the rule for any width: the chart takes two thirds, and the
    // table is centred in the rest. At 990 the chart is 660 wide and the table starts at 660 +
    // (330 - its width) / 2. At 300 only 100 remain beside the chart, so a wider table makes the
    // second term negative and starts left of 200. Returns the table's left edge.
    const auto check = [&](int w, int h) {
        f.resize(w, h);
        QApplication::processEvents();
        EXPECT_EQ(f.size(), QSize(w, h));
        EXPECT_EQ(f.chart()->geometry(), QRect(0, 0, w * 2 / 3, h));
        const int chart = w * 2 / 3;
        EXPECT_EQ(table->x(), chart + (w - chart - table->width()) / 2);
        // The group boxes keep the same left edge as the table.
        for (QGroupBox* g : frames)
            EXPECT_EQ(g->x(), table->x()) << g->objectName().toStdString();
        return table->x();
    };
    const int top = table->y(), width = table->width();
    check(990, 600);
    // Narrower than chart and table together: the table moves under the chart.
    EXPECT_LT(check(300, 400), 200);
    // Resizing moves the table sideways only; its top and width stay as they were at opening.
    EXPECT_EQ(table->y(), top);
    EXPECT_EQ(table->width(), width);
}

TEST_F(HistogramWindow, CountDrawsBarsWhosePictureReadsAsPng) {
    Histogram& f = count_example();
    const QString png = QString::fromStdString((dir / "histogram.png").string());
    const QImage image = f.chart()->picture();
    ASSERT_TRUE(image.save(png, "PNG"));
    // Without a printer the chart goes into the model's "_histogram.pdf".
    QString pdf = QString::fromStdString((dir / "histogram.pdf").string());
    printer().set_output_file(pdf);
    // The file set on the printer is used only where a printer exists, so the path to check is
    // replaced otherwise.
    if (!Printer::has_printer()) pdf = QString::fromStdString((dir / "demo_histogram.pdf").string());
    click(f, "cmdPrint");
    EXPECT_EQ(f.chart()->record().prints, 1);
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_TRUE(errors().empty());
    // The checks on picture and print have run by now; only the comparison by an outside program
    // is left out when it is not installed.
    if (!QFile::exists("/usr/bin/identify")) GTEST_SKIP() << "no ImageMagick identify";
    const auto out = run("/usr/bin/identify", {"-format", "%m %w %h", png});
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, "PNG " + std::to_string(image.width()) + " " + std::to_string(image.height()));
}

TEST_F(HistogramWindow, OkSavesTheClassFileThatOpensTheWindowAgain) {
    {
        Histogram& f = count_example();
        ui.calls.clear();
        ui.answer(MsgAnswer::Yes);
        // OK unloads the window, so f must not be used after this click; the block ends its scope.
        click(f, "cmdExit");
        const auto& q = ui.calls.front();
        EXPECT_EQ(q.text, "Do you want to save your data?");
        EXPECT_EQ(q.title, "Save Histogram Data");
        EXPECT_EQ(q.default_button, 2);
        EXPECT_FALSE(viewers::Histogram_Loaded());
    }
    const auto his = dir / "demo.his";
    // The bounds were typed as text and are written without quotes. The first line holds mean,
    // deviation and variance, the second the parameter index and the third the number of classes.
    EXPECT_EQ(read_bytes(his), "5, 2,  4 \r\n 8 \r\n 2 \r\n1, 4, 4, \r\n2, 6, 2, \r\n");
    const char* script = "import csv, sys\n"
                         "for row in csv.reader(open(sys.argv[1], newline='')):\n"
                         "    print('|'.join(c.strip() for c in row))\n";
    // A second reader, independent of the program's own, takes the file as CSV. The comma at the
    // end of each class line shows as an empty last field. Without Python this check is passed
    // over.
    if (const auto out = run("/usr/bin/python3", {"-c", script, QString::fromStdString(his.string())})) {
        EXPECT_EQ(*out, "5|2|4\n8\n2\n1|4|4|\n2|6|2|\n");
    }

    // Opening again restores classes, parameter, statistics and chart; "No" on OK writes nothing.
    QApplication::processEvents();
    ui.calls.clear();
    Histogram& g = open();
    EXPECT_EQ(g.cboParam()->currentText(), "Temperature");
    EXPECT_EQ(g.Parameter_Index, 8);
    EXPECT_EQ(column(g, 1), (V{"4", "6"}));
    // The frequencies come from the class file: nothing has been counted in this window yet.
    EXPECT_EQ(column(g, 2), (V{"4", "2"}));
    EXPECT_EQ(label(g, "lblStdDev"), "Std Deviation:   2");
    ASSERT_EQ(g.chart()->record().series.size(), 1u);
    EXPECT_EQ(g.chart()->record().series[0].points, (std::vector<QPointF>{{1, 4}, {2, 2}}));
    // The bound is changed so that an unwanted save would show in the bytes below: the first class
    // line would hold 3 instead of 4.
    type(g, 0, "3");
    click(g, "cmdExit");
    // The only question asked since reopening is the one about saving, so restoring the parameter
    // did not ask about new classes. With no answer set it takes its default, No.
    EXPECT_EQ(ui.messages(), V{"Do you want to save your data?"});
    EXPECT_EQ(read_bytes(his), "5, 2,  4 \r\n 8 \r\n 2 \r\n1, 4, 4, \r\n2, 6, 2, \r\n");
}

} // namespace
} // namespace qx::test
