/*
 * Holds the one current import in a function-local pointer: New_Import replaces it, Import hands
 * it out and makes it on first use. The constructor sizes its tables from the model's limits.
 */
#include "results/import_state.h"

#include "core/state/state.h"

#include <memory>

namespace qx::results {

Import_State::Import_State() {
    const auto& s = core::state();
    // A limit that is not set gives 100 wells and 15 zones, the fallbacks Source_Check and
    // Zone_Limit also use.
    const std::int32_t wells = s.Max_Wells > 0 ? s.Max_Wells : 100;
    const std::int32_t zones = s.Max_Zones > 0 ? s.Max_Zones : 15;
    Import_TCON.redim({1, 100}, {1, wells});
    Import_WELLAR.redim({1, 100}, {1, wells});
    // All 100 periods at once: "# IWL" may come before "# NPER".
    Import_Wells.redim({0, 100}, {1, wells});
    Zone_Table.redim({1, zones});
}

namespace {
std::unique_ptr<Import_State>& current() {
    static std::unique_ptr<Import_State> st;
    return st;
}
} // namespace

Import_State& Import() {
    if (!current()) current() = std::make_unique<Import_State>();
    return *current();
}

void New_Import() {
    current() = std::make_unique<Import_State>();
}

void Dimension_Import_Layer(Import_State& st) {
    const auto& h = core::state().Model_Header;
    st.Import_Layer.redim({1, h.NCOL}, {1, h.NROW}, {0, 1});
}

} // namespace qx::results
