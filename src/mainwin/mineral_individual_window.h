#pragma once
// The mineral-per-cell dialog as the main window runs it: its Edit hands one mineral's
// distribution to the cell editor, and leaving the editor shows the dialog again.

namespace qx::mainwin {

// Shows `MineralIndividual` loaded afresh; when the user chose Edit, opens the cell editor for the
// mineral's distribution.
void Show_MineralIndividual_Window();

// The leave command's re-show: the dialog with its lists as they were, Edit handled as above.
void Reshow_MineralIndividual();

} // namespace qx::mainwin
