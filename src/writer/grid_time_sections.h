#pragma once
// Sections of the keyword file on the kind of run, the time discretisation and the cell sizes:
// STAT, the period count, DELTATMP, TMAXAR and DELTAR, and DELX, DELY and DELZ of horizontal and
// vertical-section models.

#include "platform/text_file.h"

#include <array>
#include <cstdint>
#include <string>

namespace qx::writer {

// The period table of the ".TRN" file as the writer reads it (slots 1 to 100, slot 0 unused),
// active periods moved to the front by Read_Periods. Period_Data_2 holds the lengths in seconds
// once Time_Parameter has run.
struct Writer_Period_Table {
    std::array<double, 101> Period_Data_1{}; // active flag (-1 active)
    std::array<double, 101> Period_Data_2{}; // length
    std::array<double, 101> Period_Data_3{}; // time steps
    std::array<double, 101> Period_Data_4{}; // monitoring frequency
    std::array<double, 101> Period_Data_5{}; // temperature shift
    std::int32_t Active_Period_Count = 0;
    std::int16_t Writer_Time_Unit = 0;
};
Writer_Period_Table& Writer_Periods();

// The value lines of DELX and DELY of a horizontal model, kept by read_grid_size_for_Tervan.
std::string& DELX_List();
std::string& DELY_List();

// "INST" for a transient model (Simulation_Mode 2), "STAT" otherwise.
void Transient_or_SteadyState(TextOut& out);
// Reads ".TRN" into the period table and moves the active periods to the front.
void Read_Periods();
// The sections DELTATMP, TMAXAR and DELTAR, key lines included.
void Time_Parameter(TextOut& out);
// Reads ".xy" and builds DELX_List and DELY_List.
void read_grid_size_for_Tervan();
// One value line of layer thicknesses from ".l" (horizontal: bottom layer first).
void Dicke_Layer(TextOut& out);
// One value line of the mean layer thicknesses of ".top" and ".bot" (bottom layer first).
void Top_Bottom_Layer(TextOut& out);
// DELX, DELY and DELZ of a vertical-section model, key lines included.
void vertical_grid_size(TextOut& out);

// The time-list form of a value: its text with a decimal point made sure (".0" added before an
// exponent or at the end), then one blank.
std::string Time_List_Token(double v);

} // namespace qx::writer
