// The maps dialog: loading, the validation and the key-by-key writes of OK, the restore on Cancel,
// the picture view's zoom steps, picking and the extent.

#include "core/modelfile/status_table.h"
#include "display/maps/maps_options.h"
#include "display/maps/qt/base_map.h"
#include "display/maps/qt/maps_dialog.h"
#include "display/maps/qt/picture_view.h"
#include "display_fixture.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

namespace qx::test {
namespace {

using core::state;

// Drives the maps dialog as a user would and compares three places where its data shows: the
// controls, the shared state and the model file on disk. SetUp writes a small model file, fills
// eight map entries and takes the dialog by reference. A test changes the state first and then
// calls load, which copies it into the controls; OK or Cancel comes after that. Tests of the
// picture view call view_size after load, since zoom and click positions depend on the exact view
// size. TearDown ends picking and hides the dialog before the base fixture is torn down.
struct MapsDialog : DisplayFixture {
    TempDir dir;
    // Not owned: it holds the address of what maps_dialog() returns, so TearDown hides the dialog
    // and does not delete it.
    display::maps* d = nullptr;
    std::vector<int> help;

    void SetUp() override {
        DisplayFixture::SetUp();
        auto& s = state();
        s.Model_File = (dir / "m.qx1").string();
        // OK and Cancel work on a real file, so one must exist; its single section lets a test see
        // what is added after it.
        write_bytes(s.Model_File, "[VERSION]\r\nNUMBER=5000\r\n");
        s.DXF_Map_List.redim({0, 8});
        // Entries count from 1 but the row controls from 0, so entry n is shown by the controls
        // ending in n - 1: entry 7 is in Dxf_Files_6.
        for (int n = 1; n <= 8; ++n) {
            s.DXF_Map_List(n).Factor = 1;
            // A different colour per entry makes a COLORn key written from the wrong entry show up
            // in the file comparison.
            s.DXF_Map_List(n).Color = n;
        }
        s.Model_Header.Sheet_X2 = 1000;
        s.Model_Header.Sheet_Y2 = 1000;
        hooks().Call_Help = [this](int id) { help.push_back(id); };
        d = &display::maps_dialog();
    }
    void TearDown() override {
        d->end_picking();
        d->hide();
        display::Release_Base_Map_Images();
        DisplayFixture::TearDown();
    }
    template <class T> T* child(const QString& name) {
        T* w = d->findChild<T*>(name);
        // The check does not end the test, but it puts the control's name in the output, which a
        // null pointer alone would not tell.
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(name); }
    std::string model_file() const { return read_bytes(state().Model_File); }
    // A picture of the given size, saved by the test.
    std::string picture(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        // The name is fixed, so a second call in the same test overwrites the first picture.
        const std::string p = (dir / "base.bmp").string();
        EXPECT_TRUE(img.save(QString::fromStdString(p), "BMP"));
        return p;
    }
    // The view shown at exactly width x height screen pixels.
    void view_size(int w, int h) {
        display::PictureView* v = d->CSPicture1;
        const int f = v->frameWidth();
        // The frame takes its width on both sides. With a frame of 1, a 400 x 200 view needs a
        // widget of 402 x 202.
        v->setFixedSize(w + 2 * f, h + 2 * f);
        d->show();
        // The new size reaches the view only once the layout has run and the pending events are
        // handled; the checks below would otherwise see the old size.
        d->layout()->activate();
        QCoreApplication::processEvents();
        // A failed ASSERT leaves this helper, not the calling test, which then runs on with the
        // wrong size.
        ASSERT_EQ(v->view_width(), w);
        ASSERT_EQ(v->view_height(), h);
    }
};

// Entry 7 must appear in row 6. Numbers that are not negative keep a leading blank in the place of
// the sign, so 12.5 reads " 12.5".
TEST_F(MapsDialog, LoadFillsRowsInShortFormAndLabelsBySection) {
    auto& s = state();
    s.DXF_Map_List(7).File = "/maps/Rivers.bln";
    s.DXF_Map_List(7).Shift_X = 12.5f;
    s.DXF_Map_List(7).Display = -1;
    d->load();
    EXPECT_EQ(edit("Dxf_Files_6")->text(), "/maps/Rivers.bln");
    EXPECT_EQ(edit("DXF_shift_X_6")->text(), " 12.5");
    EXPECT_EQ(edit("DXF_shift_Y_6")->text(), " 0");
    EXPECT_EQ(edit("DXF_factor_6")->text(), " 1");
    EXPECT_TRUE(child<QCheckBox>("DXF_check_6")->isChecked());
    EXPECT_EQ(child<QLabel>("Label_Y_0")->text(), "Y=");
    // Loading sets -1, and an OK that runs through sets 0. A stopped OK can be told from a
    // finished one by this value.
    EXPECT_EQ(s.Maps_Dialog_Cancelled, -1);
    // This status value turns the vertical axis label from Y to Z. Loading the same dialog again
    // must replace the labels already set.
    core::Data_Status(2, 5) = 1;
    d->load();
    EXPECT_EQ(child<QLabel>("Label_Y_1")->text(), "Z=");
    EXPECT_EQ(child<QLabel>("Heading_Y_0")->text(), "Z");
    d->cmdHelp_Click();
    EXPECT_EQ(help, std::vector<int>{79});
}

TEST_F(MapsDialog, OkWritesEveryKeyInItsOrderAndForm) {
    auto& s = state();
    const std::string dxf = (dir / "Site.DXF").string();
    // A checked entry must name an existing file, or OK stops before it writes.
    write_bytes(dxf, "0\nEOF\n");
    d->load();
    edit("Dxf_Files_0")->setText(QString::fromStdString(dxf));
    child<QCheckBox>("DXF_check_0")->setChecked(true);
    // Three forms of number reading: "12abc" gives the 12 before the letters, "1 000" skips the
    // blank and gives 1000, and "abc" gives 0.
    edit("DXF_shift_X_0")->setText("12abc");
    edit("DXF_shift_Y_0")->setText("1 000");
    edit("DXF_factor_0")->setText("abc");
    d->cmdOK_Click();
    EXPECT_EQ(s.Maps_Dialog_Cancelled, 0);
    const auto& m = s.DXF_Map_List(1);
    EXPECT_EQ(m.File, dxf); // the path keeps its case
    EXPECT_EQ(m.Shift_X, 12);
    EXPECT_EQ(m.Shift_Y, 1000);
    EXPECT_EQ(m.Factor, 0);
    EXPECT_EQ(m.Display, -1);
    const std::string text = model_file();
    // The block is compared as one string, so key order, line ends and number form all count.
    // Entry 2 was not edited and is still written, with an empty file name.
    std::string expected = "[DXF_MAPS]\r\nFILE#1=" + dxf +
                           "\r\nSHIFT_X1=12\r\nSHIFT_Y1=1000\r\nFACTOR1=0\r\nDISPLAY1=-1\r\nCOLOR1=1\r\n"
                           "FILE#2=\r\nSHIFT_X2=0\r\nSHIFT_Y2=0\r\nFACTOR2=1\r\nDISPLAY2=0\r\nCOLOR2=2\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    // The geo-reference section follows directly after the last map key, and its keys are written
    // even with no base map chosen.
    EXPECT_NE(text.find("COLOR8=8\r\n[GeoReference]\r\nbasemap_visible=0\r\nBasemap=\r\nP1_PixelX=0\r\n"
                        "P1_PixelY=0\r\nP1_RealX=0\r\nP1_RealY=0\r\nP2_PixelX=0\r\nP2_PixelY=0\r\n"
                        "P2_RealX=0\r\nP2_RealY=0\r\n"),
              std::string::npos)
        << text;
}

// OK is stopped at one check after another, each corrected before the next click, so the order of
// the steps follows the order of the checks. The 55 typed for entry 2 must not reach the list at
// any stop.
TEST_F(MapsDialog, StoppedOkStoresNothingAndCancelKeepsTheList) {
    auto& s = state();
    const auto before = s.DXF_Map_List(2);
    const std::string file_before = model_file();
    d->load();
    edit("DXF_shift_X_1")->setText("55");
    // A shown entry without a file.
    child<QCheckBox>("DXF_check_2")->setChecked(true);
    d->cmdOK_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    // Two blanks stand in the message because the empty file name is put between them.
    EXPECT_EQ(ui.messages()[0], "The file  does not exist!");
    EXPECT_EQ(ui.of_kind("message")[0].title, "Error");
    EXPECT_EQ(ui.beeps(), 1);
    child<QCheckBox>("DXF_check_2")->setChecked(false);
    // A decimal comma would be read as the whole number before it.
    edit("DXF_factor_1")->setText("1,5");
    d->cmdOK_Click();
    EXPECT_EQ(ui.messages().back(), "Factor of map 2: \"1,5\" is not a number; use a point as the decimal "
                                    "sign and no thousands separator.");
    edit("DXF_factor_1")->setText("1");

    // The geo-reference checks and the extent question stop before any entry is stored.
    s.BaseMap_File = picture(100, 100);
    // The pixel points differ in both directions, so the first geo-reference stop can come only
    // from the real coordinates typed below.
    s.BaseMap_Px1 = 10;
    s.BaseMap_Py1 = 90;
    s.BaseMap_Px2 = 90;
    s.BaseMap_Py2 = 10;
    // Loading fills the rows from the list again, which drops the earlier 55; it has to be typed
    // once more.
    d->load();
    edit("DXF_shift_X_1")->setText("55");
    edit("ValueEdit_0")->setText("0");
    edit("ValueEdit_1")->setText("0");
    // Both x values are 0 while y runs from 0 to 10: the points lie on a vertical line.
    edit("ValueEdit_2")->setText("0");
    edit("ValueEdit_3")->setText("10");
    d->cmdOK_Click();
    EXPECT_EQ(ui.messages().back(),
              "The coordinates of the geo-referencing points are incorrect. P1 and P2 must "
              "not lie on a vertical or horizontal line.");
    edit("ValueEdit_2")->setText("10");
    // The real points are now (0,0) and (10,10), but both pixel points have y = 90, a horizontal
    // line in the picture.
    s.BaseMap_Py2 = 90;
    d->cmdOK_Click();
    EXPECT_EQ(ui.messages().back(),
              "The locations of the geo-referencing points are incorrect. P1 and P2 must "
              "not lie on a vertical or horizontal line.");
    s.BaseMap_Py2 = 10;
    // With valid points, 80 pixels cover 10 units, or 0.125 per pixel. The 100 pixel picture spans
    // -1.25 to 11.25, far less than the 1000 unit sheet, so the question appears; No stops OK.
    ui.answer(MsgAnswer::No);
    d->cmdOK_Click();
    EXPECT_EQ(ui.messages().back(),
              "Warning: The extent of the worksheet (0,0)-(1000,1000) exceeds the "
              "geo-referenced base map. The base map cannot be displayed. Continue anyway?");
    EXPECT_EQ(s.DXF_Map_List(2), before);
    EXPECT_EQ(s.Maps_Dialog_Cancelled, -1);
    d->cmdCancel_Click();
    EXPECT_EQ(s.DXF_Map_List(2), before);
    // Neither the stopped attempts nor Cancel may change a byte of the model file.
    EXPECT_EQ(model_file(), file_before);
}

TEST_F(MapsDialog, APictureThatCannotBeReadIsReportedByOk) {
    auto& s = state();
    const std::string bad = (dir / "bad.bmp").string();
    // The file exists but holds no picture, so OK passes the check for a missing file and fails
    // only on reading the image.
    write_bytes(bad, "not a picture");
    s.BaseMap_File = bad;
    s.BaseMap_Px1 = 1;
    s.BaseMap_Py1 = 2;
    s.BaseMap_X2 = 5;
    s.BaseMap_Y2 = 5;
    d->load();
    EXPECT_EQ(d->CSPicture1->image_width(), 0); // the view stays empty
    ui.answer(MsgAnswer::Yes);                  // the extent question: continue
    d->cmdOK_Click();
    EXPECT_EQ(s.Maps_Dialog_Cancelled, 0);
    const auto messages = ui.messages();
    // The first message is the extent question, the second the read error, which names the place
    // and the error number.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("Maps"), std::string::npos) << messages[1];
    EXPECT_NE(messages[1].find("ok"), std::string::npos) << messages[1];
    EXPECT_NE(messages[1].find("481: Invalid picture"), std::string::npos) << messages[1];
    // The base map path is stored although its picture could not be read.
    EXPECT_NE(model_file().find("Basemap=" + bad + "\r\n"), std::string::npos);
}

TEST_F(MapsDialog, CancelRestoresTheBaseMapFromTheModelFile) {
    auto& s = state();
    const std::string long_path = (dir / (std::string(150, 'a') + ".bmp")).string();
    // Only some keys are written, each with a value unlike the state set below, so a match proves
    // that Cancel read the file.
    for (auto [k, v] : std::vector<std::pair<const char*, std::string>>{
             {"basemap_visible", "1"}, {"Basemap", long_path}, {"P1_PixelX", "12.5"}, {"P2_RealY", "7.25"}})
        profile_write_text(s.Model_File, "GeoReference", k, v);
    d->load();
    s.BaseMap_Px1 = 99;
    s.BaseMap_File = "/other.bmp";
    s.BaseMap_Mode = 0;
    d->cmdCancel_Click();
    // 12.5 lies halfway between 12 and 13 and goes to the even 12.
    EXPECT_EQ(s.BaseMap_Px1, 12); // nearest, halves to even
    EXPECT_EQ(s.BaseMap_Y2, 7.25f);
    EXPECT_EQ(s.BaseMap_File, long_path); // read back whole
    EXPECT_EQ(s.BaseMap_Mode, 1);
}

TEST_F(MapsDialog, ChoosingAnotherPictureResetsThePoints) {
    auto& s = state();
    const std::string p = picture(50, 40);
    s.BaseMap_File = p;
    s.BaseMap_Px1 = 5;
    d->load();
    // The answer is queued before the click and stands for the file picked in the open dialog.
    ui.answer(p);
    d->findChild<QWidget*>("MapsOpenFile");
    d->MapsOpenFile_Click();
    EXPECT_EQ(s.BaseMap_Px1, 5); // the same file keeps its points
    const std::string q = (dir / "other.bmp").string();
    QImage(60, 30, QImage::Format_RGB32).save(QString::fromStdString(q), "BMP");
    ui.answer(q);
    d->MapsOpenFile_Click();
    EXPECT_EQ(s.BaseMap_Px1, 0);
    // With the points reset, the second x value falls back to the sheet's right edge, Sheet_X2 =
    // 1000.
    EXPECT_EQ(edit("ValueEdit_2")->text(), "1000");
    EXPECT_EQ(edit("RasterFile")->text().toStdString(), q);
    EXPECT_TRUE(child<QCheckBox>("Basemap_visible_check")->isEnabled());
}

TEST_F(MapsDialog, ZoomStepsAndTheirLimits) {
    auto& s = state();
    s.BaseMap_File = picture(800, 800);
    d->load();
    view_size(400, 200);
    d->Display_Whole_Map();
    display::PictureView* v = d->CSPicture1;
    // The whole 800 x 800 picture fits a 400 x 200 view at the smaller of 0.5 and 0.25. Each step
    // then adds or takes half of that fit, 0.125, and these values are exact in binary, so they
    // are compared without a tolerance.
    EXPECT_EQ(v->zoom, 0.25);
    // The second argument selects the action: 1 zooms in, 2 zooms out, 4 shows the whole picture,
    // and 0 is a plain click.
    d->CSPicture1_MouseDown(1, 1, 100, 100);
    EXPECT_EQ(v->zoom, 0.375);
    d->CSPicture1_MouseDown(1, 1, 100, 100);
    EXPECT_EQ(v->zoom, 0.5);
    d->CSPicture1_MouseDown(1, 2, 100, 100);
    EXPECT_EQ(v->zoom, 0.375);
    d->CSPicture1_MouseDown(1, 2, 100, 100);
    EXPECT_EQ(v->zoom, 0.25);
    d->CSPicture1_MouseDown(1, 2, 100, 100);
    EXPECT_EQ(v->zoom, 0.125);
    const int beeps = ui.beeps();
    // 0.125 less a step of 0.125 would leave no picture, so the click is refused with a beep and
    // the zoom stays.
    d->CSPicture1_MouseDown(1, 2, 100, 100); // would reach 0
    EXPECT_EQ(v->zoom, 0.125);
    EXPECT_EQ(ui.beeps(), beeps + 1);
    d->CSPicture1_MouseDown(1, 4, 0, 0);
    EXPECT_EQ(v->zoom, 0.25);
    EXPECT_EQ(v->scroll_x, 0);
}

TEST_F(MapsDialog, PickingRecordsAPointAndShowsTheExtent) {
    auto& s = state();
    s.BaseMap_File = picture(379, 100);
    s.BaseMap_Px2 = 221;
    s.BaseMap_Py2 = 20;
    s.BaseMap_X1 = 21;
    s.BaseMap_X2 = 121;
    s.BaseMap_Y2 = 40;
    d->load();
    // View and picture have the same size, so the zoom is 1 and a click position is also the
    // picture pixel.
    view_size(379, 100);
    d->Display_Whole_Map();
    ASSERT_EQ(d->CSPicture1->zoom, 1);
    EXPECT_TRUE(child<QLabel>("Extent")->isHidden()); // point 1 is not set
    d->Command1_Click(0);
    EXPECT_EQ(s.BaseMap_Shown, 0);
    // A press outside the view while picking only beeps.
    d->CSPicture1_MouseDown(1, 0, 500, 10, false);
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(d->picking());
    d->CSPicture1_MouseDown(1, 0, 21, 100);
    EXPECT_FALSE(d->picking());
    EXPECT_EQ(s.BaseMap_Px1, 21);
    // Escape ends picking and leaves the dialog open.
    d->Command1_Click(1);
    // A plain QDialog closes on Escape; while picking, the key may end only the picking. Point 1,
    // set before, stays as it was.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_FALSE(d->picking());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(s.BaseMap_Py1, 100);
    EXPECT_FALSE(child<QLabel>("Extent")->isHidden());
    // Point 1 is pixel (21,100) at (21,0) and point 2 is pixel (221,20) at (121,40), so both axes
    // have 0.5 units per pixel. The left edge is 21 - 21 * 0.5 = 10.5 and the right 10.5 + 379 *
    // 0.5 = 200. Pixel y grows downward, so the bottom is 0 and the top 50.
    EXPECT_EQ(child<QLabel>("Extent")->text(), "(10.5,0)-(200,50)");
    EXPECT_FALSE(d->CSPicture1->marks().empty());
    // The marks follow the visible window: 379 / 100 image pixels across.
    EXPECT_FLOAT_EQ(d->CSPicture1->marks()[0].line.x1(), 21 - 3.79f);
}

// Display_Whole_Map is not called here: showing the dialog must itself replace the fit made while
// loading at another size.
TEST_F(MapsDialog, TheFirstOpeningFitsThePictureToTheViewAsShown) {
    auto& s = state();
    s.BaseMap_File = picture(400, 500);
    s.BaseMap_Px1 = 40;
    s.BaseMap_Py1 = 480; // mark "1" near the bottom
    s.BaseMap_Px2 = 360;
    s.BaseMap_Py2 = 20;
    d->load();
    view_size(330, 330); // shown at another size than it had while loading
    display::PictureView* v = d->CSPicture1;
    // The height decides: 330 / 500 = 0.66, while the width alone would allow 330 / 400 = 0.825.
    EXPECT_DOUBLE_EQ(v->zoom, 0.66);
    EXPECT_FLOAT_EQ(d->Whole_Map_Zoom, 0.66f);
    EXPECT_EQ(v->scroll_x, 0);
    EXPECT_EQ(v->scroll_y, 0);
    // Both marks were sized for the whole picture in view: 500 / 100 picture pixels.
    ASSERT_FALSE(v->marks().empty());
    EXPECT_FLOAT_EQ(v->marks()[0].line.x1(), 40 - 5.0f);
    // The zoom steps are taken from that fit.
    d->CSPicture1_MouseDown(1, 1, 165, 165);
    // 0.66 plus half of it is 0.99. The tolerance allows for the fit being kept in single
    // precision.
    EXPECT_NEAR(v->zoom, 0.99, 1e-6);
    d->CSPicture1_MouseDown(1, 4, 0, 0);
}

TEST_F(MapsDialog, ScrollingStaysInsideThePictureAndSetTakesOnlyItsPixels) {
    auto& s = state();
    s.BaseMap_File = picture(400, 500);
    d->load();
    view_size(330, 330);
    display::PictureView* v = d->CSPicture1;
    ASSERT_DOUBLE_EQ(v->zoom, 0.66); // 264 x 330 screen pixels: a blank band at the right
    // Plain clicks near the edges keep the whole view on the picture.
    const struct {
        int shift;
        float x, y;
        double scroll_x, scroll_y;
    } clicks[] = {
        {0, 5, 5, 0, 0},        // centring there would scroll before the picture
        {0, 320, 325, 0, 0},    // nor past it: the zoomed picture fits the view
        {1, 260, 325, 66, 165}, // zoomed to 0.99: 396 x 495, at most 66 and 165 hidden
        {0, 2, 2, 0, 2},        // the clicked point (68, 167) to the centre: no room left of it
    };
    // The rows build on each other, since each click starts from the zoom and scroll the last one
    // left; they cannot be reordered. In the last row the click at (2,2) plus the scroll (66,165)
    // is (68,167). Less half the view, 165, that gives (-97,2), and the negative part is held at
    // 0.
    for (const auto& c : clicks) {
        d->CSPicture1_MouseDown(1, c.shift, c.x, c.y);
        EXPECT_NEAR(v->scroll_x, c.scroll_x, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(v->scroll_y, c.scroll_y, 1e-4) << c.x << "," << c.y;
    }
    // Back to zoom 0.66 without scroll, which the click positions below rely on.
    d->CSPicture1_MouseDown(1, 4, 0, 0);

    // "Set" refuses a click in the blank band with a beep and goes on picking.
    s.BaseMap_Px1 = 7;
    s.BaseMap_Py1 = 9;
    d->Command1_Click(0);
    const int beeps = ui.beeps();
    // x = 300 is inside the 330 pixel view but past the 264 pixels the picture fills. Both stored
    // coordinates and the scroll must stay unchanged.
    d->CSPicture1_MouseDown(1, 0, 300, 100);
    EXPECT_EQ(ui.beeps(), beeps + 1);
    EXPECT_TRUE(d->picking());
    EXPECT_EQ(s.BaseMap_Px1, 7);
    EXPECT_EQ(s.BaseMap_Py1, 9);
    EXPECT_EQ(v->scroll_x, 0);
    d->CSPicture1_MouseDown(1, 0, 132, 165);
    EXPECT_FALSE(d->picking());
    // Screen position divided by zoom gives the picture pixel: 132 / 0.66 = 200 and 165 / 0.66 =
    // 250.
    EXPECT_EQ(s.BaseMap_Px1, 200);
    EXPECT_EQ(s.BaseMap_Py1, 250);
}

} // namespace
} // namespace qx::test
