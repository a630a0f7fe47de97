#pragma once
// The boundary of the mass balance (window FloWeiPa): the ticked monitoring cells become
// Balance_Points with the area of their face normal to the flow direction.

#include <string>
#include <vector>

namespace qx::viewers {

// One row of the mass-balance window's table as the boundary reads it.
struct Boundary_Row {
    bool use = false;
    std::string name;
    double i = 0, j = 0, k = 0; // the cell's "i", "j" and "k" values
    std::string file_no;
};

// Layerdicke: the thicknesses of layers 1 to NLAY (index 0 unused) from the model's layer file.
std::vector<float> Layerdicke();

// The area of the face of cell (i, j, k) normal to the direction (0 x, 1 y, 2 z): on a horizontal
// grid j is the row and k the layer, on the others j the row (DELC) and k the section (layer file).
// A column, row or layer outside the grid raises 9.
double Face_Area(int i, int j, int k, int direction, const std::vector<float>& thickness);

// Get_Balance_Boundary: Balance_Points(1 to n) from the ticked rows in row order (cells as 16-bit
// integers), the layer file read once; returns n, the boundary count.
int Get_Balance_Boundary(const std::vector<Boundary_Row>& rows, int direction);

} // namespace qx::viewers
