#pragma once
// The six fluid compositions of a model as the fluid dialog holds them, and the file work of the
// dialog: the check of OK, the writer of the ".flu" (or ".nkf") file with the BetaC entries of the
// ".izv", the reader that fills the solutions from such a file, and the PHRQPITZ input load.

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace qx::chemistry {

struct Fluid_Solution {
    std::string title;
    std::string charge = "Imbalance";
    std::string units = "mmol/L";
    std::string temperature, pH, pe, density;
};

// One catalogue row: the element as the catalogue names it, its database number, and the texts of
// the table's columns (concentration per solution, species, molar weight, BetaC).
struct Fluid_Row {
    std::string element;
    std::int16_t order = 0;
    std::array<std::string, 6> conc{"0.", "0.", "0.", "0.", "0.", "0."};
    std::string species, molar_weight, betac;
};

struct Fluid_Input {
    std::array<Fluid_Solution, 6> solution;
    std::vector<Fluid_Row> rows; // catalogue rows 1 to MaxRow
    bool kinetic = false;        // chemistry model 5: ".nkf" and the kinetic catalogue's names
};

// The page captions of solutions 0 to 5.
extern const std::array<const char*, 6> kSolutionCaptions;

// The composition file of the open model: stem + ".nkf" for chemistry model 5, else ".flu".
std::string Fluid_File_Path();

// The dialog's content when it opens: `maxrow` catalogue rows (Element_Order and the catalogue
// names, species and molar weights as the database readers left them; the kinetic catalogue from
// its entry 2 on), concentrations and BetaC "0.", and the controls' initial texts.
Fluid_Input Fluids_From_Catalogue(int maxrow);

// Opening: reads the catalogue of the chemistry model (the kinetic species less the first and last,
// or the Pitzer database's elements), sets every unit code to "mmol/L", and, when the compositions
// are defined (status cell (10,12) = 2), reads the composition file and the BetaC of every row from
// the ".izv" (the value after its first tab; a value without a tab whole).
Fluid_Input Fluids_Load();

// Empty when every field can be saved; otherwise the refusal naming the field, the element (for
// a concentration or BetaC) and the solution: a text the input writer would not take as a number
// ("12,5", "1.000,5", "1.000.000"; an exponent after "E" or "e" is taken), named as typed with the
// advice on the decimal sign; an empty field (a BetaC only where its element has a concentration
// other than zero: the writer needs it for every element of the file); or a number wider than its
// reader takes (concentration and unit 14 characters; charge, temperature, pe and density 9).
std::string Check_Fluids_Input(const Fluid_Input& in);

// The file's content for the first `maxrow` catalogue rows (rows whose concentration is zero in
// all six solutions are left out). Numbers are written as the input writer takes them: trimmed, an
// exponent's "e" made "E" ("1.5e-3" is "1.5E-3"); so is the BetaC in the ".izv".
std::string Fluids_File_Text(const Fluid_Input& in, int maxrow);

// Writes the composition file whole (through a temporary file) and then the BetaC entries of rows
// 1 to `maxrow` to section "Pitzer_BetaC" of the ".izv". A failed write is shown to the user with
// the file's name and gives false; nothing else is then written.
bool SaveFluidsInput(const Fluid_Input& in, int maxrow);

// Fills the solutions from a composition file; each unit text sets its solution's Unit_Code when it
// names a unit. Element rows are matched in catalogue order; a row whose name matches no catalogue
// row at or after the pointer is reported once (naming the first such element) and skipped, and
// reading goes on. A file that cannot be read goes to the error dialog.
void ReadFluFile(const std::string& path, Fluid_Input& in);

// The solution of a page caption, or `current` for any other caption.
int Solution_Of_Caption(const std::string& caption, int current);

// Reads a PHRQPITZ input file into solution `s` (IZV_Table entries 1 to 6 of it and its Unit_Code
// included); an element number the catalogue lacks is named ("Element No.7 not in Data Base") and
// skipped.
void Read_PHRQPITZ_Input(const std::string& path, Fluid_Input& in, int s);

// The element check of the solubility-function models (chemistry model 2: only CA, NA, CL and S;
// 4: only Si): the first row of another element with a concentration other than zero in any
// solution is shown ("Wrong Data") and gives true. Other models give false.
bool Check_Input_Regarding_Interpol(const Fluid_Input& in);

// OK of the dialog after the grid edit is committed: the check (a refusal is shown and gives
// false, nothing written), the element check of the solubility-function models, the save, then the
// status cells (10,12) = 2 and (1,2) = 1, the menus and the model file. False when the dialog must
// stay open.
bool FluidsSave(const Fluid_Input& in);

} // namespace qx::chemistry
