// The dataset painters, the cell cursor and the cell copy.

#include "display_fixture.h"

#include "common/boundary_summary.h"
#include "display/worksheet/cell_fill.h"
#include "display/worksheet/layers.h"
#include "display/worksheet/mesh_lines.h"
#include "platform/qt/canvas_widget.h"

#include <algorithm>
#include <sstream>

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Checks what the dataset painters, cell cursor and cell copy put on screen. The base scene is one
// row of three cells, each 10 wide, with flow codes -1, 0 and 1, and each colour setting is a
// small distinct number. Most tests read the text log of the recording canvas; the pixel tests
// point surface at a real CanvasWidget and compare images. Painters read the codes, switches, clip
// rectangle and view from state(), so a test sets these before it paints.
struct DatasetLayers : DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        grid({10, 10, 10}, {5});
        local_view(30, 5);
        auto& s = state();
        // No model exists at this path, so the values that get painted come from the arrays filled
        // in memory.
        s.Model_Path_Name = "/nonexistent/m.qx1";
        s.Editor_State = 1;
        s.Current_Layer = s.Current_Period = 1;
        // The bounds leave an extra index on either side of the 3 by 1 cells, which are themselves
        // counted from 1.
        s.Display_Array_2.redim({0, 4}, {0, 2});
        s.Display_Array_3.redim({0, 4}, {0, 2});
        const float flow[3] = {-1, 0, 1};
        for (int c = 1; c <= 3; ++c)
            s.Display_Array_1(c, 1) = flow[c - 1];
        s.Color_Inactive_Cell = 1;
        s.Color_FixedHead_Cell = 2;
        s.Color_River = 3;
        s.Color_FixedConc_Cell = 4;
        s.Color_Recharge_Well = 5;
        s.Color_Discharge_Well = 6;
        s.Color_Background = 0xFFFFFF;
    }
    // The filled cells as "x1-x2 colour".
    std::vector<std::string> fills() const {
        std::vector<std::string> out;
        // An entry reads "fill x1 y1 x2 y2 c=colour ...", so words 1, 3 and 5 are kept. The y
        // values are dropped because there is one row.
        for (const auto& f : canvas.only("fill")) {
            std::istringstream in(f);
            std::string t[6];
            for (auto& x : t)
                in >> x;
            out.push_back(t[1] + "-" + t[3] + " " + t[5]);
        }
        return out;
    }
    // Cells being edited: dataset `d` with values per column.
    void edited(std::int16_t d, std::vector<float> v1, std::vector<float> v2 = {}) {
        auto& s = state();
        // Entering the number here makes `d` the dataset being edited, and the painters then take
        // its values from Layer_Data.
        s.Parameter_Array_No(1) = d;
        s.Data_Layer_Count = 3;
        // The third index runs from 1 to 3 and selects a cell's first, second or third value.
        s.Layer_Data.redim({0, 3}, {0, 1}, {1, 3});
        for (std::size_t c = 0; c < v1.size(); ++c)
            s.Layer_Data(int(c) + 1, 1, 1) = v1[c];
        for (std::size_t c = 0; c < v2.size(); ++c)
            s.Layer_Data(int(c) + 1, 1, 2) = v2[c];
    }
};

TEST_F(DatasetLayers, BoundaryClassesByCodeAndSwitch) {
    auto& s = state();
    struct Case {
        void (*painter)(std::int32_t);
        std::int16_t* sw;
        std::vector<std::string> cells;
    };
    // A code of -2 must count just like -1: the test is for below zero, not for one particular
    // code.
    s.Display_Array_2(3, 1) = -2;
    s.Display_Array_3(2, 1) = -1;
    const Case cases[] = {
        {Draw_Inactive_Cells, &s.Show_Inactive_Cell, {"10-20 c=9"}},
        {Draw_Fixed_Head_Cells, &s.Show_Fixedhead_Cell, {"0-10 c=9"}},
        {Draw_Fixed_Temperature_Cells, &s.Show_River, {"20-30 c=9"}},
        {Draw_Fixed_Concentration_Cells, &s.Show_Fixedconc_Cell, {"10-20 c=9"}},
    };
    for (const Case& c : cases) {
        // Switches follow the convention that true is -1; a value of 1 leaves the layer off just
        // as 0 does.
        for (std::int16_t sw : {0, 1, -1}) {
            canvas.calls.clear();
            *c.sw = sw;
            c.painter(9);
            EXPECT_EQ(fills(), sw == -1 ? c.cells : std::vector<std::string>{}) << canvas.calls.front();
        }
    }
    // With neither view button down nothing is drawn.
    view_button = 0;
    canvas.calls.clear();
    Draw_Inactive_Cells(9);
    EXPECT_TRUE(fills().empty());
}

TEST_F(DatasetLayers, OnlyCellsMeetingTheClipRectangleAreFilledInTheLocalView) {
    auto& s = state();
    s.Show_Inactive_Cell = -1;
    for (int c = 1; c <= 3; ++c)
        s.Display_Array_1(c, 1) = 0;
    struct Case {
        float x1, x2;
        std::vector<std::string> cells;
    };
    // Fills are cut to the clip rectangle: with 10.5 to 19.5 the middle cell loses half a unit at
    // each side. With 10 to 20 the outer cells merely touch it, yet still give fills of zero
    // width.
    const Case cases[] = {
        {10.5f, 19.5f, {"10.5-19.5 c=9"}},
        {10, 20, {"10-10 c=9", "10-20 c=9", "20-20 c=9"}}, // edges touching count
        {-5, 40, {"0-10 c=9", "10-20 c=9", "20-30 c=9"}},
        {31, 40, {}},
    };
    for (const Case& c : cases) {
        canvas.calls.clear();
        s.Clip_X1 = c.x1;
        s.Clip_X2 = c.x2;
        Draw_Inactive_Cells(9);
        EXPECT_EQ(fills(), c.cells) << c.x1 << ".." << c.x2;
    }
}

TEST_F(DatasetLayers, WellsBySignAndSwitchNeverOnInactiveCells) {
    auto& s = state();
    // Columns 1 and 2 are made active, as the fixture gives them the codes -1 and 0, and wells are
    // not drawn on inactive cells.
    state().Display_Array_1(1, 1) = 1;
    state().Display_Array_1(2, 1) = 1;
    edited(11, {5, -3, 0});
    s.Show_Recharge_Well = s.Show_Discharge_Well = -1;
    Draw_Package_Layer(11);
    // The rate 5 is recharge, colour 5; -3 is discharge, colour 6; a rate of 0 gets no mark.
    EXPECT_EQ(fills(), (std::vector<std::string>{"0-10 c=5", "10-20 c=6"}));

    canvas.calls.clear();
    s.Show_Recharge_Well = 0;
    Draw_Package_Layer(11);
    EXPECT_EQ(fills(), std::vector<std::string>{"10-20 c=6"});

    canvas.calls.clear();
    s.Display_Array_1(2, 1) = 0; // inactive: no mark
    Draw_Package_Layer(11);
    EXPECT_TRUE(fills().empty());

    // Wells not edited and not ticked in the menu: nothing, even with values on file.
    canvas.calls.clear();
    // The rates are still in Layer_Data, but they now belong to dataset 12, so dataset 11 finds
    // none to draw.
    s.Parameter_Array_No(1) = 12;
    Draw_Package_Layer(11);
    EXPECT_EQ(canvas.calls, std::vector<std::string>{"mark Draw_Package_Layer 11"});
}

TEST_F(DatasetLayers, PackageColoursAndBlackForDataset54) {
    auto& s = state();
    s.Color_Drain = 0x00FFFF;
    s.Color_Reservoir = 0x123456;
    // The log prints colours in decimal: 0x00FFFF is 65535 and 0x123456 is 1193046. Dataset 14
    // takes the river colour 3, and 54 is black without any setting.
    for (const auto& [d, colour] : std::vector<std::pair<std::int16_t, std::string>>{
             {12, "65535"}, {85, "1193046"}, {54, "0"}, {14, "3"}}) {
        canvas.calls.clear();
        edited(d, {2, 0, 7}); // cell 2 is inactive
        Draw_Package_Layer(d);
        EXPECT_EQ(fills(), (std::vector<std::string>{"0-10 c=" + colour, "20-30 c=" + colour})) << d;
    }
    // A dataset without a file marks nothing.
    canvas.calls.clear();
    s.Parameter_Array_No(1) = 5;
    Draw_Package_Layer(21);
    EXPECT_TRUE(fills().empty());
}

TEST_F(DatasetLayers, BarrierStripsOnTheirSide) {
    auto& s = state();
    s.Show_Horizontal_Flow_Barriers = -1;
    for (int c = 1; c <= 3; ++c)
        s.Display_Array_1(c, 1) = 1;
    s.View_Scale = 0.5f; // strips one unit wide
    // The value names the side of the cell: 1 is the strip at its low x edge, 3 the one at its low
    // y edge. A value of 5 names no side and draws nothing.
    edited(70, {1, 3, 5});
    Draw_Barrier_Layer(8);
    EXPECT_EQ(canvas.only("fill"),
              (std::vector<std::string>{"fill 0 0 1 5 c=8 m=13 p=1", "fill 10 0 20 1 c=8 m=13 p=1"}));
    EXPECT_EQ(canvas.calls.back(), "refresh");
    canvas.calls.clear();
    // Sides 2 and 4 are the opposite edges: x from 9 to 10 in cell 1, y from 4 to 5 in cell 2. The
    // fraction 0.5 matches no side.
    edited(70, {2, 4, 0.5f});
    Draw_Barrier_Layer(8);
    EXPECT_EQ(canvas.only("fill"),
              (std::vector<std::string>{"fill 9 0 10 5 c=8 m=13 p=1", "fill 10 4 20 5 c=8 m=13 p=1"}));
}

TEST_F(DatasetLayers, CellCopyByLayoutCode) {
    auto& s = state();
    set_value_button = 1;
    // Reports buttons 4, 14 and 17 as pressed. Button 17 is the one that turns on copying, as the
    // second hook below leaves it up and the values then stay.
    hooks().toolbar_button_value = [this](int i) {
        if (i == 14) return 1;
        return i == 4 || i == 17 ? 1 : 0;
    };
    s.Show_Fixedhead_Cell = s.Show_River = s.Show_Fixedconc_Cell = -1;
    s.Show_Mesh = -1;
    s.Copied_Cell_Values(1) = -1;
    s.Copied_Cell_Values(2) = 7;
    s.Copied_Cell_Values(3) = 9;
    struct Case {
        std::int16_t layout, dataset;
        std::vector<float> values; // values 1 to 3 of cell (2, 1) afterwards
        std::string fill;
    };
    // Layout 1 copies the first value alone, 16 the first two and 17 all three. The copied values
    // are -1, 7 and 9, so the sign of -1 decides between the fixed and discharge colours.
    const Case cases[] = {
        {1, 5, {-1, 0, 0}, "10-20 c=2"},      // flow code: fixed head by the copied value's sign
        {1, 1405, {-1, 0, 0}, "10-20 c=3"},   // heat code: fixed temperature
        {1, 40, {-1, 0, 0}, "10-20 c=4"},     // transport code: fixed concentration
        {1, 11, {-1, 0, 0}, "10-20 c=6"},     // well rate: discharge
        {1, 30, {-1, 0, 0}, "10-20 c=65280"}, // any other dataset: green
        {16, 11, {-1, 7, 0}, "10-20 c=6"},     {16, 30, {-1, 7, 0}, "10-20 c=65280"},
        {17, 30, {-1, 7, 9}, "10-20 c=65280"},
    };
    for (const Case& c : cases) {
        // Puts the cell back to zero for each case, so a value left over from the previous layout
        // cannot pass for a copied one.
        edited(c.dataset, {0, 0, 0});
        s.Edit_Values_Per_Cell = c.layout;
        s.Cell_Cursor_Shown = 0;
        canvas.calls.clear();
        Move_Cell_Cursor(2, 1);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(s.Layer_Data(2, 1, k), c.values[k - 1]) << c.layout << "/" << c.dataset << " " << k;
        EXPECT_EQ(fills(), std::vector<std::string>{c.fill}) << c.layout << "/" << c.dataset;
        EXPECT_EQ(s.Cell_Cursor_Shown, -1);
        EXPECT_EQ(s.Current_Column, 2);
    }
    // The copy for dataset 5 also changed the flow code, which was 0, so the painters see the new
    // boundary.
    EXPECT_EQ(s.Display_Array_1(2, 1), -1);
    for (const auto* codes : {&s.Display_Array_1, &s.Display_Array_2, &s.Display_Array_3})
        EXPECT_TRUE(summary_right(*codes));
    // Cell copy up: only the cursor moves.
    hooks().toolbar_button_value = [](int i) { return i == 14 || i == 4 ? 1 : 0; };
    canvas.calls.clear();
    s.Layer_Data(3, 1, 1) = 4;
    Move_Cell_Cursor(3, 1);
    EXPECT_EQ(s.Layer_Data(3, 1, 1), 4);
    EXPECT_TRUE(fills().empty());
    // Zone editing: nothing moves.
    s.Editor_State = 2;
    Move_Cell_Cursor(1, 1);
    // Column 3 is where the previous move left the cursor.
    EXPECT_EQ(s.Current_Column, 3);
}

TEST_F(DatasetLayers, MeshCellCopyRedrawsOnlyForADifferentSize) {
    auto& s = state();
    s.Editor_State = 0;
    s.Show_Mesh = -1;
    hooks().toolbar_button_value = [](int i) { return i == 14 || i == 4 || i == 17 ? 1 : 0; };
    // The copied size equals that of the cell, so this move has nothing to change and must not
    // redraw the mesh.
    s.Copied_Column_Width = 10;
    s.Copied_Row_Height = 5;
    Move_Cell_Cursor(2, 1); // already 10 x 5
    EXPECT_TRUE(canvas.only("mark Draw_Mesh_Lines").empty());
    s.Copied_Column_Width = 4;
    Move_Cell_Cursor(3, 1);
    EXPECT_EQ(s.DELR(3), 4);
    // Columns 1 and 2 end at 20, and the new width of 4 moves the far edge from 30 to 24.
    EXPECT_EQ(s.Column_Edge_X(3), 24);
    EXPECT_EQ(canvas.only("mark Draw_Mesh_Lines").size(), 1u);
    EXPECT_EQ(s.Cell_Cursor_Shown, -1);
}

// The picture of the inactive cells (code 0, colour 0x0000FF) and fixed-temperature cells (code
// below 0, colour 0x00FF00) of a grid drawn whole on a widget of w x h pixels.
struct CellPicture {
    std::vector<float> widths, heights;
    int w, h;
    float clip_x2 = -1; // the clip rectangle's right edge (-1: the grid's)
};

// Colours hold red in the low byte and blue in the third, while qRgb takes red, green, blue:
// 0x0000FF is red and 0x00FF00 green.
QRgb rgb(std::int32_t c) {
    return qRgb(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

TEST_F(DatasetLayers, CellsSmallerThanAPixelGiveEachPixelTheCellUnderItsCentre) {
    // In the first case a pixel spans 0.5 units. The 0.1 wide column 8 lies from 5.5 to 5.6,
    // between the pixel centres 5.25 and 5.75, so it colours no pixel at all.
    const CellPicture cases[] = {
        // Columns and rows of mixed widths, many below a pixel.
        {{0.3f, 0.7f, 1.3f, 0.25f, 0.25f, 0.2f, 2.5f, 0.1f, 0.9f, 3.5f}, {0.4f, 1.6f, 0.3f, 0.3f, 0.9f, 2.5f}, 20, 12},
        // Columns a pixel wide, rows 0.8 of a pixel (the benchmark's view).
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, 8},
        // Only part of the grid in the clip rectangle.
        {{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, 6, 3, 2.6f},
    };
    for (const CellPicture& c : cases) {
        grid(c.widths, c.heights);
        auto& s = state();
        const int ncol = int(c.widths.size()), nrow = int(c.heights.size());
        const float width = s.Column_Edge_X(ncol), height = s.Row_Edge_Y(nrow);
        local_view(width, height);
        // Comes after local_view, which would otherwise put the clip edge back to that of the
        // grid.
        if (c.clip_x2 >= 0) s.Clip_X2 = c.clip_x2;
        s.Display_Array_2.redim({0, ncol + 1}, {0, nrow + 1});
        for (int row = 1; row <= nrow; ++row)
            for (int col = 1; col <= ncol; ++col) {
                s.Display_Array_1(col, row) = (col * 7 + row * 3) % 4 == 0 ? 0 : 1;
                s.Display_Array_2(col, row) = (col + row) % 5 == 0 ? -1 : 0;
            }
        s.Show_Inactive_Cell = s.Show_River = -1;
        CanvasWidget widget;
        surface = &widget;
        widget.resize(c.w, c.h);
        widget.set_scale(0, 0, width, height);
        widget.clear();
        // The expected picture starts from the cleared widget, so pixels that no cell claims must
        // keep the background.
        QImage expected = widget.persistent_image().convertToFormat(QImage::Format_RGB32);
        // Each pixel centre in the clip rectangle takes the colour of the cell it lies in.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const double cx = (x + 0.5) * width / c.w, cy = (y + 0.5) * height / c.h;
                // In the third case a pixel spans 2/3 units: the fourth centre, 2.33, is inside
                // the limit of 2.6, while the fifth, 3.0, is not.
                if (cx > s.Clip_X2) continue;
                int col = 1, row = 1;
                // Moves on while the centre is at or past the cell's far edge, so a centre exactly
                // on a shared edge belongs to the next cell.
                while (col < ncol && cx >= s.Column_Edge_X(col))
                    ++col;
                while (row < nrow && cy >= s.Row_Edge_Y(row))
                    ++row;
                if (s.Display_Array_1(col, row) == 0) expected.setPixel(x, y, rgb(0x0000FF));
                // Comes second, as the painters below run in this order: where a cell has both
                // codes, the fixed-temperature colour wins.
                if (s.Display_Array_2(col, row) < 0) expected.setPixel(x, y, rgb(0x00FF00));
            }
        Draw_Inactive_Cells(0x0000FF);
        Draw_Fixed_Temperature_Cells(0x00FF00);
        EXPECT_EQ(widget.persistent_image().convertToFormat(QImage::Format_RGB32), expected) << c.w << "x" << c.h;
        // The widget dies at the end of this round, so surface must stop pointing at it first.
        surface = &canvas;
    }
}

TEST_F(DatasetLayers, CellsAtLeastAPixelWideArePaintedCellByCell) {
    grid({2, 3, 1, 4, 2}, {1, 2, 1.5f});
    auto& s = state();
    local_view(12, 4.5f);
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 5; ++col)
            s.Display_Array_1(col, row) = (col + row) % 2;
    s.Show_Inactive_Cell = -1;
    // The same scene is painted twice: on one widget by the layer painter, on the other by one box
    // per cell. At 2 pixels per unit even the narrowest column covers 2 pixels.
    CanvasWidget widget, cells;
    for (CanvasWidget* w : {&widget, &cells}) {
        w->resize(24, 9);
        w->set_scale(0, 0, 12, 4.5f);
        w->clear();
    }
    surface = &widget;
    Draw_Inactive_Cells(0x0000FF);
    for (int row = 1; row <= 3; ++row)
        for (int col = 1; col <= 5; ++col)
            if (s.Display_Array_1(col, row) == 0)
                cells.box(s.Column_Edge_X(col - 1), s.Row_Edge_Y(row - 1), s.Column_Edge_X(col), s.Row_Edge_Y(row),
                          0x0000FF, true);
    EXPECT_EQ(widget.persistent_image(), cells.persistent_image());
    surface = &canvas;
}

// A grid turned by 30 degrees shown whole in the real-world view of a widget of w x h pixels, with
// boundary codes in a pattern (inactive cells 0x0000FF, fixed-temperature cells 0x00FF00).
struct TurnedPicture {
    std::vector<float> widths, heights;
    int w, h;
};

// Turns the grid, frames it with a small margin, sets the codes and switches, and clears the
// widget to the same scale. It overwrites the view in state(), so a caller paints straight
// afterwards or sets up an identical view.
void turned_view(DisplayFixture& f, CanvasWidget& widget, const TurnedPicture& c) {
    f.grid(c.widths, c.heights, 5, 40, 30);
    auto& s = state();
    const int ncol = int(c.widths.size()), nrow = int(c.heights.size());
    const float width = s.Column_Edge_X(ncol), height = s.Row_Edge_Y(nrow);
    // A turned rectangle reaches furthest at its corners, so their smallest and largest world
    // coordinates frame the whole grid.
    float xs[4], ys[4];
    Local_To_World(0, 0, xs[0], ys[0]);
    Local_To_World(width, 0, xs[1], ys[1]);
    Local_To_World(0, height, xs[2], ys[2]);
    Local_To_World(width, height, xs[3], ys[3]);
    const float x1 = *std::min_element(xs, xs + 4) - 0.3f, x2 = *std::max_element(xs, xs + 4) + 0.2f;
    const float y1 = *std::min_element(ys, ys + 4) - 0.1f, y2 = *std::max_element(ys, ys + 4) + 0.4f;
    f.view_button = 15;
    s.View_X1 = s.Clip_X1 = x1;
    s.View_X2 = s.Clip_X2 = x2;
    // Y1 takes the larger value because world y grows upwards while pixel rows run down; set_scale
    // gets the same order.
    s.View_Y1 = s.Clip_Y1 = y2;
    s.View_Y2 = s.Clip_Y2 = y1;
    s.View_Width = x2 - x1;
    s.View_Height = y2 - y1;
    s.View_Scale = 1;
    s.Display_Array_2.redim({0, ncol + 1}, {0, nrow + 1});
    for (int row = 1; row <= nrow; ++row)
        for (int col = 1; col <= ncol; ++col) {
            // Every third row broken, the last two inactive, the others whole.
            s.Display_Array_1(col, row) = (row % 3 == 0 && (col * 7 + row * 3) % 4 == 0) || row > nrow - 2 ? 0 : 1;
            s.Display_Array_2(col, row) = (col + row) % 5 == 0 ? -1 : 0;
        }
    s.Show_Inactive_Cell = s.Show_River = s.Show_Mesh = -1;
    s.Color_Mesh = 0xFF0000;
    widget.resize(c.w, c.h);
    widget.set_scale(x1, y2, x2, y1);
    widget.clear();
}

// The cell (1 to count) whose edges hold v, 0 off the grid.
template <class Edge> int cell_at(float v, int count, Edge edge) {
    // Cells include their near edge and leave out the far one: a value on a shared edge goes to
    // the next cell, and one on the outermost edge counts as off the grid.
    for (int i = 1; i <= count; ++i)
        if (edge(i - 1) <= v && v < edge(i)) return i;
    return 0;
}

TEST_F(DatasetLayers, TurnedCellsSmallerThanAPixelArePaintedByThePixelRule) {
    // In the second case the turned grid needs a view about 38.5 units wide on 26 pixels, so a
    // pixel spans nearly 1.5 cells.
    const TurnedPicture cases[] = {
        // Columns and rows of mixed widths, many below a pixel.
        {{0.3f, 0.7f, 1.3f, 0.25f, 0.25f, 0.2f, 2.5f, 0.1f, 0.9f, 3.5f, 0.4f, 0.6f},
         {0.4f, 1.6f, 0.3f, 0.3f, 0.9f, 2.5f, 0.2f, 0.7f},
         24,
         20},
        // Cells of 1 x 1 on a view a little denser than the pixels.
        {std::vector<float>(30, 1.0f), std::vector<float>(24, 1.0f), 26, 22},
    };
    auto& s = state();
    auto col_edge = [](int i) { return state().Column_Edge_X(i); };
    auto row_edge = [](int i) { return state().Row_Edge_Y(i); };
    // Runs each picture with the inactive cells' mesh kept and with it left out, which
    // ibound_ticked selects.
    for (bool broken : {false, true})
        for (const TurnedPicture& c : cases) {
            CanvasWidget widget;
            surface = &widget;
            turned_view(*this, widget, c);
            ibound_ticked = broken;
            const int ncol = int(c.widths.size()), nrow = int(c.heights.size());
            QImage expected = widget.persistent_image().convertToFormat(QImage::Format_RGB32);
            // The cell under a point of the view, 0 off the grid.
            auto under = [&](float X, float Y) {
                float x = 0, y = 0;
                World_To_Local(X, Y, x, y);
                const int col = cell_at(x, ncol, col_edge), row = cell_at(y, nrow, row_edge);
                // Packs the row above the low 16 bits and the column into them: row 2, column 3 is
                // 131075. Rows and columns start at 1, so 0 is free to mean off the grid.
                return col && row ? row * 65536 + col : 0;
            };
            auto active = [&](int cell) {
                // With an unbroken mesh any cell on the grid carries lines; with a broken one
                // inactive cells do not, though a line still shows where they meet an active cell.
                return cell != 0 && (!broken || s.Display_Array_1(cell & 0xFFFF, cell >> 16) != 0);
            };
            const float left = widget.scale_left, top = widget.scale_top;
            const float sw = widget.scale_width, sh = widget.scale_height;
            // The mesh: a pixel whose corners lie in different cells, one of them active.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    int corners[4];
                    for (int k = 0; k < 4; ++k)
                        corners[k] = under(left + float(x + k % 2) * sw / c.w, top + float(y + k / 2) * sh / c.h);
                    // Off-grid corners count as a cell of their own, numbered 0, so the outline of
                    // the grid is drawn too.
                    const bool edge = !(corners[0] == corners[1] && corners[0] == corners[2] && corners[0] == corners[3]);
                    if (edge && (active(corners[0]) || active(corners[1]) || active(corners[2]) || active(corners[3])))
                        expected.setPixel(x, y, rgb(0xFF0000));
                }
            // The cells: each pixel takes the colour of the cell under its centre.
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    const int cell = under(left + (x + 0.5f) * sw / c.w, top + (y + 0.5f) * sh / c.h);
                    // The margin around the turned grid belongs to no cell and keeps the
                    // background or the mesh colour.
                    if (!cell) continue;
                    const int col = cell & 0xFFFF, row = cell >> 16;
                    if (s.Display_Array_1(col, row) == 0) expected.setPixel(x, y, rgb(0x0000FF));
                    if (s.Display_Array_2(col, row) < 0) expected.setPixel(x, y, rgb(0x00FF00));
                }
            // The order matters: cells are filled over the mesh, and fixed-temperature cells over
            // inactive ones, just as the expected pixels were set.
            Draw_Mesh_Lines();
            Draw_Inactive_Cells(0x0000FF);
            Draw_Fixed_Temperature_Cells(0x00FF00);
            EXPECT_EQ(widget.persistent_image().convertToFormat(QImage::Format_RGB32), expected)
                << c.w << "x" << c.h << (broken ? " broken" : " whole");
            surface = &canvas;
        }
}

TEST_F(DatasetLayers, TurnedCellsAtLeastAPixelWideArePaintedCellByCell) {
    CanvasWidget widget, cells;
    // A pixel spans about 0.55 units in this view, so even the 1.5 wide cells cover more than 2
    // pixels.
    const TurnedPicture c{{2, 3, 1.5f, 4, 2}, {1.5f, 2, 1.5f, 3}, 28, 24};
    // Both calls leave the same view and codes in state(), so one setting serves both widgets.
    turned_view(*this, cells, c);
    turned_view(*this, widget, c);
    auto& s = state();
    surface = &widget;
    Draw_Inactive_Cells(0x0000FF);
    Draw_Fixed_Temperature_Cells(0x00FF00);
    // fill_world_rectangle draws on whatever surface points to, so the reference widget has to be
    // selected before the loops.
    surface = &cells;
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 5; ++col)
            if (s.Display_Array_1(col, row) == 0)
                fill_world_rectangle(s.Column_Edge_X(col - 1), s.Row_Edge_Y(row - 1), s.Column_Edge_X(col),
                                     s.Row_Edge_Y(row), 0x0000FF);
    // A separate pass, because cells with both codes must end up in the second colour, as they do
    // when whole layers are painted in turn.
    for (int row = 1; row <= 4; ++row)
        for (int col = 1; col <= 5; ++col)
            if (s.Display_Array_2(col, row) < 0)
                fill_world_rectangle(s.Column_Edge_X(col - 1), s.Row_Edge_Y(row - 1), s.Column_Edge_X(col),
                                     s.Row_Edge_Y(row), 0x00FF00);
    EXPECT_EQ(widget.persistent_image(), cells.persistent_image());
    surface = &canvas;
}

TEST_F(DatasetLayers, TheCursorDrawnTwiceRestoresThePicture) {
    CanvasWidget widget;
    surface = &widget;
    widget.resize(300, 50);
    widget.set_scale(0, 0, 30, 5);
    // The colour ends at x = 15, in the middle of cell 2, so the cursor has to be undone over two
    // different backgrounds.
    widget.box(0, 0, 15, 5, 0x804020, true);
    auto& s = state();
    s.Color_Mesh = 0xC0C0C0;
    s.Current_Column = 2;
    s.Current_Row = 1;
    // A deep copy, so that later drawing on the widget cannot alter the reference picture.
    const QImage before = widget.screen_image().copy();
    Draw_Cell_Cursor(6, 2, 0);
    EXPECT_NE(widget.screen_image(), before);
    // The cursor goes on the screen image alone; the stored picture stays as it was.
    EXPECT_EQ(widget.persistent_image(), before);
    // Repeating the identical call removes the cursor, which holds just as long as the cell, the
    // arguments and the picture below are unchanged between the two.
    Draw_Cell_Cursor(6, 2, 0);
    EXPECT_EQ(widget.screen_image(), before);
    // The cursor needs its own pen settings while it draws; afterwards mode 13 and width 1 must be
    // in force for other drawing.
    EXPECT_EQ(widget.settings.draw_mode, 13);
    EXPECT_EQ(widget.settings.draw_width, 1);
}

} // namespace
} // namespace qx::test
