#pragma once
// The seven permeability formulas of the estimator, its default parameters and the shortening of
// an estimate for the property-zone file. The formulas work in nanometres: a result is in nm².

#include "tools/perm_table.h"

#include <string>

namespace qx::tools {

enum class Method_Result {
    Stored,         // column 3 holds the new k (nm²)
    Not_Finite,     // the inputs gave no finite k; column 3 is unchanged
    No_Distribution // Method_6: the zone's particle-size line is empty (its message was shown)
};

// The zone numbers and the default parameters of every row (columns 0 and 6 to 15, and 19).
void Default_Values(Perm_Table& t);

// Each reads the parameters of row lRow and writes k (nm²) into its column 3 when it is finite.
Method_Result Method_1(Perm_Table& t, int lRow);
Method_Result Method_2(Perm_Table& t, int lRow);
Method_Result Method_3(Perm_Table& t, int lRow);
Method_Result Method_4(Perm_Table& t, int lRow);
Method_Result Method_5(Perm_Table& t, int lRow);
// `psd_path`: the model's particle-size file; a missing file counts as an empty line.
Method_Result Method_6(Perm_Table& t, int lRow, const std::string& psd_path);
Method_Result Method_7(Perm_Table& t, int lRow);

// The share-weighted harmonic mean radius of a particle-size line (complete triples of lower
// radius, upper radius and share, each followed by a comma); 0 for a line without a class.
double Effective_Radius(const std::string& line);

// The value as one digit, three decimals and its exponent, the mantissa rounded at its fourth
// decimal with the carry running up: 1.23456E-13 gives "1.235E-13", 2.5E-16 "2.500E-16",
// 9.9996E-13 "1.000E-12".
std::string Rundungsfunktion(double Value);

} // namespace qx::tools
