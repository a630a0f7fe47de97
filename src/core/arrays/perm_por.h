#pragma once
// The initial porosity and permeability arrays built from the property zones: every cell takes the
// value of its zone (zone map ".mds") from the "Por" or "Perm" line of the property-zone file.

#include <string>

namespace qx::core {

// Rewrites every layer of period 1 of the porosity (".por") or permeability (".per") dataset from
// the zones; true when every layer was stored. Errors are reported ("PermPor", "Write_Perm_Por")
// and end the build; a missing or short zone map ".mds" (fewer than NCOL x NROW x NLAY values), a
// missing ".mco" or one without the target line, and a zone number outside 1 to Max_Zones are
// refused before any layer is stored.
bool Write_Perm_Por(const std::string& Arg);

} // namespace qx::core
