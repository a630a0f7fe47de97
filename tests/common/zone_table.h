#pragma once
// Zones of the table made by hand, and the zone file of a period and layer loaded, for tests.

#include "common/test_support.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace qx::test {

// Zone z of the table with the given nodes and values 1 and 2, normalised.
inline void set_zone(std::int16_t z, const std::vector<std::pair<float, float>>& nodes, float v1 = 0,
                     float v2 = 0) {
    auto& s = core::state();
    s.Zone_Count = std::max(s.Zone_Count, z);
    auto& r = s.Zone_Table(z);
    r.Node_Count = static_cast<std::int16_t>(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        r.Node_X(static_cast<int>(i) + 1) = nodes[i].first;
        r.Node_Y(static_cast<int>(i) + 1) = nodes[i].second;
    }
    r.Values(1) = v1;
    r.Values(2) = v2;
    core::Normalize_Zone(z);
}

// Loads the zones of the period and layer into a cleared table; true when a zone file was found.
inline bool load_zones(std::int16_t period, std::int16_t layer) {
    bool found = false;
    core::Load_Zones(period, layer, 0, found, true);
    return found;
}

// The zone helpers of a fixture whose model file is "m.qx1" in `dir`: the zone work file beside it,
// zones made by hand and the zones of a period and layer loaded.
struct ZoneFiles {
    TempDir dir;
    std::filesystem::path work() { return dir / "m.{Z}"; }
    void zone(std::int16_t z, const std::vector<std::pair<float, float>>& nodes, float v1 = 0, float v2 = 0) {
        set_zone(z, nodes, v1, v2);
    }
    bool load(std::int16_t period, std::int16_t layer) { return load_zones(period, layer); }
};

} // namespace qx::test
