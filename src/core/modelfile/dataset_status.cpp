/*
 * Records that a dataset was saved, so that outputs depending on it are made anew.
 * Select_Parameter_Files looks at the editor state and passes the dataset number to dataset_saved,
 * which finds its row in one table, sets status cells to 2 and clears the package flags listed
 * there. Dataset 91 has its own function, because its effect also depends on a second chosen
 * array. Status cells and flags live in the shared model state, and the former value of a cell
 * decides whether the first-time flags are cleared, so it must be tested before it is overwritten.
 */
#include "core/modelfile/dataset_status.h"

#include "core/arrays/perm_por.h"
#include "core/modelfile/model_change.h"
#include "core/modelfile/model_file_keys.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/state/state.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace qx::core {

namespace {

// A sibling package flag as "F:BAS1": F = MODFLOW, T = MT3D, M = MT3DMS, C = MOC3D flags.
using Flag_Name = const char*;

struct Cell_Value {
    int i, j;
    std::int16_t value;
};

// What saving a dataset of numbers first..last does.
struct Dataset_Case {
    // The range is inclusive at both ends: dataset 1415 falls in 1411 to 1430, which sets cell
    // (11, 11) to 2 and cell (10, 11) to 0.
    int first, last;
    int i, j;                            // the cell set to 2
    std::vector<Cell_Value> other_cells; // further cells set
    std::vector<Flag_Name> always;       // flags cleared every time
    std::vector<Flag_Name> on_first;     // flags cleared only when the cell was not 2 before
};

const std::vector<Flag_Name> Layer_Surface = {"F:BCF", "F:MPATH1", "F:MPATH3", "T:MTBTN1", "M:MTMSBTN1"};
const std::vector<Flag_Name> Stress_First = {"F:BAS1", "T:MTBTN1", "M:MTMSBTN1", "F:MPATH1"};

// Built once, on the first call. The ranges do not overlap, so the order of the rows has no
// effect; a new row must keep it so, as the search stops at the first match. Some rows work as
// opposites: 1406 sets (3, 14) to 2 and (4, 14) to 0, while 1441 to 1445 do the reverse, so the
// latest save wins. Likewise 45 and 49 each set their own cell to 2 and the other's to 1.
const std::vector<Dataset_Case>& cases() {
    static const std::vector<Dataset_Case> table = {
        {3, 3, 7, 6, {}, Layer_Surface, {}},
        {4, 4, 7, 7, {}, Layer_Surface, {}},
        {5,
         5,
         2,
         8,
         {},
         {"F:BAS1", "F:BCF", "F:DRN1", "F:GHB1", "F:RIV1", "F:STR1", "F:WEL1", "F:HFB1", "F:IBS1", "F:CHD1",
          "F:EVT1", "F:RCH1", "F:RES1", "F:MPATH1", "F:MPATH3", "T:MTBTN1", "T:MTSSM1", "M:MTMSBTN1",
          "M:MTMSSSM1"},
         {}},
        {6, 6, 3, 3, {}, {"F:MPATH1", "F:MPATH3", "T:MTBTN1", "M:MTMSBTN1"}, {}},
        {7, 7, 3, 4, {}, {"F:BCF"}, {}},
        {8, 8, 3, 5, {}, {"F:BCF"}, {}},
        {9, 9, 3, 6, {}, {"F:BCF"}, {}},
        {10, 10, 3, 9, {}, {"F:BAS1"}, {}},
        {11, 11, 4, 3, {}, {"F:WEL1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {40, 40, 12, 3, {}, {"T:MTBTN1", "T:MTSSM1", "M:MTMSBTN1", "M:MTMSSSM1"}, {}},
        {51, 51, 3, 7, {}, {"F:BCF"}, {}},
        {60, 60, 3, 10, {}, {"F:BCF"}, {}},
        {61, 61, 3, 11, {}, {"F:BCF"}, {}},
        {62, 62, 7, 4, {}, {"F:BCF"}, {}},
        {1401, 1401, 3, 2, {}, {}, {}},
        {1402, 1402, 3, 1, {}, {}, {}},
        {1403, 1403, 3, 12, {}, {}, {}},
        {1404, 1404, 3, 13, {}, {}, {}},
        {1405, 1405, 3, 8, {}, {}, {}},
        {1406, 1406, 3, 14, {{4, 14, 0}}, {}, {}},
        {1407, 1407, 3, 15, {}, {}, {}},
        {1408, 1410, 4, 1, {}, {}, {}},
        {1411, 1430, 11, 11, {{10, 11, 0}}, {}, {}},
        {1431, 1431, 11, 12, {}, {}, {}},
        {1432, 1432, 4, 15, {}, {}, {}},
        {1433, 1433, 5, 15, {}, {}, {}},
        {1434, 1434, 5, 1, {}, {}, {}},
        {1435, 1435, 5, 8, {}, {}, {}},
        {1436, 1436, 5, 7, {}, {}, {}},
        {1437, 1437, 11, 10, {}, {}, {}},
        {1441, 1445, 4, 14, {{3, 14, 0}}, {}, {}},
        // Datasets of the sibling format.
        {12, 13, 4, 4, {}, {"F:DRN1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {14, 16, 4, 5, {}, {"F:RIV1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {17, 20, 4, 6, {}, {"F:EVT1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {21, 22, 4, 7, {}, {"F:GHB1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {23, 24, 4, 8, {}, {"F:RCH1", "T:MTSSM1", "M:MTMSSSM1"}, Stress_First},
        {25, 34, 4, 9, {}, {"F:STR1", "T:MTSSM1", "M:MTMSSSM1"}, {"F:BAS1", "M:MTMSBTN1", "T:MTBTN1"}},
        {37, 37, 7, 9, {}, {"F:BAS1", "F:DEN1"}, {}},
        {52, 52, 2, 9, {}, {"F:BCF"}, {}},
        {54, 54, 13, 11, {}, {"T:MTSSM1", "M:MTMSSSM1"}, {}},
        {56, 56, 9, 1, {}, {"C:MOCMAIN"}, {}},
        {57, 57, 8, 3, {}, {"C:MOCOBS"}, {}},
        {58, 58, 9, 2, {}, {"C:MOCMAIN"}, {}},
        {59, 59, 4, 12, {}, {"F:BCF"}, {}},
        {70, 71, 7, 5, {}, {"F:HFB1"}, {"F:BAS1"}},
        {72, 75, 4, 10, {}, {"F:IBS1"}, {"F:BAS1"}},
        {76, 78, 4, 11, {}, {"F:CHD1"}, {"F:BAS1"}},
        {85, 88, 7, 8, {}, {"F:RES1"}, {"F:BAS1"}},
        {41, 41, 12, 4, {}, {"T:MTBTN1", "C:MOCMAIN"}, {}},
        {43, 43, 13, 3, {}, {"T:MTSSM1", "F:WEL1"}, {"T:MTBTN1"}},
        {45, 45, 13, 5, {{13, 9, 1}}, {"T:MTSSM1", "F:RIV1"}, {"T:MTBTN1"}},
        {46, 46, 13, 6, {}, {"T:MTSSM1"}, {"T:MTBTN1"}},
        {47, 47, 13, 7, {}, {"T:MTSSM1", "F:GHB1"}, {"T:MTBTN1"}},
        {48, 48, 13, 8, {}, {"T:MTSSM1", "C:MOCCRCH"}, {"T:MTBTN1"}},
        {49, 49, 13, 9, {{13, 5, 1}}, {"T:MTSSM1"}, {"T:MTBTN1"}},
        {50, 50, 13, 10, {}, {"T:MTSSM1"}, {"T:MTBTN1"}},
        {53, 53, 13, 13, {}, {"T:MTDSP1", "M:MTMSDSP1"}, {"T:MTBTN1"}},
    };
    return table;
}

// Clears one sibling package flag, found among the model file's keys.
void clear_flag(std::string_view name) {
    static const std::pair<char, std::string_view> sections[] = {{'F', "MODFLOW_ASCII_FLAGS"},
                                                                 {'T', "MT3D_ASCII_FLAGS"},
                                                                 {'M', "MT3DMS_ASCII_FLAGS"},
                                                                 {'C', "MOC3D_ASCII_FLAGS"}};
    std::string_view section;
    for (const auto& [letter, s] : sections)
        if (name[0] == letter) section = s;
    // Skips the letter and the colon: "F:BAS1" gives the key "BAS1", looked up in
    // MODFLOW_ASCII_FLAGS. The section must match as well, since keys are compared within it.
    const std::string_view key = name.substr(2);
    for (const Model_File_Key& k : Model_File_Keys())
        if (k.section == section && k.key == key) {
            // The key entry holds an accessor into the model state, so this assignment changes the
            // flag itself and not a copy.
            std::get<0>(k.ref)(state()) = 0;
            return;
        }
    // A misspelt name in the table shows up only when its dataset is saved, and then as a
    // logic_error, not as a run-time error with a number.
    throw std::logic_error("unknown package flag " + std::string(name));
}

void clear_flags(const std::vector<Flag_Name>& flags) {
    for (Flag_Name f : flags)
        clear_flag(f);
}

// The rock-reaction dataset 91, which also depends on the second chosen dataset.
void concentration_reactions_saved() {
    // Taken before the two cells are overwritten; read afterwards it would be true every time, and
    // MTBTN1 would not be cleared on a first save. A 2 in either cell counts as an earlier
    // definition.
    const bool before = Data_Status(13, 15) == 2 || Data_Status(13, 14) == 2;
    Data_Status(13, 15) = 2;
    Data_Status(13, 14) = 1;
    clear_flag("T:MTRCT2");
    if (!before) clear_flag("T:MTBTN1");
    const std::int16_t second = state().Parameter_Array_No(2);
    // A second array from 401 to 430 also touches the MT3DMS side: 415 clears MTMSRCT2 on each
    // save, but MTMSBTN1 only while (15, 13) is not yet 2, which is why that cell is set last.
    if (second >= 401 && second <= 430) {
        clear_flag("M:MTMSRCT2");
        if (Data_Status(15, 13) != 2) clear_flag("M:MTMSBTN1");
        Data_Status(15, 13) = 2;
    }
}

void dataset_saved(int dataset, Model_Change* change) {
    if (dataset == 91) {
        concentration_reactions_saved();
        return;
    }
    for (const Dataset_Case& c : cases()) {
        if (dataset < c.first || dataset > c.last) continue;
        // Must come before the cell is set. For dataset 11 the first save clears WEL1, MTSSM1 and
        // MTMSSSM1 plus the four flags of Stress_First; a second save clears just the first three.
        const bool first_definition = Data_Status(c.i, c.j) != 2;
        Data_Status(c.i, c.j) = 2;
        for (const Cell_Value& o : c.other_cells)
            Data_Status(o.i, o.j) = o.value;
        clear_flags(c.always);
        if (first_definition) clear_flags(c.on_first);
        if (dataset == 1403) {
            // Arrays the user set per cell stay; the others follow the new zone map.
            for (const auto& [j, arg] : {std::pair{2, ".per"}, std::pair{3, ".por"}}) {
                // Cell (3, 2) becomes 2 when dataset 1401 is saved and (3, 3) when dataset 6 is,
                // so each array is skipped on its own account.
                if (Data_Status(3, j) == 2) continue;
                if (change)
                    Build_Perm_Por(arg, *change);
                else
                    Write_Perm_Por(arg);
            }
        }
        // A dataset without a row falls out of the loop and changes nothing.
        return;
    }
}

} // namespace

void Select_Parameter_Files(std::int16_t& Flag, Model_Change* change) {
    const State& s = state();
    // State 0 sets two fixed cells whatever Edit_Dataset holds; states 1 and 2 go by the dataset
    // number. In other states nothing is marked, yet the menus are still updated when Flag is not
    // zero.
    if (s.Editor_State == 0) {
        Data_Status(2, 3) = 2;
        Data_Status(2, 4) = 2;
        clear_flags({"F:BAS1", "F:BCF", "F:MPATH1", "F:MPATH3", "T:MTBTN1"});
    } else if (s.Editor_State == 1 || s.Editor_State == 2) {
        dataset_saved(s.Edit_Dataset, change);
    }
    // Comes after the status changes, so the menus are updated with the new cells in place. Flag
    // is only read here, although it is passed by reference.
    if (Flag) Update_Menus();
}

std::int16_t Get_State_Flag() {
    return state().Layer_Text_Changed;
}

} // namespace qx::core
