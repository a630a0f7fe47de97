#pragma once
// The run settings file ".typ" and the property-zone file ".mco" of a model that has none, and the
// completion of an older ".mco" to the current number of zones. These are public operations of the
// main window; they report their errors under its module name "qxwin" and go on.

#include <cstdint>
#include <string>

namespace qx::core {

// Writes stem + ".typ" with the run settings of a new model. Result 0. A failed write is reported;
// a caller that must not go on without the file passes `failed`, which tells whether it failed.
std::int16_t SIMULATION_TYPE_PARAMETER(bool* failed = nullptr);

// Writes stem + ".mco" with the default properties of every zone, then sets IZV_Table(0, 100) = 1.
// Result 0. A failed step is reported and the next one runs; a caller that must not go on without
// the file passes `failed`, which tells whether a step failed.
std::int16_t TERVAN_MIRTAL_INI(bool* failed = nullptr);

// Completes the ".mco" of the model file `FileName` to Max_Zones zones. A file that cannot be read
// is left alone, and so is one whose text already reaches a new zone's column (with a message),
// rather than writing a file whose columns no reader could use. Result 0.
std::int16_t TERVAN_REWRITE_MCO(const std::string& FileName);

} // namespace qx::core
