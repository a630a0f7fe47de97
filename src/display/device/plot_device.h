#pragma once
// The plot device layer: one set of drawing primitives that draw on the worksheet and, while a
// plot file is written (Plot_Output_Type true), write the same element as HPGL commands or DXF
// entities. Arguments are local grid coordinates unless stated; colours are red + 256 * green +
// 65536 * blue. ToFile and ToScreen are flags (-1 true).

#include "platform/canvas.h"

#include <cstdint>
#include <span>

namespace qx::display {

// Device state besides the shared Plot_* variables of the display state.
struct PlotDeviceState {
    std::int16_t DXF_Color_Index = 0;  // DXF colour number of the drawing colour; 0 none chosen
    std::int16_t Plot_File_Number = 0; // non-zero while a plot file is open
};
PlotDeviceState& plot_device();
// Closes a plot file left open and puts the device state back to program start (tests).
void reset_plot_device();

// The worksheet as drawing surface.
Canvas& worksheet();
// Which view the worksheet shows: toolbar button 14 (local) or 15 (real world) is down.
bool local_view_shown();
bool world_view_shown();

// Starts Plot_File_Name and writes the header of the format. The file is written beside its
// target, which stays as it was until the file is closed. A name that cannot be written raises
// its error (76 no such folder, 70 no permission, 75 ...).
void Open_Plot_File();
// Writes the trailer, closes the file and sets Plot_Output_Type false, always; then puts the file
// in the place of its target, or, when a write failed, leaves the target as it was and raises the
// first failure (57 device error, 61 disk full).
void Close_Plot_File();
// Drops a plot file left open, leaving its target as it was, and sets Plot_Output_Type false.
void Discard_Plot_File();
void Select_Plot_Color(std::int32_t Color);
void Plot_Line(float X1, float Y1, float X2, float Y2, std::int32_t Color, std::int16_t ToFile,
               std::int16_t ToScreen);
void Plot_Vertex(float X, float Y, std::int32_t Color, std::int16_t ToFile, std::int16_t ToScreen);
void Plot_Circle(std::int16_t FillStyle, float X, float Y, float R, std::int16_t ToFile, std::int32_t Color);
void Plot_Solid(float X1, float Y1, float X2, float Y2, std::int32_t Color);
void Plot_Filled_Cell(std::int16_t Col, std::int16_t Row, std::int32_t Color);
// Corners 1 to 4 in the coordinates of the current view (index 0 unused).
void Fill_Polygon_Screen(const float Xs[5], const float Ys[5], std::int32_t Color);
// Many elements of one colour at once. The plot-file part of Plot_Line and of Plot_Solid, written
// element by element as they come; and the worksheet part of many lines, boxes or polygons, drawn as
// one batch (as Plot_Line's, Plot_Solid's and Fill_Polygon_Screen's worksheet part of each).
void Plot_Line_File(float X1, float Y1, float X2, float Y2, std::int16_t ToFile);
void Plot_Solid_File(float X1, float Y1, float X2, float Y2);
void Plot_Lines_Screen(std::span<const Canvas::Rect> Lines, std::int32_t Color);
void Plot_Solids_Screen(std::span<const Canvas::Rect> Boxes, std::int32_t Color);
// Pixel runs on the worksheet (pixels of the device, no plot file).
void Plot_Pixel_Runs_Screen(std::span<const Canvas::PixelRun> Runs, std::int32_t Color);
struct PolygonCorners {
    float xs[5], ys[5];
};
void Fill_Polygons_Screen(std::span<const PolygonCorners> Polygons, std::int32_t Color);
void Draw_Arc_Screen(float X, float Y, float R, float StartAngle, float EndAngle, std::int32_t Color);
void Draw_Point_Screen(float X, float Y, std::int32_t Color);

// Cuts the rectangle with smaller corner (X1, Y1) and larger corner (X2, Y2) to the window: the
// result is their intersection, Visible -1 when it is not empty (bounds included), else 0 with the
// corners unchanged.
inline void Clip_Rectangle(std::int16_t& Visible, float& X1, float& Y1, float& X2, float& Y2, float XMin,
                           float YMin, float XMax, float YMax) {
    const float x1 = X1 < XMin ? XMin : X1, y1 = Y1 < YMin ? YMin : Y1;
    const float x2 = XMax < X2 ? XMax : X2, y2 = YMax < Y2 ? YMax : Y2;
    if (x1 <= x2 && y1 <= y2) {
        X1 = x1;
        Y1 = y1;
        X2 = x2;
        Y2 = y2;
        Visible = -1;
    } else {
        Visible = 0;
    }
}
void Rotate_Point(float CosA, float SinA, float Xc, float Yc, float X, float Y, float& Xr, float& Yr);

// The DXF coordinates of a local point: placed at the grid position and turned by the grid angle.
void Local_To_World(float x, float y, float& X, float& Y);
// And back.
void World_To_Local(float X, float Y, float& x, float& y);

} // namespace qx::display
