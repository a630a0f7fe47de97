/*
 * Resets the shared state for display and editing in one straight run, with two calls through the
 * hooks to the main window. The first of them can create the window and run its load code in
 * mid-run, so the order of the assignments matters. Colours and switches set before it are there
 * for that code to use, while fields assigned after it end with the values given here.
 */
#include "core/display/default_settings.h"

#include "core/services/hooks.h"
#include "core/state/state.h"

#include <cmath>

namespace qx::core {

namespace {

// Red takes the low byte: rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is 255 * 65536 = 16711680. Each
// part must lie in 0 to 255, or it spills into the next colour.
constexpr std::int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// True is -1, not 1; Status_Cell_Value_Text, for one, compares its cursor flag with exactly -1.
constexpr std::int16_t kTrue = -1;

// Colours of the map overlay slots 1 to 8.
constexpr std::int32_t kMapSlotColor[9] = {0,
                                           rgb(0, 0, 128),
                                           rgb(0, 128, 0),
                                           rgb(0, 128, 128),
                                           rgb(128, 0, 0),
                                           rgb(128, 0, 128),
                                           rgb(128, 128, 0),
                                           rgb(192, 192, 192),
                                           rgb(128, 128, 128)};

// Worksheet drawing properties: fill style solid, drawing mode copy pen.
constexpr int kFillSolid = 0;
constexpr int kDrawCopyPen = 13;

} // namespace

void Set_Default_Settings() {
    State& s = state();

    s.No_Modpath_Anyway = kTrue;
    s.BaseMap_Shown = 0;
    s.Current_Column = 1;
    s.Current_Row = 1;
    s.Mouse_Column = 1;
    s.Mouse_Row = 1;

    // Must be set before the drawing hook below, which receives this colour as an argument.
    s.Color_Background = rgb(255, 255, 255);
    s.Color_Mesh = rgb(192, 192, 192);
    s.Color_Inactive_Cell = rgb(128, 128, 128);
    s.Color_FixedHead_Cell = rgb(0, 0, 128);
    s.Color_Ghb_Cell = rgb(64, 64, 0);
    s.Color_Discharge_Well = rgb(255, 0, 0);
    s.Color_Recharge_Well = rgb(0, 0, 255);
    s.Color_Drain = rgb(255, 255, 128);
    s.Color_River = rgb(0, 255, 255);
    s.Color_Horizontal_Flow_Barriers = rgb(0, 0, 0);
    s.Color_Contours = rgb(255, 0, 0);

    s.Show_Mesh = kTrue;
    s.Show_Inactive_Cell = kTrue;
    s.Show_Fixedhead_Cell = kTrue;
    s.Show_Ghb_Cell = kTrue;
    s.Show_Discharge_Well = kTrue;
    s.Show_Recharge_Well = kTrue;
    s.Show_Drain = kTrue;
    s.Show_River = kTrue;
    s.Show_Horizontal_Flow_Barriers = kTrue;
    s.Show_Zones = 0;
    s.Show_Bores = kTrue;
    s.Show_Contours = 0;
    s.Show_Ignore_Inactive = kTrue;

    // The first touch of the main window: creates and loads it when it does not exist yet.
    hooks().set_worksheet_drawing(kFillSolid, rgb(0, 0, 255), kDrawCopyPen, s.Color_Background);

    s.View_X1 = 0;
    s.View_Y1 = 0;
    s.Layer_Text_Changed = 0;
    s.Cell_Cursor_Shown = 0;
    s.Left_Button_Held = 0;
    s.Middle_Button_Held = 0;
    s.Trace_Shown = 0;
    s.Maps_Dialog_Cancelled = 0;
    // Matches none of the cases 0, 1 and 2 in Status_Cell_Value_Text, so that method writes no
    // label while this value stands.
    s.Editor_State = -1;
    s.Simulation_Mode = 1;
    s.Current_Layer = 1;
    // Follows the assignment of Current_Layer because the text is made from it.
    hooks().set_layer_box_text(std::to_string(s.Current_Layer));

    s.DXF_Map_List.redim({0, 8});
    for (int slot = 1; slot <= 8; ++slot) {
        Map_Overlay& m = s.DXF_Map_List(slot);
        m.Factor = 1;
        m.Color = kMapSlotColor[slot];
    }

    s.Current_Period = 1;

    // Format and type are set on each call, but the file name only when there is a model path;
    // without one the earlier name stays.
    s.Plot_Format_Name = "DXF";
    s.Plot_Output_Type = 0;
    // The plot file sits beside the model under the model's own spelling: a lower-cased path
    // would name another folder.
    if (!s.Model_Path_Name.empty()) s.Plot_File_Name = Model_Stem() + ".dxf";

    s.Zone_Digitizing = 0;
    s.Zone_Count = 0;
    s.Zone_Record_Size = 390;
    // Comes to 7820. The 390 is repeated here as a literal, so a change of Zone_Record_Size has to
    // be made in both lines.
    s.Zone_Block_Size = 20 * 390 + 20;

    // The arc tangent of 1 is a quarter of pi. Each constant is computed in double and narrowed
    // once, so the other two do not inherit the rounding of Pi_Value.
    s.Pi_Value = static_cast<float>(4 * std::atan(1.0));
    s.Two_Pi = static_cast<float>(8 * std::atan(1.0));
    s.Deg_To_Rad = static_cast<float>(4 * std::atan(1.0) / 180);

    s.Trace_Ignore_Inactive = kTrue;
    s.Color_Min_Trace = rgb(0, 0, 255);
    s.Color_Max_Trace = rgb(0, 0, 0);
    s.Max_Observations = 10000;

    s.Curve_Plot_Calculated = kTrue;
    s.Curve_Plot_Observed = 0;
    s.Curve_Plot_H_Gird = kTrue;
    s.Curve_Plot_V_Gird = kTrue;
    s.Curve_AutoAdjustMinMax = kTrue;
}

} // namespace qx::core
