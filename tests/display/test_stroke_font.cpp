// The stroke font: the font file, text drawing and measuring, labels in plot files.

#include "display_fixture.h"

#include "display/device/stroke_font.h"
#include "display/worksheet/redraw.h"
#include "platform/process.h"

#include <filesystem>
#include <sstream>

#ifndef QX_PLOT_SAMPLES
#define QX_PLOT_SAMPLES ""
#endif

namespace qx::test {
namespace {

using namespace qx::display;
using core::state;

// Checks the stroke font from its file to the drawn line: loading and decoding the glyphs, drawing
// and measuring text, and writing labels to a DXF file. Each test gets its own copy of the font in
// a temporary program folder, so a test may delete or damage it without touching the shipped one.
// The loaded font is shared state reached through stroke_font(), which is why TearDown resets it.
// Text goes through Plot_Vector_Text to the recording canvas, whose "line" calls are the strokes
// that the tests compare.
const std::filesystem::path kFontFile =
    std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "data" / "SCREEN.FON";

struct StrokeFontTest : DisplayFixture {
    TempDir dir;
    void SetUp() override {
        DisplayFixture::SetUp();
        // The folder must be set and the font copied into it before Load_Vector_Font, which reads
        // the file from there.
        set_program_folder(dir.path());
        std::filesystem::copy_file(kFontFile, dir / "SCREEN.FON");
        Load_Vector_Font();
        Set_Text_Style(1, 0, 0, 1);
        local_view(1000, 1000);
    }
    void TearDown() override {
        set_program_folder({});
        reset_stroke_font();
        DisplayFixture::TearDown();
    }
    // Draws at (100, 100) and returns only the strokes of this call, as the canvas log is cleared
    // first. Size 21 is the height of a capital in font units.
    std::vector<std::string> text_lines(const std::string& text) {
        canvas.calls.clear();
        Plot_Vector_Text(text, 100, 100, 21, 0, 0, 0, -1);
        return canvas.only("line");
    }
};

// The stroke code of a font point, as the font's generator writes it.
int encode(int x, int y, bool down) {
    // The 16 added here cancels out: a pen-up point is 128 * x + y and a pen-down point is 16384
    // more. For (3, 21), t is 421, giving 405 with the pen up and 16789 with it down. The wide gap
    // between the two kinds lets the tests tell them apart by comparing with 10000.
    const int t = 128 * x + (y + 16);
    return down ? t + 16368 : t - 16;
}

TEST_F(StrokeFontTest, TheShippedFileDecodesAndEncodesBack) {
    StrokeFont& f = stroke_font();
    EXPECT_EQ(f.Glyph_Count, 95);
    int used = 0;
    for (int g = 1; g <= 95; ++g) {
        // The glyphs cover the codes 32 to 126 without a gap, and their strokes lie back to back
        // in one table, counted from 1.
        EXPECT_EQ(f.Glyph_Code(g), 31 + g);
        EXPECT_EQ(f.Char_Glyph(31 + g), g);
        EXPECT_EQ(f.Glyph_Start(g), used + 1);
        used += f.Glyph_Stroke_Count(g);
        for (int s = 1; s <= f.Glyph_Stroke_Count(g); ++s) {
            const std::int16_t code = f.Glyph_Strokes(f.Glyph_Start(g) + s - 1);
            if (s == 1) {
                // The first point has to be a move, as there is no earlier point of the glyph to
                // draw from.
                EXPECT_LE(code, 10000) << "glyph " << g << " starts with a pen-up point";
            }
            float x = 0, y = 0;
            std::int16_t down = 0;
            Set_Text_Style(1, 0, 0, 1);
            Decode_Glyph_Point(static_cast<std::int16_t>(s), static_cast<std::int16_t>(g), x, y, down, 0, 0,
                               1);
            EXPECT_GE(x, 0);
            // Encoding the decoded point again must give the stored number, which checks x, y and
            // the pen together.
            EXPECT_EQ(encode(int(x), int(y), down != 0), code);
        }
    }
    EXPECT_LE(used, 1048);
    for (int i = used + 1; i <= 1048; ++i)
        EXPECT_EQ(f.Glyph_Strokes(i), 0);
    // Capitals stand 21 units on the baseline.
    float top = 0, bottom = 100;
    const std::int16_t e = f.Char_Glyph('E');
    for (int s = 1; s <= f.Glyph_Stroke_Count(e); ++s) {
        float x = 0, y = 0;
        std::int16_t down = 0;
        Decode_Glyph_Point(static_cast<std::int16_t>(s), e, x, y, down, 0, 0, 1);
        top = std::max(top, y);
        bottom = std::min(bottom, y);
    }
    EXPECT_EQ(top, 21);
    EXPECT_EQ(bottom, 0);
}

TEST_F(StrokeFontTest, ACharacterWithoutAGlyphDrawsTheQuestionMark) {
    const auto question = text_lines("?");
    // Without this check two empty results would compare as equal below.
    ASSERT_FALSE(question.empty());
    EXPECT_EQ(text_lines("\xE2\x84\xA6"), question); // omega: no Windows-1252 byte
    EXPECT_EQ(text_lines("\xC3\xA9"), question);     // e acute: a byte, but no glyph
    // Guards against a font that draws the question mark for everything.
    EXPECT_NE(text_lines("A"), question);
    EXPECT_TRUE(text_lines("").empty());
    EXPECT_TRUE(text_lines(" ").empty());
}

TEST_F(StrokeFontTest, TextIsMeasuredAlongX) {
    EXPECT_EQ(Measure_Vector_Text("", 10), 0);
    EXPECT_EQ(Measure_Vector_Text("A", 0), 0);
    const float one = Measure_Vector_Text("I", 21);
    EXPECT_GT(one, 0);
    // "II": the second I starts one advance further.
    const float advance = stroke_font().Glyph_Width(stroke_font().Char_Glyph('I'));
    EXPECT_FLOAT_EQ(Measure_Vector_Text("II", 21), one + advance);
    EXPECT_FLOAT_EQ(Measure_Vector_Text("II", 42), 2 * (one + advance));
    // Twice the spacing.
    Set_Text_Style(1, 0, 0, 2);
    EXPECT_FLOAT_EQ(Measure_Vector_Text("II", 21), one + 2 * advance);
}

TEST_F(StrokeFontTest, TextOutsideTheViewIsCut) {
    auto& s = state();
    s.Clip_X1 = 0;
    // The text starts at x = 100, so the edge at 105 falls close to its start and the later
    // letters lie beyond it.
    s.Clip_X2 = 105;
    for (const auto& l : text_lines("HHHH")) {
        std::istringstream in(l);
        std::string word;
        float x1, y1, x2, y2;
        in >> word >> x1 >> y1 >> x2 >> y2;
        EXPECT_LE(std::max(x1, x2), 105) << l;
    }
}

TEST_F(StrokeFontTest, AMissingOrDamagedFileDrawsNoText) {
    // The first entry leaves the file missing, the second has a letter where a number belongs, and
    // the third breaks off within a record. SetUp has already loaded a good font, so a failed load
    // must also drop those glyphs, the question mark included.
    for (const std::string& bytes :
         {std::string(), std::string("32,1,0,16\r\n33,1,x,10\r\n"), std::string("1,2,3")}) {
        std::filesystem::remove(dir / "SCREEN.FON");
        if (!bytes.empty()) write_bytes(dir / "SCREEN.FON", bytes);
        Load_Vector_Font();
        EXPECT_TRUE(text_lines("AB?").empty());
        EXPECT_EQ(Measure_Vector_Text("AB", 10), 0);
        EXPECT_EQ(stroke_font().Glyph_Strokes(1), 0);
    }
}

TEST_F(StrokeFontTest, BoreNamesReachADxfFileAsLines) {
    auto& s = state();
    grid({100, 100}, {100}, 1000, 2000, 0);
    local_view(200, 100);
    s.View_Scale = 1;
    s.Current_Layer = 1;
    s.Show_Bores = -1;
    // The bore lies 50 right of and 50 below the grid corner (1000, 2000), inside the 200 x 100
    // view.
    s.Observation_Bores(1) = core::Bore_Record{FixedText<8>("B7"), -1, 1050, 1950, 1, 0, 0};
    s.Plot_Format_Name = "DXF";
    s.Plot_File_Name = (dir / "bores.dxf").string();
    s.Plot_Output_Type = -1;
    // Format, name and output type are set before opening, and the file is read only after it is
    // closed.
    Open_Plot_File();
    Draw_Bores(-1);
    Close_Plot_File();
    const std::string bytes = read_bytes(dir / "bores.dxf");
    if (*QX_PLOT_SAMPLES) {
        std::filesystem::create_directories(QX_PLOT_SAMPLES);
        write_bytes(std::filesystem::path(QX_PLOT_SAMPLES) / "bores.dxf", bytes);
    }
    std::size_t lines = 0;
    // The line break in front of LINE makes only a whole line match, so a word that merely ends in
    // LINE is not counted.
    for (std::size_t p = bytes.find("\r\nLINE\r\n"); p != std::string::npos;
         p = bytes.find("\r\nLINE\r\n", p + 1))
        ++lines;
    // The marker's cross is two lines; the name's strokes are the rest.
    std::size_t strokes = 0;
    for (const char* c : {"B", "7"}) {
        const std::int16_t g = Glyph_Of(c);
        // Each pen-down point draws one line from the point before it, while a pen-up point only
        // moves. A glyph with one move and three pen-down points would give three lines.
        for (int k = 1; k <= stroke_font().Glyph_Stroke_Count(g); ++k)
            if (stroke_font().Glyph_Strokes(stroke_font().Glyph_Start(g) + k - 1) > 10000) ++strokes;
    }
    EXPECT_GT(strokes, 0u);
    EXPECT_EQ(lines, 2 + strokes);
    EXPECT_NE(bytes.find("CIRCLE"), std::string::npos);
}

} // namespace
} // namespace qx::test
