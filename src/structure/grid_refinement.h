#pragma once
// Grid refinement (module REFINE): divides every column, row and layer into as many equal parts as
// its factor (Refine_Col, Refine_Row, Refine_Lay) says, carries widths, the layer table and the
// observation points onto the new grid, rewrites the grid files and then carries every dataset
// file and its polygon-zone file onto the finer grid.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::structure {

// The refinement state that the transfer of the datasets reads. Kept until the next refinement.
struct Refinement_State {
    std::int16_t Refine_Old_NCOL = 0, Refine_Old_NROW = 0, Refine_Old_NLAY = 0;
    // The factors over 0 To the old counts (element 0 is 0).
    std::vector<std::int32_t> Factor_Col, Factor_Row, Factor_Lay;
    // Running sums over 0 To the old counts: element i = the last new column (row, layer) of old i.
    std::vector<std::int32_t> Refine_Last_Col, Refine_Last_Row, Refine_Last_Lay;
    // Over 0 To the new counts: the old column (row, layer) that holds each new one.
    std::vector<std::int32_t> Refine_Parent_Col, Refine_Parent_Row, Refine_Parent_Lay;
};
Refinement_State& refinement_state();

// The messages of the refinement.
inline constexpr char kRefineTooManyCells[] =
    "The total number of cells will exceed 250000. The grid refinement cannot be processed.";
inline constexpr char kRefineTooManyLayers[] =
    "The total number of layers of the refined grid exceeds 80. The grid refinement cannot be processed.";
inline constexpr char kRefineTooManyColumns[] =
    "The refined grid would have more than 32767 columns or rows. The grid refinement cannot be processed.";
inline constexpr int kRefineMaxLayers = 80;

// The size question of a refined grid of `cells` cells, asked above 100000 cells.
std::string Refinement_Size_Question(float cells);

// Looks up every dataset file (array and zone file) that the refinement reads, before anything
// changes: raises a Refusal naming the first that is there but cannot be read (a link out of the
// model folder, the folder swapped, no regular file). Missing files are no failure.
void Check_Refinement_Datasets();

// Refines the grid by the factors of the mesh-size editor, then resets every factor to 1.
// `showPanel` decides whether the status-line fields 0 to 3 are shown again at the end. A dataset
// that cannot be read (Check_Refinement_Datasets) refuses the whole of it: it is named, and the
// grid, the factors and every file stay as they were.
void Do_Grid_Refinement(bool showPanel = true);

// Carries dataset `i_number` (its array file, then its zone file) onto the refined grid. Each file
// is built beside the original and replaces it only when complete. Returns false when a failure
// left the dataset on the old grid; true when it was carried or there was nothing to carry.
bool Transfer(std::int16_t i_number);

// "The following datasets were left on the old grid: ..." for the datasets that failed.
std::string Refinement_Left_Message(const std::vector<std::int16_t>& datasets);

} // namespace qx::structure
