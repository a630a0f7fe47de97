#pragma once
// A small model in a temporary folder for the simulator input writer: grid counts, status cells,
// dataset files written directly, a scripted Ui, and the progress window's hooks recorded.

#include "chemdb/database_stand_ins.h"
#include "common/menu_hooks.h"
#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/scripted_ui.h"
#include "writer/writer_trap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qx::test {

struct WriterFixture : ::testing::Test {
    TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};
    double progress = -1;
    int progress_steps = 0;
    std::vector<std::string> progress_calls;
    std::vector<std::string> errors; // "number module procedure case" of every error report

    void SetUp() override {
        core::reset_state();
        reset_hooks();
        reset_error_reporters();
        core::Set_Program_Start_Values();
        core::Init_File_Extensions();
        chemdb::Stand_In_Calls().clear();
        writer::Set_Stand_In_Reports(true);
        error_reporters().show_error = [this](int n, const std::string& m, const std::string& p,
                                              const std::string& c) {
            errors.push_back(std::to_string(n) + " " + m + " " + p + (c.empty() ? "" : " " + c));
        };
        Hooks& h = hooks();
        h.show_progress_window = [this](const std::string& caption, int lo, int hi) {
            progress = 0;
            progress_calls.push_back("show " + caption + " " + std::to_string(lo) + " " + std::to_string(hi));
        };
        h.progress_window_value = [this] { return progress; };
        h.set_progress_window_value = [this](double v) {
            progress = v;
            ++progress_steps;
        };
        h.hide_progress_window = [this] { progress_calls.push_back("hide"); };
        // The menus of a window that is not there (the well count refreshes them).
        ignore_menu_updates();
        h.set_toolbar_button_pressed = [](int, bool) {};
        h.menu_enabled = [](const std::string&) { return true; };
        grid(3, 2, 2);
    }
    void TearDown() override {
        writer::Set_Stand_In_Reports(true);
        reset_error_reporters();
        reset_hooks();
        core::reset_state();
    }

    void grid(int ncol, int nrow, int nlay, const std::string& name = "Flow.qx1") {
        core::Set_Model_Paths((dir / name).string());
        auto& h = core::state().Model_Header;
        h.NCOL = static_cast<std::int16_t>(ncol);
        h.NROW = static_cast<std::int16_t>(nrow);
        h.NLAY = static_cast<std::int16_t>(nlay);
    }
    std::filesystem::path file(const std::string& extension) const { return core::Companion_File(extension); }

    // ".xy" of the current grid with the given widths (the last one repeated), also set in DELR and
    // DELC as opening the model does.
    void xy(std::vector<float> delr, std::vector<float> delc) {
        auto& s = core::state();
        const auto& h = s.Model_Header;
        delr.resize(static_cast<std::size_t>(h.NCOL), delr.back());
        delc.resize(static_cast<std::size_t>(h.NROW), delc.back());
        s.Dimension_Geometry(h.NCOL, h.NROW);
        std::string text =
            std::to_string(h.NCOL) + " " + std::to_string(h.NROW) + " " + std::to_string(h.NLAY) + "\r\n";
        for (std::size_t i = 0; i < delr.size(); ++i) {
            s.DELR(static_cast<std::int64_t>(i) + 1) = delr[i];
            text += sign_blank(delr[i]) + "\r\n";
        }
        for (std::size_t j = 0; j < delc.size(); ++j) {
            s.DELC(static_cast<std::int64_t>(j) + 1) = delc[j];
            text += sign_blank(delc[j]) + "\r\n";
        }
        write_bytes(file(".xy"), text);
    }
    // ".l" with the layer types and thicknesses of layers 1 to n.
    void layers(const std::vector<int>& types, const std::vector<float>& thickness) {
        std::string text = std::to_string(types.size()) + "\r\n";
        for (int t : types)
            text += sign_blank(static_cast<std::int64_t>(t)) + "\r\n";
        for (float t : thickness)
            text += sign_blank(t) + "\r\n";
        for (std::size_t k = 0; k < types.size(); ++k)
            text += " 0 -1 -1 -1  0  0  0\r\n";
        write_bytes(file(".l"), text);
    }
    // ".TRN" with the time unit and the periods given as {flag, length, steps, frequency, shift};
    // the other slots inactive.
    void periods(int unit, const std::vector<std::vector<double>>& given) {
        std::string text = "100           " + std::to_string(unit) + "\r\n";
        for (std::size_t p = 0; p < 100; ++p) {
            const std::vector<double> v = p < given.size() ? given[p] : std::vector<double>{0, 1, 1, 1, 0};
            text += sign_blank(v[0]) + " " + sign_blank(v[1]) + " " + sign_blank(v[2]) + " " +
                    sign_blank(v[3]) + "\r\n" + sign_blank(v[4]) + "  50000\r\n 1\r\n";
        }
        write_bytes(file(".TRN"), text);
    }

    // A dataset file with one block (period 1 in block 1): values in file order (column fastest).
    void dataset(const std::string& extension, const std::vector<float>& values) {
        std::string bytes(4000, '\0');
        const std::int16_t one = 1;
        std::memcpy(bytes.data(), &one, 2);
        std::memcpy(bytes.data() + 2000, &one, 2);
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
        write_bytes(file(extension), bytes);
    }
    void uniform(const std::string& extension, float v) {
        const auto& h = core::state().Model_Header;
        dataset(extension, std::vector<float>(static_cast<std::size_t>(h.NCOL * h.NROW * h.NLAY), v));
    }

    // The status cells and files of a complete flow-only model (3 x 2 x 2 unless changed).
    void complete_flow_model() {
        using core::Data_Status;
        core::Set_Default_Data_Status();
        Data_Status(1, 1) = 1;
        Data_Status(3, 12) = 2;
        Data_Status(10, 1) = Data_Status(10, 2) = Data_Status(10, 3) = Data_Status(10, 4) = 2;
        Data_Status(10, 5) = 1;
        Data_Status(2, 8) = 2;
        Data_Status(9, 5) = Data_Status(9, 6) = Data_Status(9, 7) = 48;
        xy({100}, {50});
        layers({0, 0}, {10, 20});
        periods(4, {{-1, 365, 10, 1, 0}});
        uniform(".mds", 1);
        uniform(".ibd", 1);
        uniform(".por", 0.25f);
        uniform(".per", 1e-12f);
        core::Write_Mco_File(file(".mco").string(), core::Fresh_Mco_File(15));
        core::Typ_File typ = core::Default_Typ_File();
        typ.line(1) = "F----";
        core::Write_Typ_File(file(".typ").string(), typ);
        core::state().Model_Header.Model_Description = "Flow model  ";
    }
    // The complete flow model on a 2 x 3 x 2 grid (columns 100 and 50 wide, rows 30, 30 and 60)
    // with its zone map and boundary cells; the property datasets are the caller's.
    void two_by_three_flow_model() {
        complete_flow_model();
        grid(2, 3, 2);
        xy({100, 50}, {30, 30, 60});
        core::Data_Status(2, 10) = 1;
        dataset(".mds", {1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2});
        dataset(".ibd", {-1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 2});
    }
};

} // namespace qx::test
