#pragma once
// TervanSteuerzeichen: loads the run settings file ".typ" into the run settings and reconciles its
// codes with the process switches of the status table.

#include "core/formats/typ_file.h"

#include <string>

namespace qx::writer {

// Sets KEY, KOPLNG, the coupling coefficients CMA1 to CMA3 and Coupling_Value_4, IPUTDI, LINFO, the
// solver texts (Var_* as read, their copies normalised), MXIT, Typ_Extra_Value, HPF and RHOF from
// the open model's ".typ". A missing or short file is reported (module "Tervan", procedure
// "TervanSteuerzeichen") and sets Input_Error; missing lines count as empty (line 20 as "998.0").
void TervanSteuerzeichen();

// The same from lines already read (no file access, no report).
void Apply_Run_Settings(const core::Typ_File& f);

// The normalisations of the solver texts: "1" -> "1.0" and "0" -> "0.0" (time weights); a point
// before the first "E", else ".0" appended, for a text without "." (limits and criteria); the same
// after the first "e" became "E" (the basal heat flow and HPF).
std::string Normalise_Weight(const std::string& s);
std::string Normalise_Point(const std::string& s);
std::string Normalise_Point_Upper(const std::string& s);

} // namespace qx::writer
