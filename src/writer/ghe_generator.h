#pragma once
// The builder of a ground-heat-exchanger model: from the exchanger file ".ghe" and the grid laid out
// by the design dialog it writes the zone map, the time table, the well and injection-temperature
// datasets, the property-zone file ".mco", permeability and porosity, the initial temperature, the
// flow boundaries and the run settings, and marks each item defined.

namespace qx::writer {

// Runs the build in its order; the first failing step is reported (module "TervanVertical",
// procedure "GHE_Generator") and ends it, keeping what earlier steps wrote.
void GHE_Generator();

} // namespace qx::writer
