#pragma once
// The names of a result file's chemical components and minerals, taken from the model's chemistry
// files by its chemistry code (Data_Status (10,13)):
//   1 or 3   components from the Debye-Hückel database (model folder "mirtaldh.dat") and the fluid
//            file stem + ".dhf" in the common element order; minerals from stem + ".dhm";
//   5        components from stem + ".nkf"; minerals from stem + ".nkm";
//   other    components from stem + ".flu"; minerals from stem + ".mco".
// Fluid files list their elements one per line after the line "ELEMENTS", the name in columns 1 to
// 5. Mineral files list their minerals after the line "LOOK MIN", the name in columns 1 to 8; a row
// counts as a mineral of the result when the chemistry code is 5, or when the number in its columns
// (Max_Zones + 1) x 10 + 1 to + 10 (161 to 170) is -1. Names are trimmed.

#include <string>
#include <vector>

namespace qx::results {

struct Result_Names {
    // Components 2 to the component count (component 1 is pH); fewer when the files name fewer.
    std::vector<std::string> Components;
    // Minerals 1 to the mineral count; fewer when the file has fewer accepted rows.
    std::vector<std::string> Minerals;
};

// The names for `component_count` components and `mineral_count` minerals; `stem` is the model's
// path less its extension. A file that is needed and missing raises 53 naming it. The
// Debye-Hückel path overwrites Species_Count with the common element count.
Result_Names Read_Result_Names(const std::string& stem, int component_count, int mineral_count);

} // namespace qx::results
