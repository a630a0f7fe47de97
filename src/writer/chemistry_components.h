#pragma once
// The chemical components and tracers of a reactive-transport model: the component list of the
// chemistry family's database reduced to the elements of the model's fluid file, the active
// tracers of ".ttc", and the BETAC line of the keyword file. The lists stay after a run: the
// well-source concentration table and the result viewers read them.

#include "platform/text_file.h"
#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::writer {

struct Species_Record {
    std::string name;    // element name as the fluid file writes it
    std::string species; // master species or formula
    float number = 0;    // element number (Pitzer) or the number of components.dat
    double BetaC = 0;
};

struct Tracer_Record {
    bool active = false;
    double concentration = 0; // mmol/L
    double BetaC = 0;
};

VbArray<Species_Record, 1>& Species_Table(); // 1 To 100
VbArray<Tracer_Record, 1>& Tracer_List();    // 1 To 5
VbArray<double, 1>& BetaC_List();            // 1 To 100

// The chemistry family of Data_Status (10, 13).
enum class Chem_Family { Pitzer, Debye_Hueckel, Kinetic };
Chem_Family Chemistry_Family();
// The model's mineral file of that family: ".dhm", ".nkm" or ".mco".
std::string mineral_file();

// Fills Species_Table from the family's component database and the model's fluid file and returns
// the component count plus one (the new Species_Count). A failure (missing database, a database
// without its "ELEMENTS" list, a fluid file whose line 13 is not "ELEMENTS", a fluid row naming no
// database element, a "Pitzer_BetaC" value that is missing or not a number) is reported (module
// "Tervan", procedure "activeELEMENTS"), sets Input_Error and returns 0. The Pitzer and kinetic
// families; the Debye-Hückel family takes its components from its own readers.
std::int32_t activeELEMENTS();

// Fills BetaC_List (components from Species_Table, then the active tracers), Tracer_List, Tracer_No
// and Active_Tracer_Count from Species_Count and the model's ".ttc" (read when transport is on).
void activeTracer();

// The BETAC line: the 100 entries of BetaC_List, each with its decimal point ("0.", "0.5",
// "1.E-05") and one blank.
void BetaC_Print(TextOut& out);

// The five tracer records of a ".ttc" file: "index, active flag, concentration, BetaC" each.
// Raises 53 for a missing file and 62 for a short one.
void Read_Ttc(const std::string& path, VbArray<Tracer_Record, 1>& tracers);

} // namespace qx::writer
