// The plot device layer: HPGL and DXF bytes, colour choice, rectangle clipping, file failures.

#include "display_fixture.h"

#include "platform/numbers.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

#ifndef QX_PLOT_SAMPLES
#define QX_PLOT_SAMPLES ""
#endif

struct PlotDevice : DisplayFixture {
    TempDir dir;

    void SetUp() override {
        DisplayFixture::SetUp();
        core::Init_Color_Palette();
    }

    // The same small drawing into a plot file of the format; returns the file's bytes.
    std::string plot(const char* format, const std::string& name) {
        auto& s = state();
        s.Plot_Format_Name = format;
        s.Plot_File_Name = (dir / name).string();
        s.Plot_Output_Type = -1;
        Open_Plot_File();
        const std::int16_t on = s.Plot_Output_Type;
        Plot_Line(0, 0, 20, 10, 0, on, -1); // before any colour
        Select_Plot_Color(255);             // red
        Plot_Line(10, 0, 10, 10, 255, on, -1);
        Plot_Circle(1, 10, 5, 2, on, 255);
        Select_Plot_Color(0xFF0000); // blue
        Plot_Solid(0, 0, 10, 5, 0xFF0000);
        Close_Plot_File();
        const std::string bytes = read_bytes(dir / name);
        // Samples for a check with outside readers.
        if (*QX_PLOT_SAMPLES) {
            std::filesystem::create_directories(QX_PLOT_SAMPLES);
            write_bytes(std::filesystem::path(QX_PLOT_SAMPLES) / name, bytes);
        }
        return bytes;
    }
};

TEST_F(PlotDevice, HpglFileOfASmallDrawing) {
    grid({10, 10}, {5, 5}, 1000, 2000, 30); // HPGL ignores the grid's place and angle
    local_view(20, 10);
    const std::string bytes = plot("HPGL", "small.pgl");
    EXPECT_EQ(bytes, "IN;VS10.0;SP1;\r\n"
                     "FT 1;IP 0,0, 10000, 5000;\r\n"
                     "PU0,5000;PD10000,0;"
                     "SP5;"
                     "PU5000,5000;PD5000,0;"
                     "PU5000,2500;CI999.9999, 15;" // 2 / 0.002 in single precision
                     "SP2;"
                     "PU0,5000;RA5000,2500;"
                     "PU;SP0;");
    EXPECT_EQ(state().Plot_Output_Type, 0);
    EXPECT_FLOAT_EQ(state().Plot_Scale, 0.002f);
}

TEST_F(PlotDevice, HpglScaleOfAnEmptyViewIsOne) {
    grid({10}, {10});
    local_view(0, 0);
    state().Plot_Format_Name = "HPGL";
    state().Plot_File_Name = (dir / "empty.pgl").string();
    state().Plot_Output_Type = -1;
    Open_Plot_File();
    Close_Plot_File();
    EXPECT_EQ(read_bytes(dir / "empty.pgl"), "IN;VS10.0;SP1;\r\nFT 1;IP 0,0, 0, 0;\r\nPU;SP0;");
    EXPECT_EQ(state().Plot_Scale, 1.0f);
}

TEST_F(PlotDevice, DxfFileOfASmallDrawingAtAnOffset) {
    grid({10, 10}, {5, 5}, 100, 200, 0);
    local_view(20, 10);
    // Red and blue are also entries 10 and 170 of the table, which win over 1 and 5.
    const std::string bytes = plot("DXF", "small.dxf");
    EXPECT_EQ(bytes,
              "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
              "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n 100\r\n 20\r\n 200\r\n 11\r\n 120\r\n 21\r\n 190\r\n"
              "  0\r\nLINE\r\n  8\r\n0\r\n 62\r\n 10 \r\n 10\r\n 110\r\n 20\r\n 200\r\n 11\r\n 110\r\n 21\r\n"
              " 190\r\n"
              "  0\r\nCIRCLE\r\n  8\r\n0\r\n 62\r\n 10 \r\n 10\r\n 110\r\n 20\r\n 195\r\n 40\r\n 2\r\n"
              "  0\r\nSOLID\r\n  8\r\n0\r\n 62\r\n 170 \r\n"
              " 10\r\n 100\r\n 20\r\n 200\r\n 30\r\n0\r\n"
              " 11\r\n 110\r\n 21\r\n 200\r\n 31\r\n0\r\n"
              " 12\r\n 100\r\n 22\r\n 195\r\n 32\r\n0\r\n"
              " 13\r\n 110\r\n 23\r\n 195\r\n 33\r\n0\r\n"
              "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST_F(PlotDevice, DxfPointsTurnWithTheGrid) {
    grid({10, 10}, {5, 5}, 100, 200, 90);
    local_view(20, 10);
    const std::string bytes = plot("DXF", "turned.dxf");
    // Local (20, 10) lies at (100 + 10, 200 + 20) once turned by 90 degrees.
    EXPECT_NE(bytes.find("LINE\r\n  8\r\n0\r\n 10\r\n 100\r\n 20\r\n 200\r\n 11\r\n 110\r\n 21\r\n 220\r\n"),
              std::string::npos)
        << bytes;
    // The circle's centre (10, 5) at (105, 210), radius unscaled.
    EXPECT_NE(bytes.find("CIRCLE\r\n  8\r\n0\r\n 62\r\n 10 \r\n 10\r\n 105\r\n 20\r\n 210\r\n 40\r\n 2\r\n"),
              std::string::npos);
}

TEST_F(PlotDevice, HpglPenFromTheColourComponents) {
    grid({10}, {10});
    local_view(10, 10);
    auto& s = state();
    s.Plot_Format_Name = "HPGL";
    s.Plot_File_Name = (dir / "pens.pgl").string();
    s.Plot_Output_Type = -1;
    Open_Plot_File();
    struct Case {
        int r, g, b;
    };
    const Case cases[] = {{0, 0, 0},     {126, 126, 126}, {127, 127, 127}, {0, 0, 127},  {0, 127, 0},
                          {0, 127, 127}, {127, 0, 0},     {127, 0, 127},   {127, 127, 0}};
    for (const Case& c : cases)
        Select_Plot_Color(c.r + 256 * c.g + 65536 * c.b);
    Close_Plot_File();
    const std::string bytes = read_bytes(dir / "pens.pgl");
    EXPECT_NE(bytes.find("\r\nSP1;SP1;SP8;SP2;SP3;SP4;SP5;SP6;SP7;PU;SP0;"), std::string::npos) << bytes;
}

TEST_F(PlotDevice, DxfColourIsTheNearestTableEntryTheHighestOnATie) {
    auto& s = state();
    s.Plot_Format_Name = "DXF";
    s.Plot_Output_Type = -1;
    // An exact table colour: the highest entry of that colour wins.
    for (int n : {1, 5, 7, 30, 250, 255}) {
        const std::int32_t c = core::Palette_Packed_Color(n);
        Select_Plot_Color(c);
        int highest = 0;
        for (int i = 1; i <= 255; ++i)
            if (core::Palette_Packed_Color(i) == c) highest = i;
        EXPECT_EQ(plot_device().DXF_Color_Index, highest) << n;
    }
    // Entry 0 is never chosen, even for its own colour.
    Select_Plot_Color(0);
    EXPECT_NE(plot_device().DXF_Color_Index, 0);
    // Nothing is chosen while no plot file is written.
    s.Plot_Output_Type = 0;
    Select_Plot_Color(core::Palette_Packed_Color(5));
    EXPECT_NE(plot_device().DXF_Color_Index, 5);
}

TEST_F(PlotDevice, ClipRectangleGivesTheIntersection) {
    struct Case {
        float x1, y1, x2, y2;
        bool visible;
        float rx1, ry1, rx2, ry2;
    };
    // Window 0..10 x 0..10.
    const Case cases[] = {
        {2, 2, 8, 8, true, 2, 2, 8, 8},          // inside
        {-5, -5, -1, -1, false, -5, -5, -1, -1}, // outside
        {-5, -5, 5, 5, true, 0, 0, 5, 5},        // upper-left corner inside
        {-5, 2, 5, 8, true, 0, 2, 5, 8},         // left side cut
        {5, 5, 15, 15, true, 5, 5, 10, 10},      // lower-right cut
        {2, -5, 8, 5, true, 2, 0, 8, 5},         // top cut
        {-5, -5, 15, 15, true, 0, 0, 10, 10},    // covers the whole window
        {-5, 3, 15, 4, true, 0, 3, 10, 4},       // a band across
        {10, 2, 12, 3, true, 10, 2, 10, 3},      // touches the right edge: bounds count
        {10.5f, 2, 12, 3, false, 10.5f, 2, 12, 3},
    };
    for (const Case& c : cases) {
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        std::int16_t visible = 7;
        Clip_Rectangle(visible, x1, y1, x2, y2, 0, 0, 10, 10);
        EXPECT_EQ(visible, c.visible ? -1 : 0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(x1, c.rx1);
        EXPECT_EQ(y1, c.ry1);
        EXPECT_EQ(x2, c.rx2);
        EXPECT_EQ(y2, c.ry2);
    }
}

TEST_F(PlotDevice, AFilledCellIsClippedInTheLocalViewAndTurnedInTheWorldView) {
    grid({10, 10}, {5, 5}, 100, 200, 90);
    local_view(20, 10);
    auto& s = state();
    // Deep zoom: the view lies within cell (1, 1); the cell is still shaded, cut to the view.
    s.Clip_X1 = 2;
    s.Clip_Y1 = 1;
    s.Clip_X2 = 4;
    s.Clip_Y2 = 3;
    Plot_Filled_Cell(1, 1, 255);
    EXPECT_EQ(canvas.only("fill"), std::vector<std::string>{"fill 2 1 4 3 c=255 m=13 p=1"});

    view_button = 15;
    s.View_X1 = 90;
    s.View_Y1 = 230;
    s.View_Scale = 0.5f;
    canvas.calls.clear();
    Plot_Filled_Cell(2, 1, 255);
    // Local corners (10,0) (20,0) (20,5) (10,5) lie at (100,210) (100,220) (105,220) (105,210).
    EXPECT_EQ(canvas.calls, std::vector<std::string>{"polygon 20,40 20,20 30,20 30,40 c=255 m=13 p=1"});
}

TEST_F(PlotDevice, RotatePointTurnsAboutTheCentre) {
    float x = 0, y = 0;
    Rotate_Point(0, 1, 10, 20, 13, 20, x, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 23);
}

TEST_F(PlotDevice, AFileThatCannotBeCreatedRaisesItsError) {
    auto& s = state();
    s.Plot_Format_Name = "DXF";
    s.Plot_File_Name = (dir / "no" / "such" / "a.dxf").string();
    s.Plot_Output_Type = -1;
    EXPECT_EQ(error_of([] { Open_Plot_File(); }), 76);
    // Nothing is open, so drawing writes nothing and does not fail.
    Plot_Line(0, 0, 1, 1, 0, -1, 0);
}

TEST_F(PlotDevice, AFailedWriteIsRaisedWhenTheFileIsClosedAndTheOldFileStays) {
    grid({10}, {10});
    local_view(10, 10);
    auto& s = state();
    s.Plot_Format_Name = "DXF";
    s.Plot_File_Name = (dir / "old.dxf").string();
    write_bytes(dir / "old.dxf", "old plot");
    s.Plot_Output_Type = -1;
    Open_Plot_File();
    EXPECT_EQ(read_bytes(dir / "old.dxf"), "old plot"); // not emptied by the opening
    {
        FileSizeLimit limit(4096); // writes beyond 4 KiB fail as on a full device
        for (int i = 0; i < 2000; ++i)
            Plot_Line(0, 0, 10, 10, 0, -1, 0); // skipped without a message
        EXPECT_EQ(error_of([] { Close_Plot_File(); }), 57);
    }
    EXPECT_EQ(s.Plot_Output_Type, 0);
    EXPECT_EQ(plot_device().Plot_File_Number, 0);
    EXPECT_EQ(read_bytes(dir / "old.dxf"), "old plot");
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
        1); // no temporary file is left
    // The failure is reported once; closing again raises nothing.
    EXPECT_EQ(error_of([] { Close_Plot_File(); }), 0);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(PlotDevice, ANameThatIsNoRegularFileIsRefused) {
    auto& s = state();
    s.Plot_Format_Name = "HPGL";
    s.Plot_File_Name = dir.path().string();
    s.Plot_Output_Type = -1;
    EXPECT_EQ(error_of([] { Open_Plot_File(); }), 75);
}

} // namespace
} // namespace qx::test
