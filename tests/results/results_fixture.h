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

#include <QProcess>
#include <QString>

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

    // The open model: `name` in the temporary folder.
    void model_paths(const std::string& name) {
        auto& s = core::state();
        s.Model_Path_Name = (dir / name).string();
        s.Model_Name = name;
        s.Model_Directory = dir.path().string() + "/";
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

// The output of a Python script (Debian's python3-vtk9 for VTK) run on `file`: "!no python3" or
// "!no vtk" when the interpreter or its VTK module is missing, "!failed " and the errors when the
// script fails.
inline std::string run_vtk(const std::string& script, const std::string& file) {
    QProcess py;
    py.start("/usr/bin/python3", {"-c", QString::fromStdString(script), QString::fromStdString(file)});
    if (!py.waitForFinished(120000) || py.exitStatus() != QProcess::NormalExit) return "!no python3";
    const std::string err = py.readAllStandardError().toStdString();
    if (err.find("No module named") != std::string::npos) return "!no vtk";
    if (py.exitCode() != 0) return "!failed " + err;
    return py.readAllStandardOutput().toStdString();
}

} // namespace qx::test
