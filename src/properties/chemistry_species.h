#pragma once
// The species columns of the injected concentrations, as the chemistry model in use names them; the
// dialog SCON_Table is in properties/qt/scon_table.h.

#include <functional>
#include <string>
#include <vector>

namespace qx::properties {

// A species column: its caption and its key (H+ 1, an element code under the Debye-Hückel model,
// the species number otherwise).
struct Species_Column {
    std::string name;
    float key = 0;
};

// The species columns of the chemistry model in use (`debye_hueckel` for models 1 and 3), read
// the way the input writer reads them: under the Debye-Hückel models the master species of the
// model's "mirtaldh.dat" and the elements of its ".dhf" solutions in their common order
// (`Check_Order_Elements`), otherwise the components of `activeELEMENTS`. H+ comes first; no
// species when the readers report a failure.
std::vector<Species_Column> Chemistry_Species(bool debye_hueckel);

// Where the dialog takes its species columns: Chemistry_Species, unless a test puts its own.
using Species_Source = std::function<std::vector<Species_Column>(bool debye_hueckel)>;
Species_Source& scon_species_source();

} // namespace qx::properties
