// The main window's worksheet and status line as the worksheet display drives them.

#include "main_window_fixture.h"

#include "core/display/grid_coordinates.h"
#include "display/worksheet/redraw.h"
#include "display/worksheet/status_bar.h"
#include "mainwin/worksheet.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolBar>

namespace {

using qx::test::MainWindowTest;
using WorksheetDisplay = MainWindowTest;
using qx::core::state;

void small_model() {
    auto& s = state();
    s.Model_Path_Name = "/m/demo.qx1";
    qx::test::four_by_two_grid();
    s.Model_Header.Sheet_X2 = 400;
    s.Model_Header.Sheet_Y2 = 100;
    s.Show_Mesh = -1;
    s.Color_Mesh = 0x0000FF;
    s.Editor_State = 1;
    s.Current_Layer = 1;
}

TEST_F(WorksheetDisplay, TheWorksheetTakesTheViewsShapeAndTheFieldsTheirSamples) {
    w().resize(900, 700);
    w().show();
    small_model();
    auto& s = state();
    s.View_X1 = s.View_Y1 = 0;
    s.View_X2 = s.View_Width = 100;
    s.View_Y2 = s.View_Height = 20;
    qx::display::Update_Status_Bar();
    const auto* ws = w().model_worksheet();
    // Hidden since the window loaded without a model, shown by the grid drawing.
    EXPECT_FALSE(ws->isVisibleTo(&w()));
    qx::display::Draw_Model_Grid(1, -1, -1);
    EXPECT_TRUE(ws->isVisibleTo(&w()));
    // Five times as wide as high, not stretched to the area below the toolbar.
    EXPECT_NEAR(double(ws->width()) / ws->height(), 5.0, 0.05);
    EXPECT_EQ(ws->x(), 0);
    EXPECT_NEAR(s.View_Scale, 100.0 / ws->width(), 0.002);

    QLabel* f0 = w().StatusBar_Edit(0);
    QLabel* f1 = w().StatusBar_Edit(1);
    QLabel* f3 = w().StatusBar_Edit(3);
    EXPECT_EQ(f0->x(), 6);
    EXPECT_EQ(f1->x(), f0->x() + f0->width() + 3);
    EXPECT_EQ(f3->x() + f3->width(), w().StatusBar()->width() - 10);
    EXPECT_GE(f0->width(), f0->fontMetrics().horizontalAdvance("+0.000E+00, +0.000E+00"));
    EXPECT_EQ(w().StatusBar_Edit(2)->text(), "Time independent");
    EXPECT_TRUE(w().Meter()->isHidden());

    // Without a model the worksheet is hidden.
    s.Model_Path_Name.clear();
    qx::display::Update_Status_Bar();
    EXPECT_TRUE(ws->isHidden());
}

TEST_F(WorksheetDisplay, TheViewButtonsRedrawTheGridInTheirView) {
    w().resize(900, 700);
    w().show();
    small_model();
    w().set_button_value(15, 1);
    w().Toolbar1_ButtonClick(15);
    auto& s = state();
    EXPECT_EQ(s.View_X2, 400);
    EXPECT_EQ(s.View_Y1, 100);
    EXPECT_TRUE(w().ticked("options_display_mode_global"));
    qx::mainwin::Worksheet* ws = w().model_worksheet();
    // The grid (100 x 20 at the sheet's upper-left corner) is drawn in red into the picture.
    const QImage& img = ws->persistent_image();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(255, 0, 0)) ++red;
    EXPECT_GT(red, 0);

    w().set_button_value(14, 1);
    w().Toolbar1_ButtonClick(14);
    EXPECT_EQ(s.View_X2, 100);
    EXPECT_EQ(s.View_Y2, 20);
    // The progress display ended: the status fields are back, field 4 hidden.
    EXPECT_TRUE(w().StatusBar_Edit(4)->isHidden());
    EXPECT_FALSE(w().StatusBar_Edit(0)->isHidden());
}

} // namespace
