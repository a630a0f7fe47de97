// File > Save Plot As and File > Print Plot on the demo model's initial heads in the main window,
// and the Print of the chart windows without a printer; the files checked with outside readers
// (python3-ezdxf, hp2xx, ImageMagick, poppler) when present.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/display/color_palette.h"
#include "core/startup/open_model.h"
#include "display/device/stroke_font.h"
#include "display/output/qt/print_plot.h"
#include "mainwin/main_window_hooks.h"
#include "mainwin/worksheet.h"
#include "platform/process.h"
#include "platform/qt/printer.h"
#include "platform/qt_charts/chart3d.h"
#include "viewers/qt/flo_wei_pa.h"
#include "viewers/qt/histogram_window.h"
#include "viewers/qt/parameter_show_view.h"
#include "viewers/qt/rewrite_window.h"
#include "viewers/qt/view2d.h"
#include "viewers/qt/view3d.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace qx;
using core::state;
namespace fs = std::filesystem;

// Each test gets two temporary folders: model takes a copy of the example files, so the plots and
// PDFs written beside the model stay out of the source tree, and program stands in for the program
// folder with its font file. Tests drive the real menus and dialogs of the window, and answer
// modal dialogs through a handler installed beforehand.
struct PlotCommands : test::MainWindowTest {
    test::TempDir model, program;
    // The order matters: the base fixture comes first, start values and palette are set before a
    // model is opened, and the font file is copied and the program folder named before the vector
    // font is loaded. The window hooks are connected before the menu click that shows the starting
    // heads. A failed ASSERT here makes the test body be skipped, while TearDown still runs.
    void SetUp() override {
        MainWindowTest::SetUp();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        core::Init_Color_Palette();
        const fs::path root = fs::path(QX_TEST_DATA) / ".." / "..";
        // Only regular files directly in the examples folder are copied; subfolders are passed
        // over, because the iterator isn't recursive and copy_file takes files only.
        for (const auto& e : fs::directory_iterator(root / "examples"))
            if (e.is_regular_file()) fs::copy_file(e.path(), model / e.path().filename());
        fs::copy_file(root / "data" / "SCREEN.FON", program / "SCREEN.FON");
        set_program_folder(program.path());
        display::Load_Vector_Font();
        display::reset_print_settings();
        // Starts at zero, so an open that never reports success fails the assertion below.
        std::int16_t ok = 0;
        core::Open_Model((model / "demo.qx1").string(), "demo.qx1", ok);
        ASSERT_TRUE(ok);
        mainwin::Connect_Core_Window_Hooks(&w());
        w().resize(1000, 800);
        w().show();
        w().click("Parameters_Starting_heads");
        // The tests plot whatever the editor shows, so they need the click above to have really
        // opened it.
        ASSERT_EQ(state().Editor_State, 1);
    }
    // Undoes what outlives one test in global state: the viewer windows, the print settings, the
    // printer's output file, the font and the program folder. The windows are unloaded while the
    // main window's fixture is still up, and the base TearDown runs last.
    void TearDown() override {
        viewers::Unload_Histogram();
        viewers::Unload_FloWeiPa();
        viewers::Unload_ReWrite();
        viewers::Unload_View2D();
        viewers::Unload_Parameter_Show_View();
        display::reset_print_settings();
        printer().set_output_file({});
        display::reset_stroke_font();
        set_program_folder({});
        MainWindowTest::TearDown();
    }
    // Save Plot As with the format and file chosen in the dialog.
    void save_plot(int format, const fs::path& file) {
        // The handler is installed before the click because the dialog opens and is answered
        // inside that click. It captures by reference, which is sound only because it's removed
        // again before this method returns.
        set_modal_handler([&](QDialog& d) {
            // A negative format leaves the combo box as the dialog set it, so a test can check the
            // default offered for the current view.
            if (format >= 0) d.findChild<QComboBox*>("save_format")->setCurrentIndex(format);
            d.findChild<QLineEdit*>("Save_file")->setText(QString::fromStdString(file.string()));
            d.findChild<QPushButton*>("SavePlotButton_0")->click();
            return d.result();
        });
        w().click("file_save_plot_as");
        // Without this, a later dialog would be answered by a handler whose captured format and
        // file no longer exist.
        set_modal_handler(nullptr);
    }
    // Runs a program; its output, or nothing when it is not installed.
    static std::optional<std::string> run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        // waitForFinished also returns false when the program couldn't be started, so an absent
        // tool, a crash and a run longer than 60 seconds all give nullopt, and callers then pass
        // over their outside check.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return std::nullopt;
        const std::string err = p.readAllStandardError().toStdString();
        // Python itself may be present without ezdxf; that counts as not installed rather than as
        // a failed test.
        if (err.find("No module named") != std::string::npos) return std::nullopt;
        // A nonzero exit code marks the test as failed, with the tool's error text, but doesn't
        // stop it: the output is still returned.
        EXPECT_EQ(p.exitCode(), 0) << err;
        return p.readAllStandardOutput().toStdString();
    }
};

// The number of entities of each type in a DXF file, counted from its group codes.
std::map<std::string, int> entity_counts(const std::string& dxf) {
    // DXF is a sequence of line pairs, a group code and then its value, so the loop reads two
    // lines at a time; reading singly could mistake a value for a code.
    std::map<std::string, int> out;
    std::istringstream in(dxf);
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value)) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        // getline removes only the line feed, so the code still ends in a carriage return and must
        // have its padding: "  0\r\nLINE\r\n" adds one to LINE. A file with bare line feeds would
        // give no counts, and the tests' at() calls would then throw.
        if (code == "  0\r" && value != "SECTION" && value != "ENDSEC" && value != "EOF") ++out[value];
    }
    return out;
}

// Saves the same view as DXF and then as HPGL. The DXF is checked against the model's own cell
// counts first, and then ezdxf must find the same numbers of entities as the plain text count, so
// an error in either way of reading shows up.
TEST_F(PlotCommands, SavePlotAsWritesDxfAndHpglThatOutsideReadersLoad) {
    auto& s = state();
    // Every active cell shaded by the search colouring.
    s.Trace_Active[1] = -1;
    // The range from -1e30 to 1e30 takes in any ordinary head, so no active cell drops out of the
    // shading and the count of filled cells can be held against the count of active ones.
    s.Trace_Minimum[1] = -1e30f;
    s.Trace_Maximum[1] = 1e30f;
    s.Trace_Color[1] = 0x00FFFF;
    s.Trace_Shown = -1;
    const fs::path dxf = model / "heads.dxf";
    save_plot(0, dxf);
    ASSERT_TRUE(fs::exists(dxf));
    EXPECT_TRUE(ui_.messages().empty());
    const auto counts = entity_counts(test::read_bytes(dxf));
    int active = 0;
    // The arrays are indexed from 1, column first. A cell counts as active when its value in
    // Display_Array_1 isn't zero.
    for (int c = 1; c <= s.Model_Header.NCOL; ++c)
        for (int r = 1; r <= s.Model_Header.NROW; ++r)
            active += s.Display_Array_1(c, r) != 0;
    // A lower bound, since a plot may hold other filled shapes besides the cells.
    EXPECT_GE(counts.at("SOLID"), active);
    // A full grid has one more line than cells each way: 10 columns and 5 rows need 11 + 6 = 17
    // lines, which is more than 10 + 5.
    EXPECT_GT(counts.at("LINE"), s.Model_Header.NCOL + s.Model_Header.NROW);
    // Prints three numbers on one line: the errors found by the auditor, the SOLID entities and
    // the LINE entities. The expected text below starts with 0, so a file that ezdxf had to report
    // errors on fails.
    const char* script = "import sys\n"
                         "from ezdxf import recover\n"
                         "doc, auditor = recover.readfile(sys.argv[1])\n"
                         "msp = doc.modelspace()\n"
                         "print(len(auditor.errors), len(msp.query('SOLID')), len(msp.query('LINE')))\n";
    if (const auto out = run("/usr/bin/python3", {"-c", script, QString::fromStdString(dxf.string())})) {
        std::ostringstream expected;
        expected << "0 " << counts.at("SOLID") << " " << counts.at("LINE") << "\n";
        EXPECT_EQ(*out, expected.str());
    }

    const fs::path pgl = model / "heads.pgl";
    save_plot(1, pgl);
    ASSERT_TRUE(fs::exists(pgl));
    if (fs::exists("/usr/bin/hp2xx")) {
        const fs::path eps = model / "heads.eps";
        // The returned output isn't needed, as the picture goes to the EPS file; a nonzero exit
        // code is still recorded inside run.
        run("/usr/bin/hp2xx", {"-q", "-m", "eps", "-f", QString::fromStdString(eps.string()),
                               QString::fromStdString(pgl.string())});
        EXPECT_GT(fs::file_size(eps), 1000u);
    }
    // Saving to a file must leave the output type at 0 again, so that later drawing doesn't go on
    // as a plot file.
    EXPECT_EQ(s.Plot_Output_Type, 0);
}

// A folder the user picks that a link in the model folder leads out to (runs on another disk)
// takes the plot, as any folder the user picks.
TEST_F(PlotCommands, SavePlotAsIntoAFolderALinkLeadsOutToWritesThere) {
    // A second temporary folder, outside the model folder, so the path through the link really
    // leaves it.
    test::TempDir scratch;
    fs::create_directories(scratch / "v2");
    fs::create_symlink(scratch.path(), model / "runs");
    save_plot(0, model / "runs" / "v2" / "heads.dxf");
    // Comparing whole lists, rather than testing for empty, prints the unexpected messages when
    // this fails.
    EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
    // Looks through the real path, not the link, to show that the file landed in the link's
    // target.
    EXPECT_TRUE(fs::is_regular_file(scratch / "v2" / "heads.dxf"));
    EXPECT_TRUE(fs::is_symlink(model / "runs"));
}

TEST_F(PlotCommands, InTheRealWorldViewTheBitmapHasTheWorksheetsSize) {
    w().click("options_display_mode_global");
    ASSERT_TRUE(w().ticked("options_display_mode_global"));
    const fs::path bmp = model / "demo.bmp";
    // The -1 keeps the dialog's own format, so this also checks that a bitmap is what it writes in
    // this view.
    save_plot(-1, bmp);
    ASSERT_TRUE(fs::exists(bmp));
    const QSize size = w().model_worksheet()->size();
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(bmp.string()), "BMP"));
    EXPECT_EQ(image.size(), size);
    if (const auto out =
            run("/usr/bin/identify", {"-format", "%m %w %h", QString::fromStdString(bmp.string())})) {
        // "BMP" or "BMP3", by the header's version.
        EXPECT_EQ(out->substr(0, 3), "BMP") << *out;
        // From the first blank on, the output holds only the size: "BMP3 640 480" leaves " 640
        // 480", whichever header version was named.
        EXPECT_EQ(out->substr(out->find(' ')),
                  " " + std::to_string(size.width()) + " " + std::to_string(size.height()));
    }
}

TEST_F(PlotCommands, PrintPlotWithoutAPrinterWritesTheModelsPdf) {
    if (Printer::has_printer()) GTEST_SKIP() << "a printer is installed";
    // All the refusals are checked inside the handler, while the one dialog is still open; only
    // its last click on Command1_0 lets it print.
    set_modal_handler([this](QDialog& d) {
        // A size or margin typed with a decimal comma: the preview keeps the last good value, and
        // Print refuses naming the box, prints nothing and the dialog stays.
        d.findChild<QCheckBox*>("Check1_0")->setChecked(false);
        d.findChild<QCheckBox*>("Check1_1")->setChecked(false);
        struct Typed {
            int box;
            const char* text;
            const char* caption;
        };
        // Each box number completes the object name Text1_0 to Text1_3. The blank before "5,25" is
        // deliberate input: the message is expected to quote the text exactly as typed.
        const Typed cases[] = {
            {0, "120,5", "Width"}, {1, "80,5", "Height"}, {2, "10,5", "Left"}, {3, " 5,25", "Top"}};
        // Takes a copy of the four settings in the order of the boxes, so one comparison shows
        // that a bad entry in one box changed none of them.
        const auto values = [] {
            const display::Print_Settings& p = display::print_settings();
            return std::vector<float>{p.Print_Image_Width, p.Print_Image_Height, p.Print_Left_Margin,
                                      p.Print_Top_Margin};
        };
        const auto released = [](QLineEdit* box) {
            // setText sends no key events, so a key release is delivered by hand to act as typing.
            // sendEvent returns after the box has handled it, and the values can be compared at
            // once.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
            QCoreApplication::sendEvent(box, &release);
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            auto* box = d.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(c.box));
            const QString good = box->text();
            const auto before = values();
            box->setText(QString::fromUtf8(c.text));
            released(box);
            EXPECT_EQ(values(), before);
            d.findChild<QPushButton*>("Command1_0")->click();
            EXPECT_EQ(ui_.messages().back(),
                      std::string(c.caption) + ": \"" + c.text +
                          "\" is not a number; use a point as the decimal sign and no thousands separator.");
            EXPECT_NE(d.result(), QDialog::Accepted);
            EXPECT_FALSE(fs::exists(model / "demo.pdf"));
            // Close neither keeps the number before the comma.
            d.findChild<QPushButton*>("Command1_1")->click();
            EXPECT_EQ(ui_.messages().back(),
                      std::string(c.caption) + ": \"" + c.text +
                          "\" is not a number; use a point as the decimal sign and no thousands separator.");
            EXPECT_NE(d.result(), QDialog::Accepted);
            // The good text goes back, again with a key release, so the next case is refused for
            // its own box alone and the final Print finds four valid numbers.
            box->setText(good);
            released(box);
        }
        d.findChild<QPushButton*>("Command1_0")->click();
        return d.result();
    });
    w().click("file_print_plot");
    EXPECT_EQ(ui_.messages().size(),
              9u); // the four refusals of Print and of Close, and where the picture went
    const fs::path pdf = model / "demo.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(test::read_bytes(pdf).substr(0, 5), "%PDF-");
    if (const auto info = run("/usr/bin/pdfinfo", {QString::fromStdString(pdf.string())})) {
        EXPECT_NE(info->find("Pages:           1\n"), std::string::npos) << *info;
        // The sheet's size in points.
        const QSizeF mm = printer().page_size_mm();
        // "Page size:" is 10 characters long, so reading starts right after it; from "595.28 x
        // 841.89 pts" the stream takes the width, the letter x and the height.
        std::istringstream in(info->substr(info->find("Page size:") + 10));
        double w_pt = 0, h_pt = 0;
        std::string x;
        in >> w_pt >> x >> h_pt;
        // An inch is 25.4 mm or 72 points, so a width of 210 mm gives 210 / 25.4 * 72 = 595.3. The
        // tolerance of one point allows for rounding of the sheet size.
        EXPECT_NEAR(w_pt, mm.width() / 25.4 * 72, 1);
        EXPECT_NEAR(h_pt, mm.height() / 25.4 * 72, 1);
    }
    if (const auto list = run("/usr/bin/pdfimages", {"-list", QString::fromStdString(pdf.string())})) {
        // Two heading lines, then one line an image.
        EXPECT_EQ(std::count(list->begin(), list->end(), '\n'), 3) << *list;
        // An smask entry would be a separate transparency mask; the picture must be stored as one
        // opaque image.
        EXPECT_EQ(list->find("smask"), std::string::npos) << *list;
    }
}

// Without a printer, the Print of Print Plot and of every chart window goes into a PDF file of the
// window's own beside the model and says where; a later Print leaves every earlier file as it was.
TEST_F(PlotCommands, WithoutAPrinterEachPrintWritesItsOwnPdfAndSaysWhere) {
    if (Printer::has_printer()) GTEST_SKIP() << "a printer is installed";
    auto& s = state();
    // A monitoring log of the first point (three depths) and a mass balance of two times.
    std::string log = (model / "demo").string() +
                      "\r\n12/13/26      23:00:00 I0, J0, Depth, Perm, Por, Density, Head, Temp, Vx, Vy, Vz, "
                      "Pres\r\nMonitoring Point: " +
                      std::string(s.Observation_Bores(1).name.str()) + "\r\n";
    // The three rows follow the twelve columns of the heading: the depth runs from 1 to 3 and the
    // temperature from 11 to 13, while the other values stay the same.
    for (int r = 1; r <= 3; ++r)
        log +=
            "  1 1 " + std::to_string(r) + " 1E-12 0.2 1000 10 " + std::to_string(10 + r) + " 0 0 0 0.1\r\n";
    test::write_bytes(model / "demo.cal", log);
    test::write_bytes(model / "demo.fwp", "x\r\n001,\r\nY - axis->t,dt,q,\r\n 1  2  8  4\r\n 2  2  8  4");
    // Modal charts: Print from their File menu, then Exit.
    const auto print_modal_chart = [](QDialog& d) {
        d.findChild<QAction*>("mnuPrint")->trigger();
        d.findChild<QAction*>("mnuExit")->trigger();
        return d.result();
    };
    // One way to print: the file expected beside the model, the title expected on the message, and
    // the clicks that lead there.
    struct Case {
        const char* file;
        const char* caption;
        std::function<void()> print;
    };
    const Case cases[] = {
        {"demo_chart.pdf", "Parameter Distribution",
         [&] {
             // Tools > Result Viewer > Spatial Distribution, Apply, Print.
             w().click("mnuToolsShowView");
             viewers::Parameter_Show_View& viewer = viewers::Parameter_Show_View_Form();
             viewer.cmdShow3D()->click();
             viewer.view3d().cmdPrint()->click();
         }},
        {"demo.pdf", "Print Plot",
         [&] {
             set_modal_handler([](QDialog& d) {
                 d.findChild<QPushButton*>("Command1_0")->click();
                 return d.result();
             });
             w().click("file_print_plot");
         }},
        {"demo_time.pdf", "Temporal Development",
         [&] {
             w().click("mnuToolsShowTemp");
             // Inside a lambda a failed ASSERT leaves only the lambda; the loop then stops at its
             // own check that the PDF exists.
             ASSERT_TRUE(viewers::View2D_Loaded());
             viewers::View2D_Form().findChild<QPushButton*>("cmdPrint")->click();
         }},
        {"demo_log.pdf", "Parameter versus Depth",
         [&] {
             w().click("mnuToolsShowLog");
             viewers::ReWrite& logs = viewers::ReWrite_Form();
             logs.ChParameter(1)->setCurrentIndex(0);
             // setCurrentIndex doesn't emit activated, which Qt sends only for a choice made by
             // the user, so the signal is emitted by hand.
             emit logs.ChParameter(1)->activated(0);
             set_modal_handler(print_modal_chart);
             logs.ViewGraph()->click();
         }},
        {"demo_balance.pdf", "Mass Balance Boundary",
         [&] {
             w().click("mnuToolsShowWeighted");
             viewers::FloWeiPa& balance = viewers::FloWeiPa_Form();
             balance.ChParameter(0)->setCurrentIndex(0);
             balance.ChParameter(2)->setCurrentIndex(2);
             set_modal_handler(print_modal_chart);
             balance.ViewGraph()->click();
         }},
        {"demo_histogram.pdf", "Histogram",
         [&] {
             w().click("mnuToolsHistogram");
             viewers::Histogram_Form().findChild<QPushButton*>("cmdPrint")->click();
         }},
    };
    // Holds the bytes of each PDF as first written, keyed by file name. After every case all of
    // them are read again, so a later print that touched an earlier file is caught and named.
    std::map<std::string, std::string> printed;
    for (const Case& c : cases) {
        // Clears the recorded calls so that the single message expected below can only come from
        // this case.
        ui_.calls.clear();
        c.print();
        // Some cases leave a handler installed; removing it keeps it from answering a dialog of
        // the next case.
        set_modal_handler(nullptr);
        const fs::path pdf = model / c.file;
        ASSERT_TRUE(fs::exists(pdf)) << c.file;
        printed[c.file] = test::read_bytes(pdf);
        EXPECT_EQ(printed[c.file].substr(0, 5), "%PDF-") << c.file;
        EXPECT_TRUE(ui_.of_kind("error").empty()) << c.file;
        const auto messages = ui_.of_kind("message");
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_EQ(messages[0].text, "No printer is installed; the page was written to " + pdf.string() + ".");
        EXPECT_EQ(messages[0].title, c.caption);
        EXPECT_EQ(messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
        // No Print writes into a file another one wrote.
        for (const auto& [name, bytes] : printed)
            EXPECT_EQ(test::read_bytes(model / name), bytes) << name << " after " << c.file;
    }
    if (const auto info =
            run("/usr/bin/pdfinfo", {QString::fromStdString((model / "demo_time.pdf").string())})) {
        EXPECT_NE(info->find("Pages:           1\n"), std::string::npos) << *info;
    }
}

} // namespace
