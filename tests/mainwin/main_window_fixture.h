#pragma once
// A fresh main window per test, connected to the core's hooks, with a scripted Ui and an empty
// per-user settings store.

#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/display/grid_coordinates.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "mainwin/kdwin.h"
#include "mainwin/main_window_hooks.h"
#include "platform/process.h"
#include "platform/qt/modal.h"
#include "platform/scripted_ui.h"
#include "platform/settings_store.h"

#include <QAction>
#include <gtest/gtest.h>

#include <filesystem>

namespace qx::test {

// The small grid of the window tests: 4 columns 25 wide and 2 rows 10 high, with its cell
// coordinates.
inline void four_by_two_grid() {
    auto& s = core::state();
    s.Model_Header.NCOL = 4;
    s.Model_Header.NROW = 2;
    s.Dimension_Geometry(4, 2);
    for (int c = 1; c <= 4; ++c)
        s.DELR(c) = 25;
    for (int r = 1; r <= 2; ++r)
        s.DELC(r) = 10;
    core::Calc_Cell_Coordinates();
}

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

// A main window whose program folder holds a "qx.ini" that points MODELPATH at a folder for the
// test's models, with the file dialogs and the program's start values fresh.
class ModelFolderTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        set_program_folder(program.path());
        write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + models.path().string() + "\r\n");
        core::Reset_File_Dialog();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
    }
    void TearDown() override {
        set_program_folder({});
        MainWindowTest::TearDown();
    }

    TempDir program, models;
};

} // namespace qx::test
