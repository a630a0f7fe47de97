#include "properties/chemistry_species.h"

#include "chemdb/dh_database.h"
#include "chemdb/dh_solutions.h"
#include "core/state/state.h"
#include "writer/chemistry_components.h"

#include <cstdint>

namespace qx::properties {

std::vector<Species_Column> Chemistry_Species(bool debye_hueckel) {
    std::vector<Species_Column> species;
    if (debye_hueckel) {
        // The master species of the model's database, the elements of its solutions in their
        // common order: H+ first, then each element under its name with its code.
        const std::string database = core::state().Model_Directory + "mirtaldh.dat";
        const std::int16_t bound = chemdb::SpeciesNumber(database);
        if (bound < 0) return species;
        chemdb::Fill_Species_Array(database, bound);
        std::string failure;
        chemdb::Read_dhf(core::Companion_File(".dhf"), bound, &failure);
        if (!failure.empty()) return species;
        const std::int16_t count = chemdb::Check_Order_Elements();
        if (count < 1) return species;
        species.push_back({"H+", 1});
        for (int k = 1; k < count; ++k) {
            const std::string& name = chemdb::Common_Element()(k);
            species.push_back({name, name.empty() ? 0.0f : static_cast<float>(chemdb::Common_Order()(k))});
        }
        return species;
    }
    // The components of the database that the model's fluids hold, with their numbers.
    const std::int32_t count = writer::activeELEMENTS();
    if (count < 1) return species;
    species.push_back({"H+", 1});
    for (int i = 1; i < count; ++i) {
        const writer::Species_Record& r = writer::Species_Table()(i);
        species.push_back({r.name, r.number});
    }
    return species;
}

Species_Source& scon_species_source() {
    static Species_Source source = &Chemistry_Species;
    return source;
}

} // namespace qx::properties
