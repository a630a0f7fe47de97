#pragma once
// The state of one model import (module ReadNLO): the key-presence flags of the first pass, the
// source counts, the tables the key handler fills for the builders, the staged layer, the zone
// table and the zone-block choice. Import_Model makes it new for every import.

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::results {

// One well: row 0 of Import_Wells holds its source cell, rows 1 to Import_NPER its rate and
// temperature in each stress period.
struct Import_Well_Record {
    float Rate = 0;
    float Temperature = 0;
    std::int16_t Column = 0, Row = 0, Layer = 0;
};

// One property zone: the source cell (I, J, K) where it was first met and its value (the zone
// number itself, or a property value once GS_Values ran; 0 = zone not met).
struct Zone_Table_Record {
    std::int16_t Column = 0, Row = 0, Layer = 0;
    float Value = 0;
};

struct Import_State {
    Import_State();

    std::string Source_File;

    // Key-presence flags (-1 set, 0 not), set by the first pass.
    std::int16_t Found_I0 = 0, Found_J0 = 0, Found_K0 = 0;
    std::int16_t Found_IDIM = 0, Found_JDIM = 0, Found_KDIM = 0;
    std::int16_t Found_DELX = 0, Found_DELY = 0, Found_DELZ = 0;
    std::int16_t Found_KEY = 0, Found_Solver = 0;
    std::int16_t Found_PMONIX = 0, Found_PMONIY = 0, Found_PMONIZ = 0;
    std::int16_t Found_GEOLOGY = 0;
    std::int16_t Found_POR = 0, Found_PERM = 0, Found_RHOCM = 0;
    std::int16_t Found_WLFMO = 0, Found_WLFM0 = 0;
    // Set by the key handler in the second pass.
    std::int16_t Wells_Found = 0, Monitors_Found = 0;

    // The source file's own counts.
    std::int16_t Import_I0 = 0, Import_J0 = 0, Import_K0 = 0;
    std::int16_t Import_NPER = 0;

    VbArray<float, 2> Import_TCON;               // (1 To 100, 1 To Max_Wells): period, well
    VbArray<float, 2> Import_WELLAR;             // (1 To 100, 1 To Max_Wells)
    VbArray<Import_Well_Record, 2> Import_Wells; // (0 To 100, 1 To Max_Wells)

    std::string Import_COMPM;
    std::string Import_FRACEXP1, Import_FRACEXP2, Import_FRACEXP3;
    double Import_MDIFS1 = 0;
    std::string Import_DIFTS1, Import_DIFLS1;
    VbArray<float, 1> Import_BETAC{{1, 100}};
    std::string Import_BASEF, Import_BASET;

    // One model layer staged for writing (1 To NCOL, 1 To NROW, 0 To 1; index 1 used) and its
    // dataset number.
    VbArray<float, 3> Import_Layer;
    std::int16_t Import_Dataset = 0;
    std::int16_t Nonzero_Found = 0;

    VbArray<Zone_Table_Record, 1> Zone_Table; // 1 To Max_Zones
    std::int16_t Import_Zone_Count = 0;
    std::string Zone_Block_Key;

    // The tracer number of the concentration key being handled.
    std::int16_t Tracer_Number = 0;

    // Warnings already given in this import (each kind once).
    bool Tracer_Warned = false, KFREE_Warned = false, Monitor_Warned = false;
};

// The state of the current import (made on first use).
Import_State& Import();
// Starts a new import state.
void New_Import();

// The model layer dimensions of Import_Layer for the open model (1 To NCOL, 1 To NROW, 0 To 1).
void Dimension_Import_Layer(Import_State& st);

} // namespace qx::results
