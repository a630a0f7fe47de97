#pragma once
// The digitized-points file (model stem + ".{d}"): line 1 the count as a number field (" 5 "),
// then one line per point: layer, x, y and value, each as its sign-blank decimal text, in print
// zones of 14 columns. Readers take the numbers separated by blanks, commas or line ends.

namespace qx::core {

// Loads Digitize_X, Digitize_Y, Digitize_Z and Digitize_Layer from the file of the open model. A
// missing file gives Digitize_Count 0. Only complete points (all four numbers) are taken, at most
// 10000, whatever count the file states (a negative or too large one, or fewer points than it
// says); Digitize_Count becomes their number and the rest of the table is cleared.
void Read_Digitized_Points();

// Writes the table to the file (replacing it whole) when the dataset being edited
// (Parameter_Array_No(1)) is 97, the digitizer dataset; otherwise nothing. A failed write raises
// its error and leaves the old file.
void Write_Digitized_Points();

} // namespace qx::core
