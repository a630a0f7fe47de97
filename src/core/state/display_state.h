#pragma once
// Display state of the worksheet: colours, switches, the visible window, the clip rectangle, the
// map overlays, the colour table, the boundary arrays of the shown layer and the plot output.

#include <array>
#include <cstdint>
#include <string>

#include "core/state/boundary_codes.h"
#include "platform/vb_array.h"

namespace qx::core {

// One map overlay slot, fields in the order of the model file's keys.
struct Map_Overlay {
    std::string File;         // FILE#
    float Shift_X = 0;        // SHIFT_X
    float Shift_Y = 0;        // SHIFT_Y
    float Factor = 0;         // FACTOR
    std::int32_t Color = 0;   // COLOR, packed colour
    std::int16_t Display = 0; // DISPLAY, flag
    friend bool operator==(const Map_Overlay&, const Map_Overlay&) = default;
};

// One entry of the DXF colour table: fractions from 0 to 1.
struct PaletteEntry {
    float red = 0, green = 0, blue = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

struct DisplayState {
    // Worksheet colours (packed colour values).
    std::int32_t Color_Background = 0, Color_Mesh = 0, Color_Inactive_Cell = 0, Color_FixedHead_Cell = 0;
    std::int32_t Color_River = 0, Color_Drain = 0, Color_Discharge_Well = 0, Color_Recharge_Well = 0;
    std::int32_t Color_Ghb_Cell = 0, Color_Horizontal_Flow_Barriers = 0, Color_Bores = 0, Color_Contours = 0;
    std::int32_t Color_Reservoir = 0, Color_Digi_Points = 0, Color_FixedConc_Cell = 0, Color_Chd = 0;
    std::int32_t Color_Tvsc = 0, Color_Min_Trace = 0, Color_Max_Trace = 0;

    // Display switches (flags).
    std::int16_t Show_Mesh = 0, Show_Inactive_Cell = 0, Show_Fixedhead_Cell = 0, Show_Ghb_Cell = 0;
    std::int16_t Show_Discharge_Well = 0, Show_Recharge_Well = 0, Show_Drain = 0, Show_River = 0;
    std::int16_t Show_Horizontal_Flow_Barriers = 0, Show_Zones = 0, Show_Bores = 0, Show_Contours = 0;
    std::int16_t Show_Ignore_Inactive = 0, Show_Reservoir = 0, Show_Digi_Points = 0, Show_Fixedconc_Cell = 0;
    std::int16_t Show_Time_Variant_Specified_Head = 0, Show_Time_Variant_Specified_Conc = 0;
    std::int16_t Show_Fill_Contours = 0, Show_Contour_Lines = 0, Show_Displayfullextent = 0;

    // Visible window and clip rectangle, world units.
    float View_X1 = 0, View_Y1 = 0, View_X2 = 0, View_Y2 = 0;
    float View_Width = 0, View_Height = 0, View_Scale = 0;
    float Clip_X1 = 0, Clip_Y1 = 0, Clip_X2 = 0, Clip_Y2 = 0;

    VbArray<Map_Overlay, 1> DXF_Map_List;   // slots 0 To 8 once created; slot 0 unused
    VbArray<PaletteEntry, 1> Color_Palette; // 0 To 255 once built

    // Flow, thermal and transport boundary codes of the shown layer, with their row summaries.
    BoundaryCodes Display_Array_1, Display_Array_2, Display_Array_3;

    // Plot output.
    std::int16_t Plot_Device = 0;
    std::int16_t Plot_Output_Type = 0; // non-zero while a plot file is written
    std::string Plot_Format_Name;      // "DXF", "HPGL" or "BMP"
    std::string Plot_File_Name;
    float Plot_Scale = 0; // model units per plotter unit

    // Worksheet display flags and the angle constants of the display defaults.
    std::int16_t BaseMap_Shown = 0;         // flag: the raster base map is on the worksheet
    std::int16_t Contour_Display = 0;       // flag: contours are drawn on the worksheet
    std::int16_t Maps_Dialog_Cancelled = 0; // flag: the maps dialog was left without OK (Maps_Cancelled)
    std::int16_t Trace_Shown = 0;           // flag: cells found by search and modify are marked
    std::int16_t Trace_Ignore_Inactive = 0; // flag: search and modify and contour fills skip inactive cells

    // Search-and-modify table, rows 1 to 50 (index 0 unused). Lives for the whole run; not
    // reset when another model is opened.
    static constexpr int Trace_Rows = 50;
    std::array<std::int16_t, Trace_Rows + 1> Trace_Active{}; // -1 the row takes part, 0 not
    std::array<std::int32_t, Trace_Rows + 1> Trace_Color{};  // RGB, red + 256 green + 65536 blue
    std::array<float, Trace_Rows + 1> Trace_Minimum{};       // range, both bounds included
    std::array<float, Trace_Rows + 1> Trace_Maximum{};
    std::array<float, Trace_Rows + 1> Trace_Value{};         // written, added or multiplied
    std::array<std::int16_t, Trace_Rows + 1> Trace_Option{}; // 0 display, 1 replace, 2 add, 3 multiply
    std::int16_t Trace_Slot = 0;            // value slot searched, 1-based; 0 until first confirmed
    float Trace_Level_Min = 0, Trace_Level_Max = 0;
    std::int16_t Trace_Level_Cancelled = 0; // flag: the search level dialog was left without OK
    float Pi_Value = 0, Two_Pi = 0, Deg_To_Rad = 0;
};

} // namespace qx::core
