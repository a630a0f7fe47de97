#pragma once
// The work of the model dimension dialog without its window: the checks of its five boxes and what
// its OK stores and writes.

#include "platform/ui.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qx::structure {

// The texts of the dialog's boxes.
struct Grid_Number_Texts {
    std::string Number_of_Columns = "30", Column_size = "100";
    std::string Number_of_Rows = "30", Row_Size = "100";
    std::string Number_of_Layers = "1";
};

// The values that passed the checks.
struct Grid_Number_Values {
    std::int16_t NCOL = 0, NROW = 0, NLAY = 0;
    float Column_size = 0, Row_Size = 0;
};

// A refused entry: the message and the box that gets the focus (its control name; empty for none).
struct Grid_Number_Refusal {
    std::string text, title;
    MsgIcon icon = MsgIcon::Exclamation;
    std::string focus;
};

// The most layers a grid may have (the same limit as the grid refinement's).
inline constexpr int kMaxLayers = 80;

// Checks all five boxes before anything changes: the column size, the row size (each read, taken
// to single precision and above 0), then the three counts (each rounded half to even, from 1 to one
// below the 16-bit limit, the layers to kMaxLayers) and the grid's size in memory. A count above the
// most its box takes is refused as too large, naming its box as the dialog shows it and the numbers
// the box takes (Number of columns: "32767" is too large; it takes numbers from 1 to 32766.; Number of
// layers, or of cross sections: "81" is too large; it takes numbers from 1 to 80.); a count below 1
// with "Please enter a positive value.".
// Fills `values` and gives nothing when every box passes.
std::optional<Grid_Number_Refusal> Grid_Number_Check(const Grid_Number_Texts& texts,
                                                     Grid_Number_Values& values);

// OK after the checks passed: the orientation prefix of the title; for orientations 2 and 3 layer 1
// confined and 1 m thick and ".l" written with the new layer count; the new grid of uniform widths
// with its position (Grid_Left 0, Grid_Top the total height, no rotation) and worksheet extent; its
// coordinates; ".xy" and the model file's counts; the layer table read again (layers that ".l" does
// not hold get the defaults). A failed write raises to the caller and leaves the grid, its position
// and the layer table as they were.
void Grid_Number_Save(const Grid_Number_Values& values);

} // namespace qx::structure
