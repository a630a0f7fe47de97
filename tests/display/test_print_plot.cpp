// File > Print Plot: the size and margin arithmetic on a known page, the linked fields, the preview
// timer, "Printer...", the checks before printing and the page written to a PDF file.

#include "display_fixture.h"

#include "core/services/qt/pdf_without_printer.h"
#include "display/output/qt/print_plot.h"
#include "platform/qt/canvas_widget.h"
#include "platform/qt/modal.h"
#include "platform/qt/printer.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Drives the Print Plot dialog without a user and checks the sizes, margins, preview and PDF that
// come out of it. The fixture makes a 300 by 200 widget the picture and sends the printer's output
// to a file in a temporary folder. open() installs a modal handler and calls Show_PrintPlot, and
// the handler runs the test's action on the live dialog. Results are read from the dialog inside
// that action, or from print_settings() afterwards, since the settings outlast the dialog. That is
// also why they are reset before and after each test.
struct PrintPlotTest : DisplayFixture {
    TempDir dir;
    CanvasWidget widget;
    std::vector<int> helps;

    void SetUp() override {
        DisplayFixture::SetUp();
        reset_print_settings();
        widget.resize(300, 200); // 3 : 2
        surface = &widget;
        state().Model_Path_Name = (dir / "Model.qx1").string();
        hooks().Call_Help = [this](int n) { helps.push_back(n); };
        // An A4 sheet with 10 mm margins: 190 x 277 mm printable.
        printer().set_output_file(QString::fromStdString((dir / "Model.pdf").string()));
        printer().device().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    }
    // The handler, the output file and the print settings live outside the fixture and would reach
    // the next test. A handler left behind would also hold references to locals of a finished
    // test.
    void TearDown() override {
        set_modal_handler(nullptr);
        printer().set_output_file({});
        reset_print_settings();
        DisplayFixture::TearDown();
    }

    // Opens the dialog; `act` works on it (and closes it, or it is closed with Close).
    void open(std::function<void(PrintPlot&)> act) {
        // The cast holds only while PrintPlot is the one dialog opened under this handler. The
        // action is copied into the handler, so it does not depend on the parameter's lifetime.
        set_modal_handler([act](QDialog& d) {
            auto& form = static_cast<PrintPlot&>(d);
            act(form);
            // A result of 0 means that the action has not accepted the dialog, for instance
            // because printing was refused; it is then closed here.
            if (d.result() == 0) form.Command1_Click(1);
            return d.result();
        });
        Show_PrintPlot();
    }
    // Index 0 is the width, 1 the height, 2 the left margin and 3 the top margin. An unknown index
    // gives null, which the callers do not check.
    static QLineEdit* field(PrintPlot& d, int i) {
        return d.findChild<QLineEdit*>(QStringLiteral("Text1_%1").arg(i));
    }
    // Index 0 is the full page option and 1 is centring.
    static QCheckBox* check(PrintPlot& d, int i) {
        return d.findChild<QCheckBox*>(QStringLiteral("Check1_%1").arg(i));
    }
    // The keys arrive one at a time, so the linked fields also pass through the values in between:
    // "100" is seen as 1, 10 and 100. A disabled field ignores keys, so the option that locks it
    // has to be unticked first.
    static void type(PrintPlot& d, int i, const char* text) {
        field(d, i)->clear();
        QTest::keyClicks(field(d, i), QString::fromLatin1(text));
    }
};

TEST_F(PrintPlotTest, FirstOpeningFillsThePrintableAreaCentredOnTheSheet) {
    const Print_Settings& p = print_settings();
    std::vector<std::string> fields;
    std::vector<bool> enabled;
    open([&](PrintPlot& d) {
        for (int i = 0; i < 4; ++i) {
            fields.push_back(field(d, i)->text().toStdString());
            enabled.push_back(field(d, i)->isEnabled());
        }
        EXPECT_TRUE(check(d, 0)->isChecked());
        EXPECT_TRUE(check(d, 1)->isChecked());
        // The preview: the sheet's box keeps its height and takes the page's shape; the picture
        // sits at the margins less the printable area's offset.
        const Preview_Layout& l = d.preview_layout();
        // The sheet keeps the height of 4000 and its width follows from A4: 4000 * 210 / 297 is
        // about 2828. Image_Left and Image_Top are in millimetres from the printable corner, so
        // the left margin of 10 becomes 0.
        EXPECT_NEAR(l.Sheet_Height, 4000, 1e-6);
        EXPECT_NEAR(l.Sheet_Width, 4000 * 210.0 / 297, 1e-6);
        EXPECT_NEAR(l.Preview_Width / l.Sheet_Width, 190.0 / 210, 1e-9);
        EXPECT_NEAR(l.Image_Left, 0, 1e-4);
        EXPECT_NEAR(l.Image_Top, 85.16667 - 10, 1e-3);
        EXPECT_NEAR(l.Image_Height, 126.6667, 1e-3);
    });
    // The width is the limit: 190 mm at 3 : 2 needs a height of 126.6667 mm, well below the 277
    // available. Centring on the whole sheet then gives a top margin of (297 - 126.6667) / 2 =
    // 85.16667.
    EXPECT_EQ(fields[0], "190");
    EXPECT_EQ(fields[1], "126.6667");
    EXPECT_EQ(fields[2], "10");
    EXPECT_NEAR(p.Print_Top_Margin, 85.16667, 1e-4);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(p.Print_Full_Page_Flag, 1);
    EXPECT_EQ(p.Print_Center_Flag, 1);
}

TEST_F(PrintPlotTest, FullPageAloneStartsAtThePrintableCornerAndTheOptionsStayForTheRun) {
    open([&](PrintPlot& d) { check(d, 1)->setChecked(false); });
    const Print_Settings& p = print_settings();
    EXPECT_FLOAT_EQ(p.Print_Left_Margin, 10);
    EXPECT_FLOAT_EQ(p.Print_Top_Margin, 10);
    EXPECT_EQ(p.Print_Center_Flag, 0);
    // The next opening starts from them; switching full page off keeps the size, now editable.
    open([&](PrintPlot& d) {
        EXPECT_TRUE(check(d, 0)->isChecked());
        EXPECT_FALSE(check(d, 1)->isChecked());
        // Centring is what locks the margins, so they can be edited here although full page is
        // still on.
        EXPECT_TRUE(field(d, 2)->isEnabled());
        check(d, 0)->setChecked(false);
        EXPECT_TRUE(field(d, 0)->isEnabled());
        EXPECT_EQ(field(d, 0)->text(), "190");
    });
}

TEST_F(PrintPlotTest, TypedSizesAreLinkedAndThePreviewFollowsOnTheTimer) {
    const Print_Settings& p = print_settings();
    open([&](PrintPlot& d) {
        check(d, 0)->setChecked(false);
        check(d, 1)->setChecked(false);
        const double before = d.preview_layout().Image_Width;
        type(d, 0, "100");
        EXPECT_FLOAT_EQ(p.Print_Image_Width, 100);
        // The height keeps the picture's shape: 100 * 200 / 300.
        EXPECT_EQ(field(d, 1)->text(), "66.66666");
        EXPECT_TRUE(d.Timer1()->isActive());
        EXPECT_EQ(d.preview_layout().Image_Width, before); // not yet
        // Calling the timer's handler directly avoids waiting for it. It has to stop the timer as
        // well as update the preview.
        d.Timer1_Timer();
        EXPECT_FALSE(d.Timer1()->isActive());
        EXPECT_EQ(d.preview_layout().Image_Width, 100);
        // Height typed: the width follows.
        type(d, 1, "20");
        EXPECT_FLOAT_EQ(p.Print_Image_Width, 30);
        EXPECT_EQ(field(d, 0)->text(), "30");
        // The leading number counts; text without one reads 0.
        type(d, 2, "12abc");
        EXPECT_FLOAT_EQ(p.Print_Left_Margin, 12);
        type(d, 3, "abc");
        EXPECT_FLOAT_EQ(p.Print_Top_Margin, 0);
        // Centring a picture larger than the sheet gives margins of 0, not below.
        type(d, 0, "1000");
        check(d, 1)->setChecked(true);
        // At 1000 mm wide the picture is about 667 mm high, so plain centring would give (210 -
        // 1000) / 2 = -395 and about -185.
        EXPECT_FLOAT_EQ(p.Print_Left_Margin, 0);
        EXPECT_FLOAT_EQ(p.Print_Top_Margin, 0);
        d.findChild<QPushButton*>("Help")->click();
    });
    EXPECT_EQ(helps, std::vector<int>{20});
}

TEST_F(PrintPlotTest, PrinterSetupReshapesTheSheetAndRefitsThePicture) {
    ui.answer(1);
    open([&](PrintPlot& d) {
        // The orientation is changed before the click because the dialog reads the page again once
        // the printer setup, answered above, returns.
        printer().device().setPageOrientation(QPageLayout::Landscape); // what the user chose
        d.findChild<QPushButton*>("Command1_2")->click();
        const Preview_Layout& l = d.preview_layout();
        EXPECT_NEAR(l.Sheet_Width, 4000 * 297.0 / 210, 1e-6); // from the laid-out box again
        EXPECT_NEAR(l.Sheet_Height, 4000, 1e-6);
        // Full page on a landscape sheet of 277 x 190 printable: the width decides, centred.
        EXPECT_NEAR(print_settings().Print_Image_Width, 277, 1e-4);
        EXPECT_NEAR(print_settings().Print_Image_Height, 184.6667, 1e-3);
        EXPECT_NEAR(print_settings().Print_Left_Margin, 10, 1e-4);
        EXPECT_NEAR(print_settings().Print_Top_Margin, 12.66667, 1e-3);
    });
    EXPECT_EQ(ui.of_kind("printer").size(), 1u);
    printer().device().setPageOrientation(QPageLayout::Portrait);
}

TEST_F(PrintPlotTest, ThePrintedSizeIsRoundedToWholeMillimetres) {
    // This shape turns a typed width of 150.4 into a height of 100.6, so one size rounds down and
    // the other up.
    widget.resize(1504, 1006);
    open([&](PrintPlot& d) {
        check(d, 0)->setChecked(false);
        check(d, 1)->setChecked(false);
        type(d, 0, "150.4");
        type(d, 2, "30");
        type(d, 3, "40");
        EXPECT_NEAR(print_settings().Print_Image_Height, 100.6, 1e-4);
        const QRectF r = d.print_rectangle();
        // The margins count from the sheet's edge and the rectangle from the printable corner,
        // hence 30 - 10 and 40 - 10.
        EXPECT_EQ(r, QRectF(20, 30, 150, 101)); // from the printable area's corner
    });
}

TEST_F(PrintPlotTest, PrintWritesOnePageWithOneOpaqueImage) {
    const auto pdf = dir / "Model.pdf";
    int result = -1;
    open([&](PrintPlot& d) {
        d.findChild<QPushButton*>("Command1_0")->click();
        result = d.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    const std::string bytes = read_bytes(pdf);
    ASSERT_EQ(bytes.substr(0, 5), "%PDF-");
    auto count = [&](const std::string& what) {
        int n = 0;
        for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
            ++n;
        return n;
    };
    // The character after "/Page" keeps the "/Type /Pages" node out of the count.
    EXPECT_EQ(count("/Type /Page\n") + count("/Type /Page\r") + count("/Type /Page "), 1);
    EXPECT_EQ(count("/Subtype /Image"), 1);
    EXPECT_EQ(count("/DCTDecode"), 0);                 // the plot is stored without loss, not as a JPEG
    // Equal counts mean that each soft mask entry found is an explicit "None".
    EXPECT_EQ(count("/SMask"), count("/SMask /None")); // no soft mask of the image
    EXPECT_EQ(busy_pointers(), (std::vector<int>{11, 0}));
}

TEST_F(PrintPlotTest, RefusalsAndFailuresKeepTheDialogOpen) {
    std::vector<int> results;
    printer().set_output_file(QString::fromStdString((dir / "no" / "such" / "x.pdf").string()));
    state().Model_Path_Name = (dir / "no" / "such" / "x.qx1").string();
    open([&](PrintPlot& d) {
        check(d, 0)->setChecked(false);
        // Text without a leading number reads as 0, which the check before printing refuses.
        type(d, 0, "abc");
        d.findChild<QPushButton*>("Command1_0")->click();
        results.push_back(d.result());
        // A dialog that the handler never showed cannot hold the focus, so the focus matters only
        // when it is visible.
        EXPECT_TRUE(field(d, 0)->hasFocus() || !d.isVisible());
        type(d, 0, "50");
        d.findChild<QPushButton*>("Command1_0")->click(); // the PDF cannot be written
        results.push_back(d.result());
    });
    EXPECT_EQ(results, (std::vector<int>{0, 0}));
    const auto messages = ui.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Please enter a width and a height above 0.");
    EXPECT_EQ(messages[1], "The file " + (dir / "no" / "such" / "x.pdf").string() + " cannot be written.");
    // Two attempts leave a single pair: the refused size returns before the pointer changes, and
    // the failed write still puts the pointer back.
    EXPECT_EQ(busy_pointers(), (std::vector<int>{11, 0}));
}

TEST(PrintFailureText, NamesTheFileOrThePrinterWithOneBlankBetweenWords) {
    EXPECT_EQ(core::Print_Failure_Text("", "/m/demo.pdf"), "The file /m/demo.pdf cannot be written.");
    EXPECT_EQ(core::Print_Failure_Text("Office", ""),
              "The printer Office reported an error; nothing was printed.");
    // With no name at all the sentence must close up without a double blank.
    EXPECT_EQ(core::Print_Failure_Text("", ""), "The printer reported an error; nothing was printed.");
}

TEST_F(PrintPlotTest, WithoutAPictureNothingOpens) {
    surface = &canvas; // no worksheet window
    bool opened = false;
    // This handler is only a detector; if a dialog did open, it would return at once instead of
    // blocking the test.
    set_modal_handler([&](QDialog&) {
        opened = true;
        return 0;
    });
    Show_PrintPlot();
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"There is no picture to print."});
}

} // namespace
} // namespace qx::test
