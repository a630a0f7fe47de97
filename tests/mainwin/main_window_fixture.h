#pragma once
// A fresh main window per test, connected to the core's hooks, with a scripted Ui and an empty
// per-user settings store.

#include "core/services/hooks.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/main_window_hooks.h"
#include "platform/qt/modal.h"
#include "platform/scripted_ui.h"
#include "platform/settings_store.h"

#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>

namespace qx::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove(settings_file("KD5.0"));
        core::reset_state();
        reset_hooks();
        mainwin::Connect_Main_Window_Hooks();
        mainwin::kdwin::set_end_program([this] { ++ended; });
    }
    void TearDown() override {
        set_modal_handler(nullptr);
        mainwin::unload_main_window();
        mainwin::kdwin::set_end_program({});
        reset_hooks();
        core::reset_state();
        std::filesystem::remove(settings_file("KD5.0"));
    }
    mainwin::kdwin& w() { return mainwin::main_window(); }
    QAction* item(const char* name) { return w().item(name); }

    ScriptedUi ui_;
    ScriptedUi::Install install_{ui_};
    int ended = 0;
};

} // namespace qx::test
