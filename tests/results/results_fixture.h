#pragma once
// Fixture of the result-reading tests: a fresh shared state, hooks and error reporters, a scripted
// Ui, a temporary folder and a small model grid.

#include "common/test_support.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/scripted_ui.h"
#include "results/read_nlo.h"
#include "results/result_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qx::test {

struct ResultsFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
        results::Reset_ReadNLO();
        results::Reset_Store_Messages();
        results::RVB_Directory = {};
    }
    void TearDown() override {
        reset_hooks();
        reset_error_reporters();
        core::reset_state();
    }

    // The open model's grid (horizontal unless `orientation` is set).
    void grid(int ncol, int nrow, int nlay, int orientation = 0) {
        auto& s = core::state();
        s.Model_Header.NCOL = static_cast<std::int16_t>(ncol);
        s.Model_Header.NROW = static_cast<std::int16_t>(nrow);
        s.Model_Header.NLAY = static_cast<std::int16_t>(nlay);
        core::Data_Status(2, 5) = static_cast<std::int16_t>(orientation);
    }

    std::string file(const std::string& name, const std::string& bytes) {
        write_bytes(dir / name, bytes);
        return (dir / name).string();
    }

    // The error numbers the error dialog was asked about, in order.
    std::vector<int> errors() const {
        std::vector<int> n;
        for (const auto& c : ui.of_kind("error"))
            n.push_back(c.value);
        return n;
    }
};

} // namespace qx::test
