#pragma once
// The builder of a ground-heat-exchanger model: from the exchanger file ".ghe" and the grid laid out
// by the design dialog it writes the zone map, the time table, the well and injection-temperature
// datasets, the property-zone file ".mco", permeability and porosity, the initial temperature, the
// flow boundaries and the run settings, and marks each item defined.

namespace qx::writer {

// Reads and checks the exchanger file (and the grid) first; a refusal or error there is reported
// (module "TervanVertical", procedure "GHE_Generator"), nothing is written and the result is false,
// so the caller keeps the model unbuilt. Then runs the build in its order; a later failing step is
// reported and ends it, keeping what earlier steps wrote, and the result is false as well, so the
// next confirmed exit builds the model again. True when every step succeeded.
bool GHE_Generator();

} // namespace qx::writer
