// Options > Maps: the maps dialog, then the worksheet redrawn with the maps it confirmed.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "mainwin/maps_command.h"
#include "mainwin/worksheet.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace qx;
using qx::core::state;
using qx::test::MainWindowTest;
using qx::test::TempDir;

// SetUp leaves a saved model drawn once without any map, so green pixels found later come from the
// map that the dialog confirmed. The vector shown gets one entry per dialog opened, which also
// lets a test prove that none was.
struct MapsCommand : MainWindowTest {
    TempDir dir;
    std::vector<std::string> shown;
    std::string dxf;

    void SetUp() override {
        MainWindowTest::SetUp();
        core::Set_Model_Paths((dir / "model.qx1").string());
        std::int16_t success = 0, check = 0;
        core::Read_Model_File(success, check);
        core::Write_Model_File();
        auto& s = state();
        test::four_by_two_grid();
        s.Model_Header.Sheet_X1 = s.Model_Header.Sheet_Y1 = 0;
        s.Model_Header.Sheet_X2 = 400;
        s.Model_Header.Sheet_Y2 = 100;
        s.Editor_State = 1;
        s.Current_Layer = 1;
        // Pure green, the colour green_pixels() counts.
        s.DXF_Map_List(1).Color = 0x00FF00;
        dxf = (dir / "Map.dxf").string();
        // A single line from (0, 50) to (400, 50): it crosses the whole width of the 400 by 100
        // sheet at half its height, so it is in view.
        test::write_bytes(dxf, "  0\nLINE\n 10\n0\n 20\n50\n 11\n400\n 21\n50\n  0\nEOF\n");
        w().resize(900, 700);
        w().show();
        w().set_button_value(15, 1);
        w().Toolbar1_ButtonClick(15); // the real-world view, drawn once
    }
    // The dialog's OK or Cancel, after showing the map file in row 1.
    void answer(const char* button) {
        // The handler stays installed after its first use. It keeps the button name as a pointer,
        // which suits the string literals passed in.
        set_modal_handler([this, button](QDialog& d) {
            shown.push_back(d.objectName().toStdString());
            d.findChild<QLineEdit*>("Dxf_Files_0")->setText(QString::fromStdString(dxf));
            d.findChild<QCheckBox*>("DXF_check_0")->setChecked(true);
            d.findChild<QPushButton*>(button)->click();
            return d.result();
        });
    }
    int green_pixels() {
        const QImage& img = w().model_worksheet()->persistent_image();
        int n = 0;
        // Only exact green counts; a pixel blended with the background at the edge of a line does
        // not.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(0, 255, 0)) ++n;
        return n;
    }
};

TEST_F(MapsCommand, OkRedrawsTheWorksheetWithTheNewMap) {
    EXPECT_EQ(green_pixels(), 0);
    answer("cmdOK");
    w().click("options_maps");
    EXPECT_EQ(shown, std::vector<std::string>{"maps"});
    EXPECT_EQ(state().Maps_Dialog_Cancelled, 0);
    // A lower bound, because the exact number of pixels depends on the scale and the line's
    // thickness.
    EXPECT_GT(green_pixels(), 100);
    EXPECT_NE(test::read_bytes(state().Model_File).find("FILE#1=" + dxf + "\r\n"), std::string::npos);
}

TEST_F(MapsCommand, CancelAndATypedLayerLeaveTheMapsAlone) {
    answer("cmdCancel");
    w().click("options_maps");
    EXPECT_EQ(state().Maps_Dialog_Cancelled, -1);
    // The file name was typed and its box ticked before Cancel, so an empty entry shows that the
    // input was dropped.
    EXPECT_EQ(state().DXF_Map_List(1).File, "");
    EXPECT_EQ(green_pixels(), 0);
    state().Layer_Text_Changed = -1;
    w().click("options_maps");
    // The handler would have added a second name had the dialog opened again; with a typed layer
    // pending there is a beep instead.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(ui_.beeps(), 1);
}

} // namespace
