#pragma once
// Saving the flow rock properties builds the initial porosity and permeability arrays from the
// property zones (core/arrays/perm_por.h).

#include <string>

namespace qx::properties {

// Builds both arrays after the flow rock properties are saved, asking before it overwrites an array
// set cell by cell, updates the status cells and refreshes the menus. The first failed build ends
// its case (no further question or build, no "saved" message, no status cell); the menus are
// refreshed all the same.
void Save_Per_Por();

} // namespace qx::properties
