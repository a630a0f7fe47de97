#pragma once
// A model folder in a temporary folder, a scripted Ui and the shared state reset, for the tests of
// the engineering tools.

#include "common/fixture_lines.h"
#include "common/test_support.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::test {

// A property-zone file of `count` lines: porosity `por` and permeability `perm` in every zone's
// field, line n >= 4 reading "Line n".
inline std::vector<std::string> mco_lines(const std::string& por, const std::string& perm, int count = 35) {
    std::vector<std::string> lines{"Flow"};
    std::string l2 = "Por", l3 = "Perm";
    for (int z = 1; z <= 15; ++z) {
        l2 = at(l2, static_cast<std::size_t>(10 * z + 1), por);
        l3 = at(l3, static_cast<std::size_t>(20 * z - 9), perm);
    }
    lines.push_back(l2);
    lines.push_back(l3);
    for (int n = 4; n <= count; ++n)
        lines.push_back("Line " + std::to_string(n));
    return lines;
}

struct ToolsFixture : ::testing::Test {
    TempDir model;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        core::reset_state();
        reset_error_reporters();
        core::Set_Program_Start_Values();
        core::Set_Model_Paths((model / "Demo.qx1").string());
    }
    void TearDown() override {
        reset_error_reporters();
        core::reset_state();
    }
    std::string path(const std::string& name) const { return (model / name).string(); }
    std::string bytes(const std::string& name) const { return read_bytes(model / name); }
};

} // namespace qx::test
