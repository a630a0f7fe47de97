#pragma once
// Fixture of the core's service tests: a fresh shared state, hooks and error reporters, a scripted
// Ui, the program folder in a temporary folder and empty per-user folders.

#include "common/test_support.h"
#include "core/errors/call_stack.h"
#include "core/errors/error_report.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/process.h"
#include "platform/qt/desktop_url.h"
#include "platform/qt/modal.h"
#include "platform/scripted_ui.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qx::test {

struct CoreFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    std::filesystem::path program = dir / "prog";

    void SetUp() override {
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
        core::Clear_Call_Stack();
        core::Set_Error_Dialog_Shown(false);
        core::SetProgInfo("");
        core::Reset_File_Dialog();
        std::filesystem::create_directories(program);
        set_program_folder(program);
        std::error_code ec;
        std::filesystem::remove_all(user_config_folder(), ec);
        std::filesystem::remove_all(user_data_folder(), ec);
    }

    void TearDown() override {
        set_modal_handler(nullptr);
        set_url_opener(nullptr);
        set_program_starter(nullptr);
        set_program_folder({});
        reset_hooks();
        reset_error_reporters();
        core::reset_state();
    }

    // Opens a model at `path` (sets the model paths only).
    void open_model(const std::filesystem::path& path) { core::Set_Model_Paths(path.string()); }
};

} // namespace qx::test
