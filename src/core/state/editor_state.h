#pragma once
// Editor state of the main window and the state of the shared dialogs and modes.

#include <cstdint>
#include <string>

#include "platform/vb_array.h"

namespace qx::core {

struct EditorState {
    std::int16_t Editor_State = 0;       // -1 none, 0 mesh-size, 1 cell-by-cell, 2 zone editing
    std::int16_t Edit_Dataset = 0;       // dataset number being edited
    std::int16_t Layer_Text_Changed = 0; // flag: the current-layer box was typed into, not committed
    std::int16_t Current_Layer = 0;
    std::int16_t Current_Period = 0;
    std::int16_t Current_Column = 0, Current_Row = 0; // cursor cell
    std::int16_t Mouse_Column = 0, Mouse_Row = 0;     // cell under the mouse pointer
    VbArray<float, 3> Layer_Data; // (0 To NCOL, 0 To NROW, 1 To Data_Layer_Count): edited dataset
    std::int16_t Data_Layer_Count = 0;
    std::string Edit_Parameter_Title;
    std::string Edit_Value_Label, Edit_Value_Label_2, Edit_Value_Label_3;
    std::string Edit_Value_Range_Text;
    std::int16_t Edit_Integer_Values = 0;  // flag: zone loading and saving are allowed
    std::int16_t Edit_Values_Per_Cell = 0; // kind of dataset: 1, 16 or 17
    std::int16_t Edit_Show_Period = 0;     // flag: the edited dataset varies by stress period
                                           // (the status line's period field; Edit_Time_Dependent)
    std::int16_t Edit_Transient = 0;       // flag: one layer set per stress period; leaving offers
                                           // the stress-period dialog
    std::int16_t Backup_Pending = 0;       // flag: the next editor start makes the backups
    std::int16_t Mineral_Edit_Active = 0;  // flag: the mineral-per-cell dialog opened the editor
    std::int16_t Saved_Show_Mesh = 0;      // Show_Mesh as it was before mesh-size editing
    std::int16_t Digitizer_Active = 0;     // flag: worksheet clicks digitize points
    std::int16_t Leave_Cancelled = 0;      // flag: the user kept the editor open when asked to leave
    std::int16_t Left_Button_Held = 0;     // flag: the left button went down on the worksheet
    std::int16_t Middle_Button_Held = 0;   // flag: the middle button went down on the worksheet
    std::int16_t Pointer_Moved = 0;        // flag: the pointer moved since the last press
    std::int16_t Grid_Drag_Active = 0;     // flag: a rotation or shift of the grid is under way
    float Drag_X1 = 0, Drag_Y1 = 0, Drag_X2 = 0, Drag_Y2 = 0; // start and current point of it
    std::int16_t Zoom_Drag_Active = 0;                        // flag: a zoom rectangle is drawn
    float Zoom_X1 = 0, Zoom_Y1 = 0, Zoom_X2 = 0, Zoom_Y2 = 0; // its corners
    float Copied_Column_Width = 0, Copied_Row_Height = 0;     // taken by "cell copy on/off" (mesh size)
    VbArray<float, 1> Copied_Cell_Values{{0, 20}};            // taken by "cell copy on/off" (cell values)
};

struct SharedModes {
    VbArray<std::int16_t, 1> Parameter_Array_No{{0, 20}}; // dataset numbers chosen for editing or display
    std::int16_t First_Parameter_Index = 0, Last_Parameter_Index = 0; // used entries of Parameter_Array_No
    VbArray<std::int16_t, 1> Period_Data_Flags{{1, 1000}};            // per period: the file holds own values
    VbArray<std::int16_t, 1> Period_Use_Flags{{1, 1000}}; // per period: -1 own, -2 own unused, 0 none
    std::int16_t Cell_Cursor_Shown = 0;                   // flag; only exactly -1 counts as shown
    std::int16_t Mesh_Edit_Flag = 0;                      // flag
    std::int16_t Resize_Pending = 0;                      // flag
    std::int16_t Dialog_OK = 0;                           // flag; -1 until a validated OK
    std::int16_t Dialog_Cancelled = 0;                    // flag: the model dialog was left without OK
    std::int16_t Period_Dialog_Result = 0;          // stress-period dialog: 1 edit, 2 copy, 3 cancel, 4 leave
    float OneValue_Value = 0;                       // the column value dialog's confirmed value
    VbArray<float, 1> Entered_Cell_Values{{0, 20}}; // values last confirmed in a value dialog
    // Digitized points 1 To Digitize_Count of the fixed tables 0 To 10000.
    std::int16_t Digitize_Index = 0; // point under the pointer, 0 when none
    std::int16_t Digitize_Count = 0;
    float Digitize_Value = 0; // value that new points receive
    VbArray<float, 1> Digitize_X{{0, 10000}};
    VbArray<float, 1> Digitize_Y{{0, 10000}};
    VbArray<float, 1> Digitize_Z{{0, 10000}};
    VbArray<std::int16_t, 1> Digitize_Layer{{0, 10000}};
    // A digitizer press: the point it holds (0 none) with its place and layer at the press.
    std::int16_t Point_Drag_Active = 0, Point_Moved = 0; // flags
    std::int16_t Grabbed_Point = 0, Grabbed_Point_Layer = 0;
    float Grabbed_Point_X = 0, Grabbed_Point_Y = 0;
    std::string New_Label_Text;              // the label dialog's text
    std::int16_t Apply_Parameter_Choice = 0; // the apply dialog's choice, from 1; 0 none
    std::int16_t Redraw_Mode = 0;            // flag
    std::int16_t Spectrum_Caller = 0;        // colour pair the spectrum dialog edits
    std::int16_t Contour_Parameter = 0;      // slice the contour display works on
    std::int16_t Contour_Range_Mode = 0;     // copy of the contour options' "Ignore inactive cells"
    std::int16_t Value_Display_Mode = 0;     // model-file key ISOTHERM of MTRCT2
    std::int16_t Value_Display_Flag = 0;     // model-file key REACTION of MTRCT2
};

} // namespace qx::core
