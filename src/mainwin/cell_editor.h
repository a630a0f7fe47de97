#pragma once
// The cell editor of the main window: entering it for a dataset (with the backups of the dataset
// files), the layer box, leaving it with its save question, mesh-size editing, and the worksheet's
// keyboard and double-click.

#include "structure/grid_refinement.h"
#include "writer/ghe_generator.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qx::mainwin {

class kdwin;

// Windows and procedures of other subsystems that the editor calls; each does nothing while empty
// (the stress-period dialog then answers "Leave Editor"). The stress-period dialog and the grid
// refinement are filled from the start; tests replace them.
struct Editor_Stand_Ins {
    // The stress-period dialog: sets Period_Dialog_Result and, for "Edit Data", Current_Period.
    std::function<void()> Transient_data;
    // Builds the grid and every dataset on the refinement factors (structure::Build_Grid_Refinement)
    // before the mesh-size editor's Yes writes anything: nothing when a limit or the size question
    // refused it; raises, naming it, for a dataset that cannot be read or built. The Yes puts what
    // it built in place with the files it writes itself, as one change.
    std::function<std::unique_ptr<structure::Refinement_Change>(bool showPanel)> Build_Grid_Refinement;
    // The ground-heat-exchanger model read from its exchanger file before the Yes writes anything
    // (writer::Read_Ghe_Model); nothing when refused (said).
    std::function<std::optional<writer::Ghe_Model>()> Read_Ghe_Model;
    // The quick search-and-modify dialog of a Ctrl click in cell editing, showing the values of the
    // clicked cell (column, row; 0 when the click was outside the grid).
    std::function<void(int column, int row)> Modify_cell_value_form;
};
Editor_Stand_Ins& editor_stand_ins();

// Opens the editor for the datasets of the parameter descriptor. A second call while the editor is
// open for the same dataset reloads it for Current_Period without new backups; for another
// dataset (or during mesh-size editing) it raises 5 and changes nothing.
void Edit_data_for(const std::string& Title, float DefaultValue);

// File > Leave Editor: saves the shown layer, offers the stress-period dialog, asks whether to keep
// the changes and ends the editor (Leave_Cancelled tells whether it stayed open).
void File_Leave_Editor_Click();

// The current-layer box.
void layer_spin_edit_GotFocus();
void layer_spin_edit_KeyDown(int KeyCode, int Shift);
void layer_spin_edit_LostFocus();

// Grid > Mesh Size: the model dimension dialog for a model without a mesh, then mesh-size editing.
void grid_mesh_size_Click();

// The worksheet's keys (key codes as the original's, shift state 1 Shift, 2 Ctrl, 4 Alt, summed)
// and its double click.
void model_worksheet_KeyDown(int KeyCode, int Shift);
void model_worksheet_KeyUp(int KeyCode, int Shift);
void model_worksheet_DblClick();

// The worksheet's mouse: Button 1 left, 2 right, 4 middle (a move: the held buttons), Shift as for
// the keys, X and Y in the worksheet's scale.
void model_worksheet_MouseDown(int Button, int Shift, float X, float Y);
void model_worksheet_MouseMove(int Button, int Shift, float X, float Y);
void model_worksheet_MouseUp(int Button, int Shift, float X, float Y);
// Escape or a loss of focus during a drag: its feedback is erased, nothing is applied, the pointer
// is free again.
void Abandon_Worksheet_Drag();

// Connects File > Leave Editor, Grid > Mesh Size and the layer box's events.
void Connect_Cell_Editor(kdwin& window);

} // namespace qx::mainwin
