#pragma once
// The well sections of the keyword file: NWELAR (wells per period), TCON (injection temperatures),
// SCON (injected concentrations), IWL (the well number of every cell) and WELLAR (flow rates), from
// the time-dependent well datasets 11 (rate) and 299 (temperature).

#include "platform/text_file.h"

namespace qx::writer {

// Collect the wells of every period into Well_Data and NWELAR, in well order (K, then J, then I
// ascending on the simulator's axes), and the union list of all periods in row 0. A period or a
// union list with more than Max_Wells wells is reported ("More than 100 wells in stress period
// <p>.") and keeps its first Max_Wells. Also called by the source-concentration dialog.
void Get_Well_Data();
void Vertical_Get_Well_Data();

// The value line of NWELAR; clears Data_Status (4, 3) when no period has a well, and refreshes the
// menus.
void Set_NWELAR(TextOut& out);
// The value line of TCON.
void TCON(TextOut& out);
// The value line of SCON, from the source-concentration file.
void SCON(TextOut& out);
// The value line of IWL, then "# WELLAR" and its value line.
void IWL_WELLAR(TextOut& out);
void Vertical_IWL_WELLAR(TextOut& out);

// Work_Array's entries in storage order as one line of runs; Work_Array is then reduced.
void Print_Well_Arrays(TextOut& out);
void Print_SCON(TextOut& out);

} // namespace qx::writer
