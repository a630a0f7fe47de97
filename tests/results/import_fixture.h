/*
 * Gives each import test an empty model named Imp in its own temporary folder, with process-wide
 * state, hooks and error reporters reset before and after. A test writes a keyword file with
 * source() or source_text(), hands the path to import(), then reads the outcome back through
 * cell(), exists() and text_of(). What the importer shows on the way lands in the progress members
 * and the two dialog counters. The hooks capture the fixture itself, so they must not outlive it.
 */
#pragma once
// Fixture of the model import tests: an empty model under a temporary folder (as File > Import
// Model prepares it), the progress and menu hooks recorded, the two dialogs answered by functions
// the test sets, and keyword files written from lines.

#include "common/menu_hooks.h"
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/error_scope.h"
#include "platform/scripted_ui.h"
#include "results/import_model.h"
#include "results/import_state.h"
#include "results/read_nlo.h"
#include "writer/chemistry_components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qx::test {

struct ImportFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    // Stands in for the bar's position: the hooks read and write it, and showing a window sets it
    // back to 0, so after a run it holds the last value set.
    double progress = 0;
    std::vector<std::pair<std::string, int>> progress_windows; // caption, maximum
    int progress_hidden = 0;
    // The hook looks this member up when it fires, so a test can assign it after SetUp. The
    // default changes nothing, which leaves the model's orientation as it is.
    std::function<void()> orientation = [] {};
    // The user's answer to Orientation for vertical cross-sections.
    static void vertical() {
        // A header of 2 columns, 3 rows and 4 layers becomes 2 columns, 4 rows and 3 layers; the
        // flag has to change with the counts.
        auto& h = core::state().Model_Header;
        std::swap(h.NROW, h.NLAY);
        core::Data_Status(2, 5) = 1;
    }
    std::function<void()> property_zones = [] {};
    int orientation_shown = 0, property_zones_shown = 0;

    void SetUp() override {
        // The resets come first: run after the assignments below, they would drop the recording
        // hooks and the model paths.
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
        results::Reset_ReadNLO();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        // This list is reached through the writer, not through core::state(), so its five entries
        // are cleared here to keep tracers of an earlier test out.
        for (std::int32_t t = 1; t <= 5; ++t)
            writer::Tracer_List()(t) = {};
        auto& h = hooks();
        h.show_progress_window = [this](const std::string& c, int, int max) {
            progress_windows.emplace_back(c, max);
            progress = 0;
        };
        h.progress_window_value = [this] { return progress; };
        h.set_progress_window_value = [this](double v) { progress = v; };
        h.hide_progress_window = [this] { ++progress_hidden; };
        ignore_menu_updates();
        h.Orientation = [this] {
            ++orientation_shown;
            orientation();
        };
        h.PropertyZones = [this] {
            ++property_zones_shown;
            property_zones();
        };
        core::Set_Model_Paths((dir / "Imp.qx1").string());
        core::TERVAN_MIRTAL_INI();
        core::Set_Default_Data_Status();
    }
    void TearDown() override {
        // The recording hooks hold a pointer to this fixture, so they are removed before it is
        // destroyed.
        reset_hooks();
        reset_error_reporters();
        core::reset_state();
    }

    // A keyword file of the given lines (CR LF after each).
    std::string source(std::initializer_list<std::string> lines, const std::string& name = "src.nml") {
        std::string text;
        for (const auto& l : lines)
            text += l + "\r\n";
        write_bytes(dir / name, text);
        return (dir / name).string();
    }
    // Writes the text unchanged, so the caller supplies the line ends. A second call with the same
    // name replaces the file.
    std::string source_text(const std::string& text, const std::string& name = "src.nml") {
        write_bytes(dir / name, text);
        return (dir / name).string();
    }

    // The grid keys of a grid of i x j x k cells with widths 10, 20, 30, ... along each axis.
    static std::string grid_keys(int i, int j, int k) {
        return "# I0\r\n " + std::to_string(i) + "\r\n# J0\r\n " + std::to_string(j) + "\r\n# K0\r\n " +
               std::to_string(k) + "\r\n# IDIM\r\n " + std::to_string(i) + "\r\n# JDIM\r\n " +
               std::to_string(j) + "\r\n# KDIM\r\n " + std::to_string(k) + "\r\n";
    }
    static std::string widths_keys(int i, int j, int k) {
        // widths(3) gives "10. 20. 30. ", so every cell along an axis has a different width and a
        // reversed or swapped axis shows up.
        auto widths = [](int n) {
            std::string s;
            for (int v = 1; v <= n; ++v)
                s += std::to_string(v * 10) + ". ";
            return s;
        };
        return "# DELX\r\n" + widths(i) + "\r\n# DELY\r\n" + widths(j) + "\r\n# DELZ\r\n" + widths(k) +
               "\r\n";
    }

    bool import(const std::string& path, std::string* failure = nullptr) {
        return results::Import_Model(path, (dir / "Imp.qx1").string(), failure);
    }

    // `ext` brings its own dot: ".ttc" looks for Imp.ttc.
    bool exists(const std::string& ext) const { return std::filesystem::exists(dir / ("Imp" + ext)); }
    std::string text_of(const std::string& ext) const { return read_bytes(dir / ("Imp" + ext)); }

    // The path comes from the open model in the shared state, not from `dir`, so the answer
    // depends on the paths SetUp has set.
    bool dataset_exists(std::int16_t dataset) const {
        return std::filesystem::exists(core::Companion_File(core::state().Array_Extension(dataset)));
    }
    // Cell (column, row) of layer `layer` of period 1 of a dataset.
    float cell(std::int16_t dataset, int column, int row, int layer, int period = 1) {
        auto& s = core::state();
        VbArray<float, 3> a;
        // Sized from the current header, so after vertical() it follows the exchanged row count.
        // One layer is read at a time, hence the third index is 1 whichever layer is asked for.
        a.redim({1, s.Model_Header.NCOL}, {1, s.Model_Header.NROW}, {1, 1});
        std::int16_t ok = 0;
        EXPECT_TRUE(std::filesystem::exists(core::Companion_File(s.Array_Extension(dataset)))) << dataset;
        core::read_array(dataset, 1, static_cast<std::int16_t>(period), static_cast<std::int16_t>(layer), a,
                         -999.0f, ok, 0);
        return a(column, row, 1);
    }
};

} // namespace qx::test
