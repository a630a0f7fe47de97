#pragma once
// The key handler's entries whose values are grid arrays (module ReadNLO): the zone map and the
// zone block chosen when a file has none, rock properties cell by cell or per property zone,
// initial values, velocities, tracer concentrations, boundary flags from signs, face fluxes and the
// basal heat flow.

#include "results/get_key.h"

namespace qx::results {

// "# PHI", "# VX", "# VY", "# VZ", "# TEMP", "# CONC" (a tracer's), "# AREAKT": the array as a
// dataset when its process is simulated.
void Key_Plain_Array(Key_Context& k);
// "# ANISOI", "# ANISOJ", "# RHOCM", "# WLFM0", "# WLXANI", "# WLYANI", "# H": per-zone values into
// the property-zone file when the zone map exists.
void Key_Zone_Property(Key_Context& k);
// "# POR" and "# PERM": cell by cell or per zone (asked when the zone map exists), then the heat
// or flow boundary flags from the signs.
void Key_POR_PERM(Key_Context& k);
// "# PRES": the transport boundary flags.
void Key_PRES(Key_Context& k);
// "# QRE", "# QRELR", "# QREVH", "# QBASAL3D": fluxes across the grid's faces.
void Key_Face_Flux(Key_Context& k);
// "# QBASAL" (line): the basal heat flow.
void Key_QBASAL(Key_Context& k);
// "# GEOLOGY": the zone map and the zone table.
void Key_GEOLOGY(Key_Context& k);
// After "# DELZ" in a file without "# GEOLOGY": the zone block chosen in PropertyZones is read
// ahead (searched from the start of the file) and zoned.
void Zone_Block_Step(Key_Context& k);

} // namespace qx::results
