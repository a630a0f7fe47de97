#pragma once
// Fixture of the viewer tests: the result-reading fixture plus a fresh viewer state.

#include "core/state/state.h"
#include "results/results_fixture.h"
#include "viewers/show2d.h"
#include "viewers/spatial_viewer.h"

namespace qx::test {

// Monitoring point n of the model: its place, layer, active flag and name (its number when empty).
inline void monitoring_point(int n, float x, float y, int layer, bool active = true, const std::string& name = "") {
    auto& b = core::state().Observation_Bores(n);
    b.active = active ? -1 : 0;
    b.x = x;
    b.y = y;
    b.layer = static_cast<std::int16_t>(layer);
    b.name = name.empty() ? std::to_string(n) : name;
}

struct ViewerFixture : ResultsFixture {
    viewers::Spatial_Viewer v;
    int closed = 0;

    void SetUp() override {
        ResultsFixture::SetUp();
        viewers::Reset_Show2D();
        viewers::Viewed_Key = "TEMP";
        v.close_windows = [this] { ++closed; };
    }
    void TearDown() override {
        viewers::Reset_Show2D();
        ResultsFixture::TearDown();
    }
};

} // namespace qx::test
