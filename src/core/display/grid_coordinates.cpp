/*
 * Turns cell widths into tables of edges, centres and world positions, and finds the cell under a
 * point from the same tables. Locate_Cell relies on the edges, cosine and sine that
 * Calc_Cell_Coordinates stored, so that method has to run first and again after the widths or the
 * rotation change.
 */
#include "core/display/grid_coordinates.h"

#include "core/services/hooks.h"
#include "core/state/state.h"

#include <cmath>

namespace qx::core {

namespace {

// Running edges and centres of one direction: edge(i) = edge(i - 1) + width(i) in single precision,
// centre(i) = edge(i - 1) + width(i) / 2, centre(count + 1) = edge(count).
void fill_edges(std::int32_t count, const VbArray<float, 1>& width, VbArray<float, 1>& edge,
                VbArray<float, 1>& centre) {
    // Widths 10, 20 and 30 give the edges 0, 10, 30, 60 and the centres 0, 5, 20, 45, 60. The
    // centre array therefore needs one index more than the edge array.
    edge(0) = 0.0f;
    centre(0) = 0.0f;
    for (std::int32_t i = 1; i <= count; ++i) {
        edge(i) = edge(i - 1) + width(i);
        centre(i) = edge(i - 1) + width(i) / 2.0f;
    }
    centre(count + 1) = edge(count);
}

// The first cell i (1 to count) with edge(i - 1) <= v <= edge(i), or 0.
std::int16_t scan(std::int32_t count, const VbArray<float, 1>& edge, float v) {
    // Both bounds are inclusive and the first hit wins, so a point on a shared edge belongs to the
    // lower cell: with edges 0, 10, 30 the value 10 gives 1.
    for (std::int32_t i = 1; i <= count; ++i)
        if (edge(i - 1) <= v && v <= edge(i)) return static_cast<std::int16_t>(i);
    return 0;
}

int button_value(int index) {
    if (!hooks().toolbar_button_value) return index == 14 ? 1 : 0;
    return hooks().toolbar_button_value(index);
}

} // namespace

void Calc_Cell_Coordinates() {
    State& s = state();
    const std::int32_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    fill_edges(ncol, s.DELR, s.Column_Edge_X, s.Column_Center_X);
    fill_edges(nrow, s.DELC, s.Row_Edge_Y, s.Row_Center_Y);
    s.Grid_Cos = static_cast<float>(std::cos(static_cast<double>(s.Grid_Rad)));
    s.Grid_Sin = static_cast<float>(std::sin(static_cast<double>(s.Grid_Rad)));
    // Takes the cosine and sine back from their single-precision fields, the same values
    // Locate_Cell uses.
    const double c = s.Grid_Cos, sn = s.Grid_Sin, left = s.Grid_Left, top = s.Grid_Top;
    for (std::int32_t i = 1; i <= ncol; ++i) {
        const double xc = s.Column_Center_X(i);
        for (std::int32_t j = 1; j <= nrow; ++j) {
            const double yc = s.Row_Center_Y(j);
            // Unrotated, with the corner at (0, 60), the local centre (5, 20) lands at (5, 40), as
            // local y runs down.
            s.Cell_World_X(i, j) = static_cast<float>(c * xc + sn * yc + left);
            s.Cell_World_Y(i, j) = static_cast<float>(sn * xc - c * yc + top);
        }
    }
}

void Locate_Cell(float X, float Y, std::int16_t& Col, std::int16_t& Row) {
    const State& s = state();
    const std::int32_t ncol = s.Model_Header.NCOL, nrow = s.Model_Header.NROW;
    Col = 0;
    Row = 0;
    if (button_value(14) == 1) {
        Col = scan(ncol, s.Column_Edge_X, X);
        Row = scan(nrow, s.Row_Edge_Y, Y);
    }
    if (button_value(15) == 1) {
        const float dx = X - s.Grid_Left, dy = Y - s.Grid_Top;
        // Undoes the rotation. The matrix is its own inverse, so the form is the same once the
        // corner is subtracted: (5, -20) unrotated gives (5, 20).
        const float x = dx * s.Grid_Cos + dy * s.Grid_Sin;
        const float y = dx * s.Grid_Sin - dy * s.Grid_Cos;
        // Only a hit overwrites, so with both buttons down a miss here keeps the column found from
        // local coordinates.
        if (const std::int16_t c = scan(ncol, s.Column_Edge_X, x)) Col = c;
        if (const std::int16_t r = scan(nrow, s.Row_Edge_Y, y)) Row = r;
    }
}

void Place_New_Grid(float width, float height) {
    auto& s = state();
    s.Grid_Left = 0;
    // World y runs up, so a top at height puts the lower edge of the grid at 0.
    s.Grid_Top = height;
    s.Grid_Angle = 0;
    s.Model_Header.Sheet_X1 = 0;
    s.Model_Header.Sheet_Y1 = 0;
    s.Model_Header.Sheet_X2 = 2 * width;
    s.Model_Header.Sheet_Y2 = 2 * height;
}

} // namespace qx::core
