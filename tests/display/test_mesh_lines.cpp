// Mesh lines: whole, broken at inactive cells, and the dotted refinement preview.

#include "display_fixture.h"

#include "core/modelfile/status_table.h"
#include "display/worksheet/mesh_lines.h"

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Checks which line segments Draw_Mesh_Lines puts on the recording canvas. The fixture starts each
// test from a 20 by 10 grid of two columns and two rows in the local view, with the mesh shown and
// the boundary codes in force. A test then changes the codes, the editor state or the view, draws,
// and compares the bare coordinates that lines() cuts out of the recorded calls.
struct MeshLines : DisplayFixture {
    void SetUp() override {
        DisplayFixture::SetUp();
        grid({10, 10}, {5, 5});
        local_view(20, 10);
        state().Show_Mesh = -1;
        state().Color_Mesh = 7;
        state().Editor_State = 1;
        ibound_ticked = true;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (auto l : canvas.only("line"))
            out.push_back(l.substr(5, l.find(" c=") - 5));
        return out;
    }
};

TEST_F(MeshLines, WholeLinesWhileTheBoundaryCodesAreNotDefined) {
    ibound_ticked = false;
    Draw_Mesh_Lines();
    EXPECT_EQ(lines(), (std::vector<std::string>{"0 0 0 10", "10 0 10 10", "20 0 20 10", "0 0 20 0",
                                                 "0 5 20 5", "0 10 20 10"}));
}

TEST_F(MeshLines, BrokenLinesRunAlongActiveCellsOnly) {
    // Cell (1, 1) active, the rest inactive.
    state().Display_Array_1(1, 1) = 1;
    Draw_Mesh_Lines();
    // Cell (1, 1) spans x 0..10 and y 0..5, so just its four edges remain; the grid's outer border
    // is left out beside inactive cells.
    EXPECT_EQ(lines(), (std::vector<std::string>{"0 0 0 5", "10 0 10 5", "0 0 10 0", "0 5 10 5"}));
}

TEST_F(MeshLines, BrokenLinesAcrossWholeAndBrokenRows) {
    // Rows wholly active, partly active and wholly inactive, one above the other.
    grid({10, 10, 10, 10}, {5, 5, 5, 5, 5});
    local_view(40, 25);
    const int codes[5][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {0, 0, 0, 0}, {1, -1, 1, 1}, {0, 1, 0, 0}};
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 4; ++c)
            state().Display_Array_1(c, r) = float(codes[r - 1][c - 1]);
    Draw_Mesh_Lines();
    // An edge is drawn when either cell beside it is active, and adjoining edges join into one
    // line. At x 10, rows 1 and 2 give 0 to 10, row 3 gives nothing, and rows 4 and 5 give 15 to
    // 25. The -1 in row 4 counts as active, which keeps the line at y 15 whole.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "0 0 0 10", "0 15 0 20", "10 0 10 10", "10 15 10 25", "20 0 20 5", "20 15 20 25",
                           "30 0 30 10", "30 15 30 20", "40 0 40 10", "40 15 40 20", "0 0 40 0", "0 5 40 5",
                           "0 10 10 10", "30 10 40 10", "0 15 40 15", "0 20 40 20", "10 25 20 25"}));
}

TEST_F(MeshLines, AllInactiveShowsNoMeshButMeshEditingShowsItWhole) {
    Draw_Mesh_Lines();
    EXPECT_TRUE(lines().empty());
    state().Editor_State = 0;
    Draw_Mesh_Lines();
    EXPECT_EQ(lines().size(), 6u);
}

TEST_F(MeshLines, MeshSwitchedOffDrawsNothing) {
    state().Show_Mesh = 0;
    // This editor state shows the mesh whole whatever the codes are, so an empty result can come
    // from Show_Mesh alone.
    state().Editor_State = 0;
    Draw_Mesh_Lines();
    EXPECT_TRUE(lines().empty());
}

TEST_F(MeshLines, RefinementPreviewDottedInTheWorldViewOnly) {
    auto& s = state();
    s.Editor_State = 0;
    core::Data_Status(2, 3) = 2;
    for (int c = 1; c <= 2; ++c)
        s.Refine_Col(c) = 1;
    for (int r = 1; r <= 2; ++r)
        s.Refine_Row(r) = 1;
    // A count of n divides the column into n equal parts with n - 1 lines between them, so the
    // counts of 1 set above add no line.
    s.Refine_Col(2) = 3; // two preview lines in column 2
    Draw_Mesh_Lines();
    EXPECT_EQ(lines().size(), 6u); // none in the local view

    // The six lines of the local view would otherwise be counted again below.
    canvas.calls.clear();
    view_button = 15;
    s.Grid_Left = 100;
    s.Grid_Top = 50;
    s.View_X1 = 90;
    s.View_Y1 = 60;
    s.View_X2 = 130;
    s.View_Y2 = 30;
    Draw_Mesh_Lines();
    const auto l = lines();
    // The six whole mesh lines come first, so the preview lines are entries 6 and 7. Their x is
    // Grid_Left plus the local place: 100 + 10 + 10 / 3 = 113.3333.
    ASSERT_EQ(l.size(), 8u);
    // Column 2 spans x 10..20: preview at 13.33 and 16.67, over the full height, world coordinates.
    EXPECT_EQ(l[6].substr(0, 8), "113.3333");
    EXPECT_EQ(l[7].substr(0, 8), "116.6667");
    // The preview's line style must not carry over to whatever is drawn next.
    EXPECT_EQ(canvas.settings.draw_style, 0);
}

} // namespace
} // namespace qx::test
