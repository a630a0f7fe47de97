#pragma once
// Coordinate tables of the grid and the cell under a worksheet point.
//
// Local coordinates start at the outer upper-left corner of cell (1, 1), x along the columns and y
// down the rows. World coordinates have y to the north; the grid's upper-left corner lies at
// (Grid_Left, Grid_Top) and the grid is turned counter-clockwise by Grid_Rad about it:
// X = Grid_Left + c x + s y, Y = Grid_Top + s x - c y.

#include <cstdint>

namespace qx::core {

// Rebuilds Column_Edge_X, Row_Edge_Y, Column_Center_X, Row_Center_Y, Grid_Cos, Grid_Sin and
// Cell_World_X/Y from DELR, DELC and the grid position. The arrays must already have their bounds;
// a missing or short one raises 9.
void Calc_Cell_Coordinates();

// Places a new grid of the given extent: its upper-left corner at (0, height), not turned, and the
// worksheet over twice its width and height.
void Place_New_Grid(float width, float height);

// The column and row under the point (X, Y), 0 where there is none. The point is in local
// coordinates while toolbar button 14 ("model grid") is down and in world coordinates while button
// 15 ("full extent") is down; without a toolbar button 14 counts as down.
void Locate_Cell(float X, float Y, std::int16_t& Col, std::int16_t& Row);

} // namespace qx::core
