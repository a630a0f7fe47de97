#pragma once
// The rows of the kinetic reaction editor and the rewrite of their parameter lines in the model
// folder's "kinetik.dat". Errors go to the error dialog (module "React_Kin").

#include <array>
#include <string>
#include <vector>

namespace qx::chemdb {

// One active mineral: its name and its fifteen rate parameters as texts (edited cells).
struct Kinetic_Row {
    std::string name; // empty for a ".nkm" mineral without a database entry
    std::array<std::string, 15> values;
};

// The column captions (0 "Mineral", 1 "k_p", ... 15 "B") and whether a parameter column (1 to 15)
// is written in the fixed form "0.00" (else "0.000E+00").
extern const std::array<const char*, 16> kKineticCaptions;
bool Kinetic_Column_Fixed(int col);

// A parameter cell in its column's form ("0.000E+00" or "0.00"); a text that is not a number is
// shown as it is.
std::string Kinetic_Cell_Text(int col, const std::string& value);

// Reads the databases (Fill_MinKin_Array) and the model's ".nkm" (Get_Active_Minerals): one row per
// mineral line of the ".nkm"; the active minerals fill them in table order, the rest stay empty.
std::vector<Kinetic_Row> Load_Kinetic_Rows();

// The new text of the lines: after every line holding "om_nuc", each of the next MinKin_Count
// lines whose first blank-separated field equals a row's name becomes that row's parameter line.
// Rows with an empty name take no part. Raises 62 when the file has fewer lines than that after a
// header, 5 (text naming mineral, column and text) for a parameter that is not a number.
std::vector<std::string> Rewrite_Kinetic_Lines(std::vector<std::string> lines,
                                               const std::vector<Kinetic_Row>& rows, int minkin_count);

// Rewrites the model folder's "kinetik.dat" with Rewrite_Kinetic_Lines (MinKin_Count lines per
// header), atomically: a failure raises and leaves the file as it was.
void Rewrite_Kinetik_File(const std::vector<Kinetic_Row>& rows);

// OK of the editor: checks the parameters (a text that is not a number, "12,5" and an empty one
// included, is refused with a beep and a message naming mineral, column and text), then puts
// "kinetik.dat" rewritten as Rewrite_Kinetik_File does in place with the model file, Data_Status
// (10,15) = 2 and (1,2) = 1, as one change. False when nothing was written (a failure leaves both
// files as they were).
bool Save_Kinetic_Parameters(const std::vector<Kinetic_Row>& rows);

} // namespace qx::chemdb
