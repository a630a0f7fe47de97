// A three-operand formula over 10^6 cells (100 x 100 x 100) written as "-Calc.vtk", next to reading
// the same three blocks with ReadGrossArray.
#include "bench_fixture.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "platform/text_stream.h"
#include "results/formula.h"
#include "results/read_nlo.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kN = 100;
const char* const kKeys[] = {"TEMP", "PERM", "POR"};

struct FormulaFiles {
    std::filesystem::path folder;
    FormulaFiles() {
        folder = std::filesystem::temp_directory_path() / ("qxbench-formula-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / "F.nlo", std::ios::binary);
        out << "# I0\r\n" << kN << "\r\n# J0\r\n" << kN << "\r\n# K0\r\n" << kN << "\r\n";
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> digit(1, 9);
        for (const char* key : kKeys) {
            out << "# " << key << "\r\n";
            std::string line;
            for (int r = 0; r < kN * kN; ++r) {
                line.clear();
                for (int i = 0; i < kN; ++i) {
                    line += static_cast<char>('0' + digit(rng));
                    line += ".";
                    line += static_cast<char>('0' + digit(rng));
                    line += " ";
                }
                out << line << "\r\n";
            }
        }
    }
    ~FormulaFiles() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

FormulaFiles& files() {
    static FormulaFiles f;
    return f;
}

void model() {
    qx::bench::Owned_State::fresh();
    qx::core::Set_Program_Start_Values();
    qx::core::Init_File_Extensions();
    qx::core::Set_Model_Paths((files().folder / "F.qx1").string());
    auto& s = qx::core::state();
    s.Model_Header.NCOL = s.Model_Header.NROW = s.Model_Header.NLAY = kN;
    s.Dimension_Geometry(kN, kN);
    for (int n = 1; n <= kN; ++n)
        s.DELR(n) = s.DELC(n) = 10;
    for (int k = 0; k < kN; ++k)
        s.Layer_Real_Array(k) = 2;
    qx::core::Data_Status(2, 5) = 0;
}

void BM_FormulaThreeOperands(benchmark::State& st) {
    model();
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    auto& h = qx::hooks();
    h.show_progress_window = [](const std::string&, int, int) {};
    h.progress_window_value = [] { return 0.0; };
    h.set_progress_window_value = [](double) {};
    h.hide_progress_window = [] {};
    const qx::results::Vtk_Dataset type = qx::results::Vtk_Dataset::Structured_Points;
    for (auto _ : st)
        qx::results::Convert_Formula((files().folder / "F.nlo").string(), "TEMP + PERM * POR", &type);
    if (!ui.messages().empty()) st.SkipWithError("not converted");
    qx::reset_hooks();
}

void BM_ReadThreeBlocks(benchmark::State& st) {
    model();
    for (auto _ : st) {
        qx::TextStream in(files().folder / "F.nlo");
        for (const char* name : kKeys) {
            const std::string key = std::string("# ") + name;
            if (!qx::results::Find_Key_Line(in, key) || !qx::results::ReadGrossArray(kN, kN, kN, in, key))
                st.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(qx::results::NLO_Array.data());
    }
}

BENCHMARK(BM_FormulaThreeOperands)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadThreeBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

using qx::bench::add_ratio;
const bool ratios = [] {
    add_ratio("Formula of three operands over 10^6 cells / reading the three blocks", "BM_FormulaThreeOperands",
              "BM_ReadThreeBlocks", 1.5);
    return true;
}();

} // namespace
