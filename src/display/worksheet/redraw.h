#pragma once
// The worksheet redraw: the layers of the picture in their order, the model grid with its progress
// display, the two clears, the redraw after a resize, and the bore and point markers.

#include <cstdint>

namespace qx::display {

// Rebuilds the whole worksheet; with ResetView the view window first becomes the full extent of
// the shown view.
void Redraw_Worksheet(std::int16_t ResetView);
// Mesh lines, boundary and package cells, bores and digitized points of the shown layer, with the
// progress display in the status line. Layer is not used.
void Draw_Model_Grid(std::int16_t Layer, std::int16_t ResetTrace, std::int16_t ClearFirst);
// Clears what was drawn outside the persistent picture.
void Clear_Worksheet_Transient();
// Clears the whole worksheet, persistent picture included (the background picture stays).
void Clear_Worksheet_Persistent();
// After the main window's controls were resized: redraws what the resize lost.
void CSForm1_Event10();
// The marker of one point given in real-world coordinates, with its value as a label when
// WithLabel; on the screen only when Transient.
void Draw_Point_Marker(float X, float Y, float Value, std::int16_t Layer, std::int32_t Color,
                       std::int16_t WithLabel, std::int16_t Transient);
// Markers and names of the bores of the shown layer.
void Draw_Bores(std::int16_t Persistent);
// Direction of a dragged line, limited to -90 to 90 degrees (truncated to hundredths).
void Get_Line_Angle(float X1, float Y1, float X2, float Y2, float& AngleDeg, float& AngleRad);

} // namespace qx::display
