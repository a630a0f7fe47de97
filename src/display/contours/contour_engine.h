#pragma once
// The contour engine: a colour fill between consecutive levels of Contour_Table and the lines of
// every level, traced through the cell centres from edge crossing to edge crossing, with labels
// written along them in the stroke font. Everything goes through the plot primitives, so the same
// code draws on the worksheet and into a plot file.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::display {

// The most points of one traced piece (indices 0 to kMaxPiecePoint) and labels on one piece.
inline constexpr int kMaxPiecePoint = 10000;
inline constexpr int kMaxPieceLabels = 300;

// Values of the contour dialogs and the tracer's per-piece results.
struct ContourEngineState {
    std::int16_t First_Labelled = 0, Label_Frequency = 0;         // last accepted label choice
    float Contour_Min = 0, Contour_Max = 0, Contour_Interval = 0; // last accepted level range
    std::int16_t Trace_Side = 0;     // square entered next: <0 lower, >0 upper, 0 not chosen
    std::int16_t High_Side_Left = 0; // flag: higher values left of the piece's direction
    int Labels_Placed = 0;           // labels of the last piece drawn
};
ContourEngineState& contours();
void reset_contours();

// Draws the fill and the lines of all levels of the shown layer; Clear clears the worksheet first.
void Draw_Contours(std::int16_t Clear);
// Paints every cell whose value lies in a band between two consecutive levels (reads Layer_Data).
void Fill_Contours(const VbArray<float, 3>& Data);
// Traces and draws all lines of one level over the given nodes.
void Contour_Level(const VbArray<float, 3>& Data, float Level, const VbArray<float, 1>& X,
                   const VbArray<float, 1>& Y, std::int16_t First_Column, std::int16_t Last_Column,
                   std::int16_t First_Row, std::int16_t Last_Row, std::int32_t Line_Color, float Label_Height,
                   float Label_Spacing, std::int16_t Label_On);
// Draws points 0 to Last_Index as a line with labels.
void Draw_Contour_Line(const float* Points_X, const float* Points_Y, int Last_Index, float Level,
                       std::int32_t Line_Color, float Label_Height, float Label_Spacing,
                       std::int16_t Label_On);
// Direction from (X1, Y1) to (X2, Y2) in degrees, above -90 and up to 270.
float Label_Angle(float X1, float Y1, float X2, float Y2);
// The text of a label of Level: prefix, the number by the label style, suffix.
std::string Contour_Label_Text(float Level);

// Test access: every piece handed to Draw_Contour_Line is also given here when set.
struct ContourPieceSink {
    virtual ~ContourPieceSink() = default;
    virtual void piece(const float* x, const float* y, int last) = 0;
};
void set_contour_piece_sink(ContourPieceSink* sink);

} // namespace qx::display
