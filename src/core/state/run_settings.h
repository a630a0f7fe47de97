#pragma once
// Run settings block: set by the simulation control dialogs, read by the simulator input writer.

#include <array>
#include <cstdint>
#include <string>

#include "platform/vb_array.h"

namespace qx::core {

struct RunSettings {
    // The run settings file's texts, as the settings reader leaves them.
    std::string KEY;    // 5 characters: process key
    std::string KOPLNG; // 4 characters: coupling code
    std::string IPUTDI; // 12 characters: result-file switches
    std::string LINFO;  // 1 character: run-time information level
    std::string OMF, OMT, OMS, APARF, APART, APARS, ERRF, ERRT, ERRS; // normalised copies of Var_*
    std::string Var_OMF, Var_OMT, Var_OMS, Var_APARF, Var_APART, Var_APARS, Var_ERRF, Var_ERRT, Var_ERRS;
    std::string MXIT, RHOF, Typ_Extra_Value, HPF;
    std::string CMA1, CMA2, CMA3, Coupling_Value_4;
    std::int16_t Input_Error = 0; // flag: the current simulator input run failed
    // Chemistry counters of the last simulator input run.
    std::int16_t Species_Count = 0;
    std::int16_t Active_Tracer_Count = 0;
    std::int16_t SCON_Count = 0;
    std::int16_t Active_Mineral_Count = 0;
    VbArray<std::int16_t, 1> Active_Minerals{{1, 20}}; // mineral numbers of the active minerals
    VbArray<std::int16_t, 1> Tracer_No{{1, 5}};        // tracer numbers of the active tracers
    std::int16_t Max_Zones = 0;                        // 15 from program start on
    std::int32_t Max_Wells = 0;                        // 100 from program start on
    VbArray<std::int32_t, 1> NWELAR;                   // 0 To Max_Wells: per-period well counts
    std::int16_t Feature_Flag = 0;                     // flag: hidden features; never set true
    VbArray<float, 3> Work_Array; // each input writer dimensions it (1 To NCOL, 1 To NROW, 1 To NLAY)
};

// Solver values; members come with the solver settings dialog.
struct SolverSettings {};

// Coupling coefficients; members come with the dialog that sets them.
struct CouplingCoefficients {};

// Chemistry tables: element, species and mineral lists (members come with the chemistry dialogs)
// and the chemistry control values.
// One mineral of the Pitzer database (or of the kinetic component list, which fills Name only).
struct Mineral_Record {
    std::string Name;                 // first 8 characters of the name line, trailing blanks kept
    std::int16_t Component_Count = 0; // components whose element number is above 3
    std::array<std::int16_t, 4> Component_Element{}; // element numbers (0 for a blank field)
    std::array<double, 4> Component_Coefficient{};   // stoichiometric coefficients
};

// One mineral of the kinetic model: its line of "components.dat" and its rate parameters.
struct MinKin_Record {
    std::int16_t Active = 0; // 1 when the model's ".nkm" lists it
    std::int16_t Number = 0;
    std::string Name;
    std::array<double, 8> Property{}; // Property_1 to Property_8 (index 0 is Property_1)
    std::string Remainder;
    VbArray<std::int16_t, 1> Rate_Law; // 1 To the species count
    VbArray<double, 1> Inhibitor;      // 1 To the species count
    VbArray<double, 1> Parameter{{1, 15}};
};

struct ChemistryTables {
    VbArray<std::int16_t, 2> IZV_Table{{0, 5}, {1, 100}}; // (0, 96) to (0, 100): chemical module options
    std::int16_t Chem_Count = 0;                          // active minerals of the MIRTAL input
    VbArray<double, 1> Fluid_Conc;                        // 1 To the solution count, sized by its user
    // Element tables, indexed by element number (Element_Order by position).
    VbArray<std::string, 1> Element_Name{{1, 30}};
    VbArray<std::string, 1> Species_Name{{1, 30}};
    VbArray<std::string, 1> Element_Value{{1, 30}};
    VbArray<std::int16_t, 1> Element_Order{{1, 30}};
    VbArray<std::int16_t, 1> Element_Flag{{1, 30}};
    VbArray<std::int16_t, 1> Unit_Code{{0, 5}}; // concentration unit of fluid compositions 0 to 5
    VbArray<Mineral_Record, 1> Mineral_Table{{1, 100}};
    VbArray<MinKin_Record, 1> MinKin; // 1 To MinKin_Count
    std::int16_t MinKin_Count = 0;
};

// One cell of the mass-balance boundary (the mass-balance window's ticked monitoring points).
struct Balance_Point_Record {
    std::int16_t Cell_I = 0; // grid column of the monitoring cell
    std::int16_t Cell_J = 0; // grid row
    std::int16_t Cell_K = 0; // layer
    std::string Point_Name;
    std::string File_No;  // three-digit monitoring file number ("001" ...)
    double Face_Area = 0; // area of the cell face normal to the chosen direction
};

// Monitoring points: the cell indices of points 1 to 100 on the simulator's axes (I, J, K), set by
// the simulator input writer and the result viewers; 0 in all three for a slot without a point.
struct MonitoringPoints {
    VbArray<std::int16_t, 1> Monitor_X{{1, 100}};
    VbArray<std::int16_t, 1> Monitor_Y{{1, 100}};
    VbArray<std::int16_t, 1> Monitor_Flag{{1, 100}};
    // The monitoring-file number of each point ("001" to "100" for the active ones, "-" otherwise),
    // set by the viewers' location pass.
    VbArray<std::string, 1> Monitor_File_No{{1, 100}};
    // The names of the active points in their order (the monitoring-logs window's point list).
    VbArray<std::string, 1> Monitor_Record{{1, 100}};
    // The log view's choices: the parameter position and the point position (1-based; 0 none).
    std::int16_t Graph_Parameter = 0;
    std::int16_t Graph_Point = 0;
    // The mass-balance boundary, entries 1 to 100 in table order while the mass-balance window is
    // open.
    VbArray<Balance_Point_Record, 1> Balance_Points{{1, 100}};
};

// One well of one period, with its cell on the simulator's axes.
struct Well_Record {
    float Flow_Rate = 0;
    float Injection_Temperature = 0;
    std::int16_t I = 0, J = 0, K = 0;
};

// Wells collected by the simulator input writer: Well_Data(p, n) is well n of period p in well
// order (row 0 the union list of all periods; only I, J and K set there), rows 0 To NPER,
// columns 1 To Max_Wells; the counts are in NWELAR.
struct WellData {
    VbArray<Well_Record, 2> Well_Data;
};

} // namespace qx::core
