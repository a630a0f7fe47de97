#pragma once
// Fixture of the viewer tests: the result-reading fixture plus a fresh viewer state.

#include "results/results_fixture.h"
#include "viewers/show2d.h"
#include "viewers/spatial_viewer.h"

namespace qx::test {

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
