/*
 * Turns text into pen strokes from a table of packed points. Load_Vector_Font fills the one shared
 * StrokeFont and Set_Text_Style stores the style in the same object. After that, walk takes the
 * text character by character, gets the glyph from Glyph_Of and its points from
 * Decode_Glyph_Point, and hands them to a callback, which draws lines in Plot_Vector_Text and
 * keeps the largest x in Measure_Vector_Text. The style must be set after loading, because loading
 * clears it, and with the cleared scales of 0 the points all fall on the text origin.
 */
#include "display/device/stroke_font.h"

#include "core/display/clip_line.h"
#include "core/state/state.h"
#include "display/device/plot_device.h"
#include "platform/codepage.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/runtime_error.h"

#include <cmath>
#include <vector>

namespace qx::display {

namespace {

constexpr int kGlyphs = 95;
constexpr int kStrokes = 1048;
constexpr float kFontHeight = 21;

// The whole numbers of the file, separated by commas, blanks or line ends; false when a field is
// not a whole number in the 16-bit range.
bool read_numbers(const std::string& text, std::vector<int>& out, std::size_t wanted) {
    std::size_t i = 0;
    const auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Stops once the wanted count is reached, so text after the last needed number is not looked
    // at. Runs of separators count as one.
    while (out.size() < wanted) {
        while (i < text.size() && separator(text[i]))
            ++i;
        if (i >= text.size()) return false;
        std::size_t j = i;
        if (text[j] == '-' || text[j] == '+') ++j;
        const std::size_t digits = j;
        long v = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            v = v * 10 + (text[j] - '0');
            // Lets 32768 through because the sign is applied later: "-32768" is accepted, "32768"
            // is refused below. Testing at each digit also keeps a long run of digits from
            // overflowing v.
            if (v > 32768) return false;
            ++j;
        }
        if (j == digits || (j < text.size() && !separator(text[j]))) return false;
        if (text[i] == '-') v = -v;
        if (v > 32767) return false;
        out.push_back(static_cast<int>(v));
        i = j;
    }
    return true;
}

// Unpacks one stroke code into x and y. A pen-up code is 128 * x + y, and the bias of 16 lets y go
// below the baseline: 1300 gives t = 1316, x = 10, y = 36 - 16 = 20. A pen-down code has 16384
// added: 17668 gives t = 1300, x = 10, y = 20 - 16 = 4.
void decode(std::int16_t code, int& x, int& y) {
    int t = 0;
    if (code > 10000) {
        t = (code - 10000) + 32 - 50 * 128;
        // Rounds down because t can be negative here: code 16268 gives t = -100, x = -1 and y = 28
        // - 16 = 12. Truncation would give x = 0 and a y far below the glyph.
        x = static_cast<int>(std::floor(t / 128.0));
    } else {
        t = code + 16;
        x = t / 128;
    }
    y = t - 128 * x;
    if (x > 64) x = 64 - x;
    if (y > 64) y = 96 - y;
    y -= 16;
}

// Walks the stroke points of Text at height Size: f(x, y, pen_down) per point, in font units / 21
// from the origin.
template <class F> void walk(const std::string& text, float size, F&& f) {
    StrokeFont& font = stroke_font();
    // The advance is kept in font units before Size is applied, since Decode_Glyph_Point adds it
    // to the point and scales the sum.
    float adv_x = 0, adv_y = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // One UTF-8 character.
        std::size_t n = 1;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        const std::int16_t g = Glyph_Of(std::string_view(text).substr(i, n));
        i += n;
        ErrorScope err{"Vector_Font", "Plot_Vector_Text", Trap::Quiet};
        err.step([&] {
            const int count = font.Glyph_Stroke_Count(g);
            for (int s = 1; s <= count; ++s) {
                float ox = 0, oy = 0;
                std::int16_t down = 0;
                Decode_Glyph_Point(static_cast<std::int16_t>(s), g, ox, oy, down, adv_x, adv_y, size);
                f(ox / kFontHeight, oy / kFontHeight, down != 0);
            }
        });
        err.step([&] {
            const float w = font.Glyph_Width(g);
            // Moves along the text direction, so the next glyph of a turned label starts further
            // along the slanted line and not just further right.
            adv_x = adv_x + font.Text_Spacing * w * font.Text_Angle_Cos;
            adv_y = adv_y + font.Text_Angle_Sin * w * font.Text_Spacing;
        });
    }
}

} // namespace

StrokeFont& stroke_font() {
    static StrokeFont f;
    return f;
}

void reset_stroke_font() {
    // Assigns into the existing object, so references already taken from stroke_font() stay valid.
    // The text style and the last pen point are cleared along with the tables.
    stroke_font() = StrokeFont{};
}

std::int16_t Glyph_Of(std::string_view utf8_character) {
    StrokeFont& font = stroke_font();
    try {
        const std::string b = utf8_to_cp1252(utf8_character);
        if (b.size() == 1) return font.Char_Glyph(static_cast<unsigned char>(b[0]));
    } catch (const RuntimeError&) {
    }
    // Without loaded tables entry 32 is 0, and glyph 0 has a stroke count of 0, so nothing is
    // drawn. A conversion error ends up here too.
    return font.Char_Glyph(32) != 0 ? 32 : 0;
}

void Load_Vector_Font() {
    reset_stroke_font();
    StrokeFont& font = stroke_font();
    font.Glyph_Count = kGlyphs;
    const auto path = resolve_nocase(program_folder() / "SCREEN.FON");
    const auto text = try_read_whole_file(path);
    if (!text) return;
    std::vector<int> n;
    // Four numbers per glyph (code, start, stroke count, width) come first, then the stroke codes:
    // 4 * 95 + 1048 = 1428 numbers.
    if (!read_numbers(*text, n, 4 * kGlyphs + kStrokes)) return;
    // The codes index Char_Glyph, which runs from 0 to 256. They are all checked before the first
    // table is written, so a refused file leaves no half-filled font.
    for (int g = 1; g <= kGlyphs; ++g)
        if (n[4 * (g - 1)] < 0 || n[4 * (g - 1)] > 256) return;
    for (int g = 1; g <= kGlyphs; ++g) {
        font.Glyph_Code(g) = static_cast<std::int16_t>(n[4 * (g - 1)]);
        font.Glyph_Start(g) = static_cast<std::int16_t>(n[4 * (g - 1) + 1]);
        font.Glyph_Stroke_Count(g) = static_cast<std::int16_t>(n[4 * (g - 1) + 2]);
        font.Glyph_Width(g) = static_cast<std::int16_t>(n[4 * (g - 1) + 3]);
    }
    for (int i = 1; i <= kStrokes; ++i)
        font.Glyph_Strokes(i) = static_cast<std::int16_t>(n[4 * kGlyphs + i - 1]);
    for (int c = 1; c <= 256; ++c)
        font.Char_Glyph(c) = 32;
    // Runs after the default of 32 has been set, which it overwrites. If two glyphs carry the same
    // code, the later one wins.
    for (int g = 1; g <= kGlyphs; ++g)
        font.Char_Glyph(font.Glyph_Code(g)) = static_cast<std::int16_t>(g);
}

void Set_Text_Style(float Aspect, float Angle, float Slant, float Spacing) {
    StrokeFont& font = stroke_font();
    const float deg = 4.0f * std::atan(1.0f) / 180;
    font.Text_Aspect = Aspect;
    font.Text_Angle_Sin = std::sin(Angle * deg);
    font.Text_Angle_Cos = std::cos(Angle * deg);
    font.Text_Slant_Sin = std::sin(Slant * deg);
    font.Text_Slant_Cos = std::cos(Slant * deg);
    font.Text_Spacing = Spacing;
    font.Text_Scale_X = font.Text_Scale_Y = 1;
}

void Decode_Glyph_Point(std::int16_t StrokeNo, std::int16_t GlyphNo, float& OutX, float& OutY,
                        std::int16_t& PenDown, float AdvX, float AdvY, float Size) {
    StrokeFont& font = stroke_font();
    const std::int16_t code = font.Glyph_Strokes(font.Glyph_Start(GlyphNo) + StrokeNo - 1);
    PenDown = code > 10000 ? 1 : 0;
    int x = 0, y = 0;
    decode(code, x, y);
    // The slant shortens the height by its cosine and pushes x over in proportion to the height.
    // With Slant 0 and Aspect 1, a is y and b is x; the text angle then turns the pair about the
    // origin.
    const float a = y * font.Text_Aspect * font.Text_Slant_Cos;
    const float b = a * font.Text_Slant_Sin + x;
    OutX = ((b * font.Text_Angle_Cos - a * font.Text_Angle_Sin) + AdvX) * Size * font.Text_Scale_X;
    OutY = ((a * font.Text_Angle_Cos + b * font.Text_Angle_Sin) + AdvY) * Size * font.Text_Scale_Y;
}

void Plot_Vector_Text(const std::string& Text, float X, float Y, float Size, std::int16_t FromWorld,
                      std::int32_t Color, std::int16_t ToFile, std::int16_t ToScreen) {
    auto& s = core::state();
    StrokeFont& font = stroke_font();
    walk(Text, Size, [&](float fx, float fy, bool down) {
        float px = fx + X, py = fy + Y;
        if (FromWorld) World_To_Local(px, py, px, py);
        if (down) {
            // Clips copies, so that Text_Last_X and Text_Last_Y keep the unclipped point and the
            // next stroke starts from its true position. Pen-up points draw nothing but are stored
            // as the next start.
            float x1 = font.Text_Last_X, y1 = font.Text_Last_Y, x2 = px, y2 = py;
            std::int16_t visible = 0;
            core::Clip_Line(visible, x1, y1, x2, y2, s.Clip_X1, s.Clip_Y1, s.Clip_X2, s.Clip_Y2);
            if (visible) Plot_Line(x1, y1, x2, y2, Color, ToFile, ToScreen);
        }
        font.Text_Last_X = px;
        font.Text_Last_Y = py;
    });
}

float Measure_Vector_Text(const std::string& Text, float Size) {
    float widest = 0;
    // Takes pen-up points into account as well, but not the advance after the last character. The
    // result depends on the style in force and is never below 0.
    walk(Text, Size, [&](float fx, float, bool) { widest = std::max(widest, fx); });
    return widest;
}

} // namespace qx::display
