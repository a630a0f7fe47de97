// The contour engine: traced shapes, holes, bands, labels and their placement, Escape and limits.

#include "display_fixture.h"

#include "display/contours/contour_engine.h"
#include "display/device/stroke_font.h"
#include "platform/number_forms.h"
#include "platform/process.h"

#include <QProcess>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#ifndef QX_PLOT_SAMPLES
// The tests put node values on a small grid of 10 by 10 cells, trace one level or draw the whole
// contour map, and compare the result with crossings worked out by hand. The fixture is itself the
// piece sink, so traced lines arrive as point lists in pieces while the canvas records what was
// drawn. field() comes first, since it sizes the grid, the view and the layer array; levels() then
// fills the contour table for Draw_Contours, whereas trace() needs no table. Label tests load a
// real stroke font, and the last test reads a plot file back through Python.
#define QX_PLOT_SAMPLES ""
#endif

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

struct Piece {
    std::vector<float> x, y;
};

// Being both fixture and sink lets a test look at the points of a line directly, without
// rebuilding them from canvas calls.
struct ContourEngine : DisplayFixture, ContourPieceSink {
    std::vector<Piece> pieces;
    void piece(const float* x, const float* y, int last) override {
        // The parameter last is the index of the final point, not a count, so last + 1 values are
        // copied.
        pieces.push_back({std::vector<float>(x, x + last + 1), std::vector<float>(y, y + last + 1)});
    }
    void SetUp() override {
        DisplayFixture::SetUp();
        reset_contours();
        set_contour_piece_sink(this);
        auto& s = state();
        s.Editor_State = 1;
        s.Contour_Display = -1;
        s.Contour_Parameter = 1;
        s.Data_Layer_Count = 1;
        // The two markers are values that no test field contains, so every node counts as data
        // until a test changes a marker.
        s.HNOFLO = -999;
        s.HDRY = -888;
    }
    void TearDown() override {
        reset_contours();
        reset_stroke_font();
        DisplayFixture::TearDown();
    }
    // A grid of 10 x 10 cells holding the given values (rows top to bottom).
    void field(const std::vector<std::vector<float>>& rows) {
        // The rows must be equally long, as the first one sets the column count. rows[j][i]
        // becomes column i + 1, row j + 1, and its node is the cell centre: the first column lies
        // at x = 5, the second at 15.
        const std::size_t nr = rows.size(), nc = rows[0].size();
        grid(std::vector<float>(nc, 10), std::vector<float>(nr, 10));
        local_view(10.0f * nc, 10.0f * nr);
        auto& s = state();
        s.Layer_Data.redim({0, int(nc)}, {0, int(nr)}, {1, 1});
        for (std::size_t j = 0; j < nr; ++j)
            for (std::size_t i = 0; i < nc; ++i) {
                s.Layer_Data(int(i) + 1, int(j) + 1, 1) = rows[j][i];
                s.Display_Array_1(int(i) + 1, int(j) + 1) = 1;
            }
    }
    void levels(const std::vector<float>& values, std::int16_t label_on = 0) {
        auto& s = state();
        // Contour_Count is the highest table index, not the number of levels: {0, 5, 10} gives 2
        // and so two bands, {5} gives 0. The list must not be empty.
        s.Contour_Count = static_cast<std::int16_t>(values.size() - 1);
        s.Contour_Table.redim({0, s.Contour_Count});
        for (std::size_t k = 0; k < values.size(); ++k) {
            auto& e = s.Contour_Table(int(k));
            e.Level = values[k];
            e.Line_Color = 255;
            // The fill colour carries the table index, so a recorded colour of 1001 names band 1.
            e.Fill_Color = 1000 + int(k);
            e.Label_On = label_on;
            e.Label_Height = 2;
            e.Label_Spacing = 20;
        }
    }
    void trace(float level) {
        auto& s = state();
        Contour_Level(s.Layer_Data, level, s.Column_Center_X, s.Row_Center_Y, 1, s.Model_Header.NCOL, 1,
                      s.Model_Header.NROW, 255, 2, 20, 0);
    }
};

TEST_F(ContourEngine, APeakGivesAClosedDiamondOfFivePoints) {
    // Level 5 lies halfway between the peak of 10 and its neighbours of 0. Each of the four edges
    // around the peak is crossed once, and repeating the first point closes the ring, which makes
    // five.
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    trace(5);
    ASSERT_EQ(pieces.size(), 1u);
    const Piece& p = pieces[0];
    ASSERT_EQ(p.x.size(), 5u);
    EXPECT_EQ(p.x.front(), p.x.back());
    EXPECT_EQ(p.y.front(), p.y.back());
    // The start crossing is halfway on the edge below node (2, 1).
    EXPECT_FLOAT_EQ(p.x[0], 15);
    EXPECT_FLOAT_EQ(p.y[0], 10);
    for (std::size_t k = 0; k < 4; ++k) // every point halfway between the peak and a neighbour
        EXPECT_FLOAT_EQ(std::fabs(p.x[k] - 15) + std::fabs(p.y[k] - 15), 5) << k;
    EXPECT_EQ(canvas.only("line").size(), 4u);
}

TEST_F(ContourEngine, AnOpenLineComesAsTwoPiecesFromItsFirstCrossing) {
    // The crossings are (15, 10), (25, 10), (10, 15) and (7.5, 25), the last a quarter of the way
    // from 0 to 20. Tracing starts at the first of them, in the middle of the line, so one piece
    // runs to the right edge and the other to the bottom.
    field({{0, 0, 0}, {0, 10, 10}, {0, 20, 20}});
    trace(5);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x[0], pieces[1].x[0]);
    EXPECT_EQ(pieces[0].y[0], pieces[1].y[0]);
    EXPECT_FLOAT_EQ(pieces[0].x[0], 15); // edge (2, 1)-(2, 2), inside the grid
    EXPECT_FLOAT_EQ(pieces[0].y[0], 10);
    EXPECT_EQ(pieces[0].x.size() + pieces[1].x.size(), 5u); // four crossings, the start twice
}

TEST_F(ContourEngine, ALevelOnANodeValuePassesNextToTheNode) {
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    trace(10);
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].x.size(), 5u);
    // A node equal to the level is taken as slightly above it. The four edges are then still
    // crossed, at a tiny distance from the node that must not be zero.
    for (std::size_t k = 0; k < 5; ++k) {
        const float d = std::fabs(pieces[0].x[k] - 15) + std::fabs(pieces[0].y[k] - 15);
        EXPECT_GT(d, 0);
        EXPECT_LT(d, 0.01);
    }
}

TEST_F(ContourEngine, NoDataNodesAreHolesUnlessTheLevelIsTheMarker) {
    // Node (2, 1) is high; the line around it and the peak reaches the top row's edges.
    field({{0, 999, 0}, {0, 10, 0}, {0, 0, 0}});
    trace(5);
    // Nodes of the top row lie at y = 5, so a point with exactly that y sits on an edge between
    // two of them. Such a crossing can only come from the 999 node.
    auto touches_top_row = [&] {
        for (const Piece& p : pieces)
            for (float y : p.y)
                if (y == 5) return true;
        return false;
    };
    EXPECT_TRUE(touches_top_row());
    pieces.clear();
    state().HNOFLO = 999;
    trace(5);
    EXPECT_FALSE(pieces.empty());
    EXPECT_FALSE(touches_top_row());
    // At the marker's own value the node is nudged and counts as a value.
    pieces.clear();
    trace(999);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(std::fabs(pieces[0].x[0] - 15), 0.01);
}

TEST_F(ContourEngine, OneRowOrOneColumnDrawsNothing) {
    // The value 10 between zeros would be crossed by level 5, but tracing needs at least two rows
    // and two columns of nodes.
    field({{0, 10, 0}});
    trace(5);
    EXPECT_TRUE(pieces.empty());
    field({{0}, {10}, {0}});
    trace(5);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(ContourEngine, BandsPaintInTableOrderAndTheInactiveSwitchesActApart) {
    // A single row is enough here, because the fill paints whole cells and the lines are switched
    // off.
    field({{0, 5, 10, 20}});
    auto& s = state();
    s.Show_Fill_Contours = 1;
    s.Show_Contour_Lines = 0;
    levels({0, 5, 10});
    s.Display_Array_1(3, 1) = 0;
    s.Trace_Ignore_Inactive = -1;
    Draw_Contours(-1);
    // Band 0 paints 0 and 5, band 1 paints 5 again (the later colour stays) but not the inactive
    // cell 3; the value 20 lies outside every band.
    std::vector<std::string> colors;
    for (const auto& f : canvas.only("fill"))
        colors.push_back(f.substr(f.find("c="), 6));
    EXPECT_EQ(colors, (std::vector<std::string>{"c=1000", "c=1000", "c=1001"}));
    canvas.calls.clear();
    s.Trace_Ignore_Inactive = 0;
    Draw_Contours(-1);
    // With the switch off the inactive cell is painted as well: 0 and 5 in band 0, then 5 and 10
    // in band 1.
    EXPECT_EQ(canvas.only("fill").size(), 4u);
    // Nothing at all with the contours off or in mesh-size editing.
    canvas.calls.clear();
    s.Contour_Display = 0;
    Draw_Contours(-1);
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"mark Draw_Contours"}));
}

TEST_F(ContourEngine, ContourCountZeroTracesOneLevelAndFillsNothing) {
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    auto& s = state();
    s.Show_Fill_Contours = 1;
    s.Show_Contour_Lines = 1;
    // One entry at index 0 is a level without a partner, so there is a line to trace but no band
    // to fill.
    levels({5});
    Draw_Contours(-1);
    EXPECT_TRUE(canvas.only("fill").empty());
    EXPECT_EQ(pieces.size(), 1u);
}

TEST_F(ContourEngine, AParameterOutsideTheLayerDrawsNeitherFillNorLines) {
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    auto& s = state();
    s.Show_Fill_Contours = 1;
    s.Show_Contour_Lines = 1;
    levels({0, 5, 10});
    // The layer array holds layer 1 alone, so 0, 2 and -1 all lie outside it and must be turned
    // away before any value is read.
    for (std::int16_t p : {0, 2, -1}) {
        s.Contour_Parameter = p;
        Draw_Contours(-1);
        EXPECT_TRUE(canvas.only("fill").empty());
        EXPECT_TRUE(pieces.empty());
    }
}

TEST_F(ContourEngine, LabelTexts) {
    struct Case {
        int kind, decimals;
        float value;
        const char* prefix;
        const char* suffix;
        const char* text;
    };
    // Kind 0 writes fixed decimals and kind 1 an exponent, and both keep the point when there are
    // no decimals. The other kinds shown ignore the decimals and write the number in its short
    // form, without a zero before the point. The value -3.25 is an exact tie and goes to the even
    // digit, -3.2.
    const Case cases[] = {
        {0, 0, 12, "", "", "12."},
        {0, 2, 2.5f, "", "", "2.50"},
        {0, 1, -3.25f, "", "", "-3.2"},
        {1, 2, 987.6f, "", "", "9.88E+02"},
        {1, 0, 0.002f, "", "", "2.E-03"},
        {1, 1, 0, "", "", "0.0E+00"},
        {1, 1, -1.5e-12f, "", "", "-1.5E-12"},
        {2, 3, 0.25f, "", "", ".25"},
        {0, 1, 100, "h=", " m", "h=100.0 m"},
        {-1, 1, 1e7f, "", "", "1E+07"},
    };
    auto& s = state();
    for (const Case& c : cases) {
        s.Label_Format_Kind = static_cast<std::int16_t>(c.kind);
        s.Label_Decimals = static_cast<std::int16_t>(c.decimals);
        s.Label_Format_1 = c.prefix;
        s.Label_Format_2 = c.suffix;
        EXPECT_EQ(Contour_Label_Text(c.value), c.text) << c.kind << " " << c.value;
    }
}

TEST_F(ContourEngine, LabelAngleQuadrants) {
    EXPECT_FLOAT_EQ(Label_Angle(0, 0, 1, 0), 0);
    EXPECT_FLOAT_EQ(Label_Angle(0, 0, 0, 1), 90);
    EXPECT_FLOAT_EQ(Label_Angle(0, 0, 0, -1), 270);
    // Two equal points have no direction. They share the case of a vertical chord that does not
    // rise, which gives 270.
    EXPECT_FLOAT_EQ(Label_Angle(0, 0, 0, 0), 270);
    EXPECT_FLOAT_EQ(Label_Angle(0, 0, -1, 0), 180);
    // Angles run from -90 up to 270 and are not wrapped: a chord to the right keeps its negative
    // angle, -45 and not 315, and one to the left has 180 added, 45 + 180 = 225.
    EXPECT_NEAR(Label_Angle(0, 0, 1, -1), -45, 1e-4);
    EXPECT_NEAR(Label_Angle(0, 0, -1, -1), 225, 1e-4);
}

struct ContourLabels : ContourEngine {
    TempDir dir;
    void SetUp() override {
        ContourEngine::SetUp();
        // The font is loaded from the program folder, so the folder must be set and the file
        // copied into it before Load_Vector_Font.
        set_program_folder(dir.path());
        std::filesystem::copy_file(std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "data" / "SCREEN.FON",
                                   dir / "SCREEN.FON");
        Load_Vector_Font();
        Set_Text_Style(1, 0, 0, 1);
        grid({100}, {100});
        local_view(100, 100);
    }
    void TearDown() override {
        // The folder setting is global, while the temporary folder goes with the fixture, so it
        // must not stay pointing there.
        set_program_folder({});
        ContourEngine::TearDown();
    }
    struct Seg {
        float x1, y1, x2, y2;
    };
    std::vector<Seg> segs() const {
        std::vector<Seg> out;
        for (const auto& l : canvas.only("line ")) {
            // Skips the five characters of "line " and reads the four coordinates; whatever
            // follows them on the recorded call is left unread.
            std::istringstream in(l.substr(5));
            Seg s{};
            in >> s.x1 >> s.y1 >> s.x2 >> s.y2;
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(ContourLabels, AStraightLineLeavesAGapWhereItsLabelStandsAndFlipsUphill) {
    // The engine must make the same text from level 12, or the gap would not match W. The size is
    // 1.1 times the label height of 2.
    const float W = Measure_Vector_Text("12.", 1.1f * 2);
    ASSERT_GT(W, 0);
    const float x[] = {0, 100}, y[] = {50, 50};
    // Text strokes lie on one side of the line: above it on the screen (y < 50) unless turned.
    auto text_side = [&] {
        float lo = 1e9f, hi = -1e9f;
        for (const Seg& g : segs()) {
            // Leaves out the two plain parts of the line, which touch x = 0 or x = 100. A text
            // stroke that happens to lie on y = 50 is still counted.
            if (g.y1 == 50 && g.y2 == 50 && (g.x1 == 0 || g.x2 == 100)) continue;
            lo = std::min({lo, g.y1, g.y2});
            hi = std::max({hi, g.y1, g.y2});
        }
        return std::make_pair(lo, hi);
    };
    // The same line is drawn with the high ground on either side: the flag alone must move the
    // text from above the line to below it.
    for (std::int16_t high_left : {-1, 0}) {
        canvas.calls.clear();
        state().Contour_Option = -1;
        contours().High_Side_Left = high_left;
        Draw_Contour_Line(x, y, 1, 12, 255, 2, 50, 1);
        EXPECT_EQ(contours().Labels_Placed, 1);
        std::vector<Seg> line;
        for (const Seg& g : segs())
            if (g.y1 == 50 && g.y2 == 50 && (g.x1 == 0 || g.x2 == 100)) line.push_back(g);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_FLOAT_EQ(line[0].x2, 25); // half the spacing along the line
        const float e = line[1].x1;      // the gap: the first of 100 steps at least W from the start
        EXPECT_GE(e - 25, W * 0.9999f);
        // From 25 to the end are 75 units, so one of the 100 steps is 0.75 long and the gap
        // exceeds W by at most that, plus a little for rounding.
        EXPECT_LT(e - 25, W + 0.76f);
        const auto [lo, hi] = text_side();
        if (high_left) {
            EXPECT_LT(lo, 49);
            EXPECT_LE(hi, 50.01);
        } else {
            EXPECT_GT(hi, 51);
            EXPECT_GE(lo, 49.99);
        }
    }
    // No labels: the whole line and no text; a line shorter than the gap: no label.
    canvas.calls.clear();
    Draw_Contour_Line(x, y, 1, 12, 255, 2, 50, 0);
    EXPECT_EQ(segs().size(), 1u);
    canvas.calls.clear();
    // With a spacing of 0 the label would start at the very beginning, so it is the length of 0.6
    // W alone that rules it out.
    const float sx[] = {0, W * 0.6f}, sy[] = {50, 50};
    Draw_Contour_Line(sx, sy, 1, 12, 255, 2, 0, 1);
    EXPECT_EQ(contours().Labels_Placed, 0);
}

TEST_F(ContourLabels, ALabelWhoseChordBendsTenDegreesMovesToTheNextVertex) {
    const float W = Measure_Vector_Text("12.", 1.1f * 2);
    // A sharp bend soon after the start: the chord from S leaves the first segment's direction.
    const float x[] = {0, 10, 10, 10}, y[] = {50, 50, 50 + W, 50 + 3 * W};
    // Half the spacing of 18 puts the label at x = 9, one unit before the bend, and its chord
    // would end on the vertical part. From the vertex the line runs straight for 3 W, which leaves
    // room for the text.
    Draw_Contour_Line(x, y, 3, 12, 255, 2, 18, 1);
    EXPECT_EQ(contours().Labels_Placed, 1);
    // The label starts at the vertex (10, 50): the first plain piece runs up to it.
    const auto s = segs();
    ASSERT_FALSE(s.empty());
    EXPECT_FLOAT_EQ(s[0].x1, 0);
    EXPECT_FLOAT_EQ(s[0].x2, 10);
}

TEST_F(ContourEngine, EscapeStopsTheLinesAfterTheCurrentLevel) {
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    auto& s = state();
    s.Show_Contour_Lines = 1;
    levels({1, 2, 3, 4, 5, 6, 7, 8, 9});
    int polls = 0;
    // The second poll answers 27, the key code of Escape. The level being traced is finished
    // first, so two of the nine come out.
    hooks().Poll_Keyboard = [&] { return ++polls == 2 ? 27 : 0; };
    Draw_Contours(-1);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(pieces.size(), 2u); // levels 1 and 2 (the poll needs progress of 5 or more)
    // The status line is back.
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "visible 0 4 0");
    EXPECT_EQ(busy_pointers().back(), 0);

    // Escape during the fill ends the fill after its band; the lines start afresh and all come.
    pieces.clear();
    canvas.calls.clear();
    s.Show_Fill_Contours = 1;
    levels({0, 5, 10});
    polls = 0;
    // Escape is reported once only, during the fill, so the later polls let the lines run to their
    // end.
    hooks().Poll_Keyboard = [&] { return ++polls == 1 ? 27 : 0; };
    Draw_Contours(-1);
    // Level 0 adds no piece: nodes equal to it count as slightly above, so no edge has its ends on
    // different sides.
    EXPECT_EQ(pieces.size(), 2u); // levels 5 and 10 (just around the peak)
    std::set<std::string> fills;
    for (const auto& f : canvas.only("fill"))
        fills.insert(f.substr(f.find("c=")));
    EXPECT_EQ(fills, (std::set<std::string>{"c=1000 m=13 p=1"})); // band 0 only
}

TEST_F(ContourEngine, LongPiecesContinueAndLabelsStopAtTheirLimit) {
    // Two columns and 10,005 rows: one straight line of 10,005 crossings.
    std::vector<std::vector<float>> rows(10005, std::vector<float>{0, 10});
    field(rows);
    auto& s = state();
    s.Label_Format_Kind = 0;
    Contour_Level(s.Layer_Data, 5, s.Column_Center_X, s.Row_Center_Y, 1, 2, 1, 10005, 255, 0.1f, 0, 1);
    // A piece holds at most 10,001 points. The next one repeats the last of them so that the line
    // has no gap: 10,001 + 5 is one more than the 10,005 crossings.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].x.size(), 10001u);
    EXPECT_EQ(pieces[1].x.size(), 5u);
    EXPECT_EQ(pieces[1].y[0], pieces[0].y.back());
    // The count is that of the piece drawn last: five points make four segments, and a spacing of
    // 0 puts a label on each.
    EXPECT_EQ(contours().Labels_Placed, 4); // the short piece
    pieces.clear();
    // The long piece alone, labels every segment wanted: 300 are placed.
    std::vector<float> x(10001, 5), y(10001);
    for (int k = 0; k <= 10000; ++k)
        y[std::size_t(k)] = 5.0f + 10.0f * float(k);
    Draw_Contour_Line(x.data(), y.data(), 10000, 5, 255, 0.1f, 0, 1);
    EXPECT_EQ(contours().Labels_Placed, 300);
}

TEST_F(ContourEngine, APeakInADxfPlotReadsBackAsAClosedLineOfLines) {
    TempDir dir;
    field({{0, 0, 0}, {0, 10, 0}, {0, 0, 0}});
    core::Init_Color_Palette();
    auto& s = state();
    s.Show_Contour_Lines = 1;
    levels({5});
    s.Plot_Format_Name = "DXF";
    s.Plot_File_Name = (dir / "peak.dxf").string();
    s.Plot_Output_Type = -1;
    Open_Plot_File();
    Draw_Contours(0);
    // The file has to be closed before it is copied or read, so that everything written is on
    // disk.
    Close_Plot_File();
    // An empty folder name, the default above, means that no sample of the plot is kept.
    if (*QX_PLOT_SAMPLES) {
        std::filesystem::create_directories(QX_PLOT_SAMPLES);
        std::filesystem::copy_file(dir / "peak.dxf",
                                   std::filesystem::path(QX_PLOT_SAMPLES) / "contour_peak.dxf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The script prints the number of errors first and then four coordinates for each LINE entity.
    // The reading below depends on that order.
    const char* script = "import sys\n"
                         "from ezdxf import recover\n"
                         "doc, auditor = recover.readfile(sys.argv[1])\n"
                         "print('errors', len(auditor.errors))\n"
                         "for e in doc.modelspace().query('LINE'):\n"
                         "    print(round(e.dxf.start.x, 4), round(e.dxf.start.y, 4), round(e.dxf.end.x, 4), "
                         "round(e.dxf.end.y, 4))\n";
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, QString::fromStdString((dir / "peak.dxf").string())});
    // A missing interpreter or one that takes over 60 seconds skips the test, as does a missing
    // module. Any other failure of the script counts as an error of the plot.
    if (!py.waitForFinished(60000) || py.exitStatus() != QProcess::NormalExit) GTEST_SKIP() << "no python3";
    const std::string err = py.readAllStandardError().toStdString();
    if (err.find("No module named") != std::string::npos) GTEST_SKIP() << "no ezdxf";
    ASSERT_EQ(py.exitCode(), 0) << err;
    std::istringstream out(py.readAllStandardOutput().toStdString());
    std::string word;
    // Starts at -1 so that a script without output cannot pass for one that found 0 errors.
    int errors = -1;
    out >> word >> errors;
    EXPECT_EQ(word, "errors");
    EXPECT_EQ(errors, 0);
    std::vector<std::array<double, 4>> lines;
    std::array<double, 4> l{};
    while (out >> l[0] >> l[1] >> l[2] >> l[3])
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) { // each line starts where the one before ended
        const auto& prev = lines[(k + 3) % 4];
        EXPECT_NEAR(lines[k][0], prev[2], 1e-3) << k;
        EXPECT_NEAR(lines[k][1], prev[3], 1e-3) << k;
    }
}

} // namespace
} // namespace qx::test
