#pragma once
// Models > Create Input TERVAN Suite: the suite input file stem + ".suite", a self-contained text
// input of the simulator with its grid, boundary blocks, initial values, zone map and zone property
// table. Every procedure traps its errors in the error dialog (module "TervanSuite"); every error
// reported during a write marks the run as failed (Input_Error).

#include "platform/text_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qx::writer {

// ---- The command and the file (suite_input.cpp) ------------------------------------------------

// The completeness check, then the progress window (0 to 150), the file, Work_Array released, the
// edited mark Data_Status (1, 2), the model file saved and the outcome message.
void CreateSuiteInput();

// Writes the whole file. It is stored when the writer ends, also after a failure (a partial file);
// only a file that cannot be stored keeps the old one.
void Write_Input();

// The grid section: "# grid" and the extents, then "# delx", "# dely", "# delz" as runs. The
// widths come from ".xy" when its counts match the open model's, else from the open model's grid
// (error 5 reported); the layer thicknesses from ".l". The model's grid is never changed.
void Grid_size(TextOut& out);

// The dataset stem + "." + sKey over the whole grid as one array line.
void Initials(TextOut& out, const std::string& sKey);

// A block of Work_Array as one line of runs (bounds in the model's columns, rows and layers).
// Horizontal: layers kmin down to kmax, rows jmin down to jmax, columns imin up to imax. Vertical:
// rows jmin down to jmax, layers kmin up to kmax, columns imin up to imax.
void Print_Array_Horizontal(TextOut& out, const std::string& sKey, int imin, int imax, int jmin, int jmax,
                            int kmin, int kmax);
void Print_Array_Vertical(TextOut& out, const std::string& sKey, int imin, int imax, int jmin, int jmax,
                          int kmin, int kmax);

// One token and a blank: the value's plain text, with a decimal point made sure unless sKey is
// "mds"; a run as its count, "*" and the value.
void Format_Print_Suite(TextOut& out, float Parameter, std::int32_t Zaehler, std::string_view sKey);

// ---- Boundary blocks and the zone property table (suite_tables.cpp) ---------------------------

// The six face codes in the order left, right, front, back, bottom, top: 0 no flow, 1 fixed,
// 2 prescribed flux, 3 mixed.
struct Suite_Faces {
    std::int16_t Face_Left = 0, Face_Right = 0, Face_Front = 0, Face_Back = 0, Face_Bottom = 0, Face_Top = 0;
    std::array<std::int16_t, 6> codes() const {
        return {Face_Left, Face_Right, Face_Front, Face_Back, Face_Bottom, Face_Top};
    }
    bool any_mixed() const;
};
const Suite_Faces& Face_Codes();
// The fixed (-1) and flux (2) cells counted by the last Get_bcd_bcn.
std::int32_t Count_bcd();
std::int32_t Count_bcn();

// Classifies the six faces of boundary dataset sKey by their interiors.
void CheckBoundary(const std::string& sKey);
// Writes the values of dataset sKey over every fixed face, each after its comment line.
void Value_Boundary(const std::string& sKey, TextOut& out);
// Loads boundary dataset sKey and counts its fixed and flux cells over the whole grid.
void Get_bcd_bcn(const std::string& sKey);
// Lists the fixed cells ("hea", "tem") or the flux cells ("qba") with the values of dataset sKey.
void Write_bcd_bcn(const std::string& sKey, TextOut& out);
// Lists the flow flux cells with the sum of the three recharge datasets.
void Write_Flow_bcn(TextOut& out);
// The zone property table from ".dhm" (chemistry model 1) or ".mco", and the a-priori errors.
void Write_Perm_Por_Table(TextOut& out);

} // namespace qx::writer
