#pragma once
// A model folder and a program folder in temporary folders, a scripted Ui and the shared state
// reset, for the chemistry database tests.

#include "common/fixture_lines.h"
#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/process.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {

struct ChemdbFixture : ::testing::Test {
    TempDir model, program;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        core::reset_state();
        reset_error_reporters();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        core::Set_Model_Paths((model / "Demo.qx1").string());
        set_program_folder(program.path());
    }
    void TearDown() override {
        set_program_folder({});
        reset_error_reporters();
        core::reset_state();
    }
    std::string bytes(const std::string& name) const { return read_bytes(model / name); }
    void ship(const std::string& name) { std::filesystem::copy_file(shipped_data() / name, program / name); }
    // The error numbers the error dialog was shown, in order.
    std::vector<int> errors() const {
        std::vector<int> n;
        for (const auto& c : ui.of_kind("error"))
            n.push_back(c.value);
        return n;
    }
};

} // namespace qx::test
