#pragma once
// The initial porosity and permeability arrays built from the property zones: every cell takes the
// value of its zone (zone map ".mds") from the "Por" or "Perm" line of the property-zone file.

#include <string>

namespace qx::properties {

// Rewrites every layer of period 1 of the porosity (".por") or permeability (".per") dataset from
// the zones. Errors are reported ("PermPor", "Write_Perm_Por") and end the build; a zone number
// outside 1 to Max_Zones is refused before any layer is stored.
void Write_Perm_Por(const std::string& Arg);

// Builds both arrays after the flow rock properties are saved, asking before it overwrites an array
// set cell by cell, updates the status cells and refreshes the menus.
void Save_Per_Por();

} // namespace qx::properties
