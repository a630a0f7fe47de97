#pragma once
// The rock composition cell by cell: the list of current minerals of the dialog
// `MineralIndividual`, each with its distribution dataset (1410 + its position), and the file work:
// loading the mineral lines of ".mco", the editor's descriptor for one mineral, `EditLinestore` and
// the save, which moves the datasets with their minerals.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::chemistry {

struct Current_Mineral {
    std::string name;
    int origin = 0; // the loaded line (and dataset) it holds, by position from 1; 0: none, a new line
};

struct Mineral_Individual_Input {
    std::vector<std::string> FileLines;   // lines 1 to 35 of ".mco" (bytes; index 0 is line 1)
    bool head_read = false;               // the file had its lines 1 to 15
    std::vector<std::string> catalogue;   // the available minerals
    std::vector<Current_Mineral> current; // CurrentMinerals, positions 1 to 20
    int loaded = 0;                       // mineral lines read from the file (lines 16 on)
};

inline constexpr int Mineral_Max_Positions = 20;
inline constexpr const char* kSaveBeforeEdit = "Save the mineral list before editing a new mineral.";

// Form_Load's file work; sets Mineral_Edit_Active. Reading errors are reported (first style) and the
// lines not read stay empty; the mineral lines are read only when a rock composition is defined.
Mineral_Individual_Input Load_Mineral_Individual();

// Appends a mineral. Each current mineral, in list order, holds the first old line of its name that no
// earlier one holds, so a mineral removed and added again gets its line and dataset back. A name longer than
// 10 characters or a 21st mineral is refused with a message (false).
bool Add_Mineral(Mineral_Individual_Input& in, const std::string& name);

// Removes the mineral at `index` (from 0); later ones move up.
void Remove_Mineral(Mineral_Individual_Input& in, int index);

// Edit of the mineral at `index`: fills the cell editor's descriptor for its dataset and returns the
// status text for the editor; a mineral added since the list was loaded is refused with
// kSaveBeforeEdit (empty result).
std::string Prepare_Mineral_Edit(const Mineral_Individual_Input& in, int index, const std::string& name);

// Lines 16 to 35 from the current list: a mineral read from the file keeps its old line, a new one
// gets its name with "0." in the fields of zones 1 to 6; then lines of 90 blanks.
void EditLinestore(Mineral_Individual_Input& in);

// Save: the question when the composition is defined by zones (No: false), `EditLinestore`, then
// one change of the model's files: ".mco", the distribution datasets and their zone files moved to
// their minerals' new positions as they stand and the rest removed (in each spelling of its name the
// case rule takes, one after another, as the folder lists them), and the model file with cells
// (10,11) = 0, (11,11) = 2 and (1,2) = 1; then Mineral_Edit_Active cleared and the menus. True when
// the dialog is to close; a failure is reported and leaves every file and status cell as it was.
bool Save_Mineral_Individual(Mineral_Individual_Input& in);

} // namespace qx::chemistry
