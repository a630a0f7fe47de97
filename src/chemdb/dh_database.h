#pragma once
// The Debye-Hückel database "mirtaldh.dat" (PHREEQC input format): its master species and the
// names of its mineral phases. Errors go to the error dialog (module "PHREEQC").

#include "platform/vb_array.h"

#include <cstdint>
#include <string>

namespace qx::chemdb {

struct Master_Species_Record {
    std::string Element;
    std::string Species;
    double Alkalinity = 0;
    std::string Formula;
    double GFW = 0;
};

// Indices 0 to the species bound, sized by SpeciesNumber, filled by Fill_Species_Array.
VbArray<Master_Species_Record, 1>& Master_Species();
// Indices 1 to 400: phase names in file order, filled by PHREEQC_Minerals.
VbArray<std::string, 1>& DB_Mineral_Name();

// The message of a file that is not a Debye-Hückel database.
inline constexpr const char* kNoValidDatabase =
    "There is no valid data base file available for Debye-Hücke chemistry!";

// Counts the master-species data lines (after line 1, "#" lines skipped, up to the first empty or
// blank line) and sizes Master_Species 0 to count - 1. Returns count - 1. A file without
// "SOLUTION_MASTER_SPECIES" in line 1, or without data lines, shows kNoValidDatabase, leaves the
// table empty and returns -1 (callers read -1 as "no species").
std::int16_t SpeciesNumber(const std::string& FileName);

// Fills Master_Species(0 to nSpecies) from the data lines of the file. An index past the table's
// bound raises 9 through the error dialog; nSpecies below 0 fills nothing. True when every entry
// was filled without an error.
bool Fill_Species_Array(const std::string& FileName, std::int16_t nSpecies);

// Splits a master-species line into its five fields, separated by runs of blanks or tabs (a line
// that begins with a separator has an empty first field). Numbers read leniently. A sixth field
// raises 9 (thrown, for the caller's trap).
void Process_Data_Line(const std::string& sLine, std::string& sElement, std::string& sSpecies,
                       double& fAlkalinity, std::string& sFormula, double& fGFW);

// Fills DB_Mineral_Name from the PHASES block (ended by an "EXCHAN" line or a line "END"). A phase
// name ends at the first blank or tab. Returns the count; a file that is not a database shows
// kNoValidDatabase and returns 0; a 401st phase raises 9 through the error dialog.
std::int16_t PHREEQC_Minerals(const std::string& sFile);

} // namespace qx::chemdb
