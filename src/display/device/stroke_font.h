#pragma once
// The stroke font: labels drawn as line strokes through the plot primitives, so they scale with
// the model, turn with the grid, are clipped to the view and reach HPGL and DXF files as lines.
// The font is read once from "SCREEN.FON" in the program folder.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::display {

struct StrokeFont {
    std::int16_t Glyph_Count = 0;
    VbArray<std::int16_t, 1> Glyph_Code{{0, 95}};
    VbArray<std::int16_t, 1> Glyph_Start{{0, 95}};
    VbArray<std::int16_t, 1> Glyph_Stroke_Count{{0, 95}};
    VbArray<std::int16_t, 1> Glyph_Width{{0, 95}};
    VbArray<std::int16_t, 1> Glyph_Strokes{{0, 1048}};
    VbArray<std::int16_t, 1> Char_Glyph{{0, 256}};
    // Text style.
    float Text_Aspect = 0, Text_Angle_Sin = 0, Text_Angle_Cos = 0, Text_Slant_Sin = 0, Text_Slant_Cos = 0;
    float Text_Spacing = 0, Text_Scale_X = 0, Text_Scale_Y = 0;
    float Text_Last_X = 0, Text_Last_Y = 0; // Text_Last_Point
};
StrokeFont& stroke_font();
void reset_stroke_font();

// Builds the font tables from "SCREEN.FON" in the program folder. A missing file leaves every
// character on the empty glyph (text draws nothing); so does a short or non-numeric file, or one
// with a character code outside 0 to 256, with every table zero. Never raises.
void Load_Vector_Font();
// Aspect (factor on font y), Angle (direction of the line) and Slant in degrees, Spacing (factor on
// the advance).
void Set_Text_Style(float Aspect, float Angle, float Slant, float Spacing);
// One transformed stroke point of a glyph (StrokeNo from 1).
void Decode_Glyph_Point(std::int16_t StrokeNo, std::int16_t GlyphNo, float& OutX, float& OutY,
                        std::int16_t& PenDown, float AdvX, float AdvY, float Size);
// Draws Text (UTF-8) with its origin at (X, Y) and height Size through Plot_Line, clipped to the
// clip rectangle; FromWorld converts the points from real-world to local coordinates.
void Plot_Vector_Text(const std::string& Text, float X, float Y, float Size, std::int16_t FromWorld,
                      std::int32_t Color, std::int16_t ToFile, std::int16_t ToScreen);
// The drawn width of Text at height Size, along x from the origin.
float Measure_Vector_Text(const std::string& Text, float Size);

// The glyph of one character of UTF-8 text: by its Windows-1252 byte; glyph 32 for a character
// without one.
std::int16_t Glyph_Of(std::string_view utf8_character);

} // namespace qx::display
