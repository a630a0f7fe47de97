#pragma once
// What the VTK export dialog ConvertMayaVi knows of a result file before it converts: its chemistry
// counts, the captions of its tracer, component and mineral boxes, the keys of its concentration
// blocks, the places of the boxes and the label text of a path.

#include <array>
#include <string>
#include <vector>

namespace qx::results {

constexpr int MayaVi_Tracer_Boxes = 5, MayaVi_Component_Boxes = 30, MayaVi_Mineral_Boxes = 20;
constexpr int MayaVi_Columns = 7;

struct Chemistry_Counts {
    int nAnzSubs = 0; // concentration blocks in all (components and tracers)
    int nAnzChem = 0; // chemical components; component 1 is pH
    int nAnzMins = 0; // minerals
    int tracers() const { return nAnzSubs - nAnzChem; }
};

// Check_Chemistry: the numbers on the lines after "# ANZSUBS", "# ANZCHEM" and "# ANZMINS" (their
// first 9 characters), read from the start of the file up to "# ANZMINS". Counts the dialog has no
// boxes for (more than 5 tracers, 30 components or 20 minerals, fewer substances than components,
// a negative count) are refused naming the file. Raises 53 for a missing file.
Chemistry_Counts Check_Chemistry(const std::string& sResultFile);

// Built_Key_Chemistry: sKey, then the number right-aligned after 11 blanks (1 to 9) or 10 blanks
// (10 to 99); empty for any other number.
std::string Built_Key_Chemistry(int nZahl, const std::string& sKey);

// Press_Name_on_Label: a name of up to 55 characters as it is; a longer one as its first 50
// characters, "... ", " ..." and its last 50 characters.
std::string Press_Name_on_Label(const std::string& sName);

// The stem of the companion files of a result file: its path with the part from "PERIOD" up to and
// including the next "/" removed (a result in a PERIOD subfolder of the model folder), less its
// last four characters.
std::string MayaVi_Companion_Stem(const std::string& sResultFile);

// The captions of the chemistry boxes, index 0 for box 1.
struct Box_Captions {
    std::array<std::string, MayaVi_Tracer_Boxes> Tracer;
    std::array<std::string, MayaVi_Component_Boxes> Chem;
    std::array<std::string, MayaVi_Mineral_Boxes> Min;
};

// The design captions: "Tracer-1" ..., "Species 1" ..., "Mineral 1" ....
Box_Captions Default_Captions();

// Get_Names: the captions for the counts, starting from `captions`. Tracer box n takes "Tracer-" and
// the number of the n-th active tracer of the stem's ".ttc"; component box 1 is "pH", the others and
// the minerals are named from the chemistry files (result_names.h). Boxes without a name keep their
// caption. Raises the error of a companion file that cannot be read.
void Get_Names(const std::string& sResultFile, const Chemistry_Counts& counts, Box_Captions& captions);

// Adjust_Form: the grid places (row, column from 0) of the shown boxes, in the order tracers,
// components, minerals, seven to a row.
struct Box_Place {
    enum Kind { Tracer, Chem, Min } kind;
    int index; // box index from 0
    int row, column;
};
std::vector<Box_Place> Box_Places(const Chemistry_Counts& counts);

} // namespace qx::results
