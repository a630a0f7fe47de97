#pragma once
// The Debye-Hückel solutions of a model (".dhf"), the element order common to them, and the
// charge-balance and BetaC values the input writer takes from them. Errors go to the error dialog
// (module "PHREEQC").

#include "platform/vb_array.h"

#include <array>
#include <cstdint>
#include <string>

namespace qx::chemdb {

struct Solution_Record {
    std::string Title;
    std::string Solution_Line;
    std::string Units;
    double pH = 0, pe = 0, Density = 0, Temperature = 0;
    std::int16_t Element_Count = 0;
    VbArray<std::string, 1> Element{{1, 30}};
    VbArray<double, 1> Concentration{{1, 30}};
    VbArray<std::int16_t, 1> Position{{1, 30}};
    VbArray<double, 1> BetaC{{1, 30}};
};

std::int16_t& Solution_Count();
VbArray<Solution_Record, 1>& Solutions();  // 1 To 20
VbArray<std::int16_t, 1>& Common_Order();  // 1 To 30
VbArray<std::string, 1>& Common_Element(); // 1 To 30

// Reads the ".dhf" file into Solutions; element positions searched in Master_Species(1 to
// nTotalNumber). A solution is counted once it is read whole, so after a reported error
// Solution_Count holds the solutions before the faulty one. Returns Element_Count of solution 1 (0
// when there is none). `failure`, when given, receives the text of the error reported (empty when
// the file was read whole).
std::int16_t Read_dhf(const std::string& sFile, std::int16_t nTotalNumber, std::string* failure = nullptr);

// Builds Common_Order and Common_Element (all positions once, sorted by name); returns their
// count plus 1.
std::int16_t Check_Order_Elements();

// Fluid_Conc(s) = concentration of element Common_Order(nConc - 1) in solution s, for each solution
// that holds it. False when its trap reported an error and the values were not all set.
bool Load_Fluid_DH_Conc(std::int16_t nConc);

// Sets IZV_Table(0, 3) and (0, 6) from the charge mark of the first solution of the model's ".dhf":
// 1 and 0 for pH, 2 and the species index for an element; 0 and 0 when a line beginning "END" comes
// first. False when its trap reported an error (no ".dhf", say): the two cells were not set.
bool Check_Charge_DH();

// BetaC of every element of every solution from the ".izv" section "DH_BetaC" (0 without a key).
void Read_DH_BetaC();

// Sorts the elements of every solution by name.
void Alphabetic_Order_DH_Input();

// True when sSpec1 sorts after sSpec2 by character codes; a name that begins a longer one sorts
// first ("C" before "Ca"); equal names give false.
bool Get_Order_of_Couple(const std::string& sSpec1, const std::string& sSpec2);

// Moves element nShift of solution nSolution to place nInsert (name, concentration, position,
// BetaC), shifting the ones between up by one.
void Insert_DH_Input_in_Front(std::int16_t nInsert, std::int16_t nShift, std::int16_t nSolution);

// The first index 1 to nTotalNumber of Master_Species with that element, or 0.
std::int16_t Get_Solutes_Position_in_Dataset(std::int16_t nTotalNumber, const std::string& sElement);

} // namespace qx::chemdb
