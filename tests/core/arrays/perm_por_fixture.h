/*
 * Sets up the global state, silent menu hooks and a property-zone file on disk, so that a test can
 * assign zones to the four cells, run a build and read single cells back. Both helpers go through
 * the dataset files.
 */
#pragma once
// A 2 x 1 x 2 model with a property-zone file (Por 0.25, 0.1, 0.3; Perm 1.23456789012345E-12, 2E-13,
// 1, 4) for the builds of the initial porosity and permeability arrays.

#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

namespace qx::test {

struct PermPorTest : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    // Declared after ui, so it is destroyed before the object it was given.
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        core::reset_state();
        reset_hooks();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        // Must precede the Companion_File call below, which derives the property file's name from
        // the model's.
        core::Set_Model_Paths((dir / "Model.qx1").string());
        auto& h = core::state().Model_Header;
        h.NCOL = 2;
        h.NROW = 1;
        h.NLAY = 2;
        auto ignore = [](const std::string&, bool) {};
        hooks().set_menu_checked = ignore;
        hooks().set_menu_enabled = ignore;
        hooks().set_menu_visible = ignore;
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
        core::Mco_File f = core::Fresh_Mco_File(15);
        // Por leaves its fourth entry blank while Perm fills all four.
        f.line(2) = core::Mco_Zone_Line(2, "Por", {"0.25", "0.1", "0.3", ""});
        f.line(3) = core::Mco_Zone_Line(3, "Perm", {"1.23456789012345E-12", "2E-13", "1", "4"});
        core::Write_Mco_File(core::Companion_File(".mco"), f);
    }
    void TearDown() override {
        reset_hooks();
        core::reset_state();
    }
    // Zone numbers of cells (1,1,1), (2,1,1), (1,1,2), (2,1,2).
    void zone_map(float a, float b, float c, float d) {
        // One array serves both layers: its third index stays 1 and the layer is passed
        // separately. zone_map(1, 2, 3, 4) stores 1 and 2 in layer 1, then 3 and 4 in layer 2.
        VbArray<float, 3> v({0, 2}, {0, 1}, {1, 1});
        std::int16_t ok = 0;
        v(1, 1, 1) = a;
        v(2, 1, 1) = b;
        core::Copy_Array_Data(1403, 1, 1, 1, v, ok, 0);
        v(1, 1, 1) = c;
        v(2, 1, 1) = d;
        core::Copy_Array_Data(1403, 1, 1, 2, v, ok, 0);
    }
    float cell(std::int16_t dataset, std::int16_t column, std::int16_t layer) {
        // The row is fixed at 1. As ok is not passed on, a result of -1 may mean that the read
        // left the value untouched.
        float value = -1;
        std::int16_t ok = 0;
        core::Read_Array_Header(dataset, 1, column, 1, layer, value, -7, ok);
        return value;
    }
};

} // namespace qx::test
