#pragma once
// The status line and the worksheet's place: fitting the worksheet to the view window, the
// fields of the status line, the time field, and the value fields of the cell editors.

namespace qx::display {

// Fits the worksheet between the toolbar and the status line for the view window (limited to an
// aspect of 10:1), sets its user scale and View_Scale, lays out the status fields and the meter,
// and writes the time field.
void Update_Status_Bar();
// Lays out and shows the value fields of the mesh-size or the cell-by-cell editor.
void Show_Cell_Values();

} // namespace qx::display
