#pragma once
// The kinetic model's databases in the model folder: the species and minerals of "components.dat"
// and the rate laws, inhibitors and parameters of "kinetik.dat". Errors go to the error dialog
// (module "N_Kinetik").

#include <cstdint>
#include <string>
#include <variant>

namespace qx::chemdb {

// Fills Species_Name, Element_Name, Element_Value, Element_Order and Mineral_Table names from
// "components.dat". "Species" gives the species count as text, "Minerals" the mineral count, any
// other key nothing. A count larger than the lines that follow it is refused with error 9.
std::variant<std::monostate, std::string, std::int16_t> Read_Components(const std::string& sKey);

// Fills MinKin and MinKin_Count from "components.dat" and "kinetik.dat". A kinetic line that does
// not name its mineral is reported ("Files components.dat and kinetik.dat not consistent!") and
// read all the same.
void Fill_MinKin_Array();

// Marks the minerals the ".nkm" file sFile lists (after its 15 header lines, up to 20 rows ended by
// an empty line) as active; returns the number of rows read. Closes only its own file.
std::int16_t Get_Active_Minerals(const std::string& sFile);

} // namespace qx::chemdb
