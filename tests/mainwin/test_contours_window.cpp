// Contours on the demo model's initial hydraulic heads in the main window: filled bands and
// labelled lines with the default levels, and Escape stopping the lines. Until the cell editor
// and the options dialog land, the test sets the state they set.

#include "main_window_fixture.h"

#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/startup/open_model.h"
#include "display/contours/contour_engine.h"
#include "display/contours/contour_levels.h"
#include "display/device/stroke_font.h"
#include "mainwin/main_window_hooks.h"
#include "mainwin/worksheet.h"
#include "platform/process.h"

#include <QApplication>
#include <QKeyEvent>

#include <filesystem>
#include <map>

#ifndef QX_PLOT_SAMPLES
#define QX_PLOT_SAMPLES ""
#endif

namespace {

using namespace qx;
using core::state;

struct ContoursWindow : test::MainWindowTest {
    test::TempDir model, program;
    void SetUp() override {
        MainWindowTest::SetUp();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        const std::filesystem::path root = std::filesystem::path(QX_TEST_DATA) / ".." / "..";
        for (const auto& e : std::filesystem::directory_iterator(root / "examples"))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), model / e.path().filename());
        std::filesystem::copy_file(root / "data" / "SCREEN.FON", program / "SCREEN.FON");
        set_program_folder(program.path());
        display::Load_Vector_Font();
        display::reset_contours();
    }
    void TearDown() override {
        display::reset_contours();
        display::reset_stroke_font();
        set_program_folder({});
        MainWindowTest::TearDown();
    }
    // Counts of the worksheet's pixels by colour (red + 256 green + 65536 blue).
    std::map<std::int32_t, int> colours() {
        const QImage img = w().model_worksheet()->persistent_image().convertToFormat(QImage::Format_RGB32);
        std::map<std::int32_t, int> out;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                ++out[qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p)];
            }
        return out;
    }
    // Pixels in the line colours (blue 0 to 10, nothing else); the black barrier stays the same.
    static int dark(const std::map<std::int32_t, int>& c) {
        int n = 0;
        for (const auto& [colour, count] : c)
            if (colour >= 0 && colour <= 0x0A0000 && (colour & 0xFFFF) == 0) n += count;
        return n;
    }
};

TEST_F(ContoursWindow, TheDemoHeadsShowFilledBandsAndLabelledLinesAndEscapeStopsThem) {
    std::int16_t ok = 0;
    core::Open_Model((model / "demo.qx1").string(), "demo.qx1", ok);
    ASSERT_TRUE(ok);
    mainwin::Connect_Core_Window_Hooks(&w());
    w().resize(1000, 800);
    w().show();
    auto& s = state();
    // What the cell editor sets for Initial Hydraulic Heads (dataset 10), layer 1.
    s.Edit_Dataset = 10;
    s.Data_Layer_Count = 1;
    s.Current_Layer = 1;
    s.Current_Period = 1;
    w().Set_Main_Mode(3);
    std::int16_t read = 0;
    core::read_array(10, 1, 1, 1, s.Layer_Data, 0, read);
    core::Load_Display_Arrays();
    // What the options dialog sets when contours are turned on with the default levels.
    s.Contour_Parameter = 1;
    s.Contour_Range_Mode = 0;
    display::LoadContourData();
    s.Spectrum_Value_1 = 0;
    s.Spectrum_Value_2 = 0x0A0000; // dark blues, one per level
    s.Spectrum_Value_3 = 0x80FF80;
    s.Spectrum_Value_4 = 0x8080FF;
    for (std::int16_t which : {0, 1})
        display::AssignColor(which);
    ASSERT_GT(s.Contour_Table(10).Level, s.Contour_Table(0).Level); // the heads vary
    s.Contour_Display = -1;
    s.Show_Contours = -1;
    s.Show_Fill_Contours = 1;
    s.Show_Contour_Lines = 1;

    w().set_button_value(14, 1);
    w().Toolbar1_ButtonClick(14);
    const auto full = colours();
    int filled = 0;
    for (const auto& [colour, count] : full)
        if (((colour >> 8) & 255) >= 0x80 && (colour & 255) == 0x80) filled += count;
    EXPECT_GT(filled, 10000);
    const int lines = dark(full);
    EXPECT_GT(lines, 500);
    if (*QX_PLOT_SAMPLES) {
        std::filesystem::create_directories(QX_PLOT_SAMPLES);
        w().grab().save(QString::fromStdString(
            (std::filesystem::path(QX_PLOT_SAMPLES) / "contours_demo_heads.png").string()));
    }

    // Escape pressed while the lines are drawn: they stop after the first level.
    s.Show_Fill_Contours = 0;
    QApplication::postEvent(w().model_worksheet(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    w().Toolbar1_ButtonClick(14);
    const int stopped = dark(colours());
    EXPECT_LT(stopped, lines / 3);
    if (*QX_PLOT_SAMPLES)
        w().grab().save(QString::fromStdString(
            (std::filesystem::path(QX_PLOT_SAMPLES) / "contours_demo_heads_escape.png").string()));
}

} // namespace
