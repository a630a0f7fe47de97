#pragma once
// Tools > Export Property Zones: "PropZones.dat" in the model folder, one line per cell with its
// three extents and its property-zone number.

namespace qx::writer {

// Writes "PropZones.dat" from the column and row widths, the layer thicknesses of ".l" and the
// zone map ".mds" (a missing map reads as zeros), then shows "Done!". The file is replaced only
// when the whole export succeeded: a missing or short layer file or an unreadable zone map raises
// its run-time error to the caller and leaves an older file as it was.
void Export_Property_Zones();

} // namespace qx::writer
