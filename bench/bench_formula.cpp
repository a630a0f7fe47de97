// A three-operand formula over 10^6 cells (100 x 100 x 100) written as "-Calc.vtk", next to the
// least work that makes the same file: reading the same three blocks with ReadGrossArray and writing
// the formula's values (worked out once, before the runs) with Write_VTK.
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
#include "results/vtk_writer.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// Used for columns, rows and layers alike, so the grid has 100 x 100 x 100 = 10^6 cells; the
// written file, the model header and the readers all take their size from here and must agree.
constexpr int kN = 100;
// The blocks are written in this order and looked for in the same order through one stream; the
// formula text spells the same names, so a change here needs one there too.
const char* const kKeys[] = {"TEMP", "PERM", "POR"};

struct FormulaFiles {
    std::filesystem::path folder;
    FormulaFiles() {
        folder = std::filesystem::temp_directory_path() / ("qxbench-formula-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / "F.nlo", std::ios::binary);
        out << "# I0\r\n" << kN << "\r\n# J0\r\n" << kN << "\r\n# K0\r\n" << kN << "\r\n";
        // The fixed seed gives the same digits in every run of the program, so timings from
        // different runs concern the same input.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> digit(1, 9);
        for (const char* key : kKeys) {
            out << "# " << key << "\r\n";
            std::string line;
            // One line holds a row of 100 values of four characters, such as "3.7 ", so a block is
            // 10,000 lines of 402 bytes, about 4 MB, and the three make about 12 MB. No digit is
            // 0, so the values lie between 1.1 and 9.9.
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

// Built at the first call and shared by the benchmarks here; model() makes that call before the
// timed loop, so generating the file is not measured.
FormulaFiles& files() {
    static FormulaFiles f;
    return f;
}

// Starting afresh drops hooks set earlier, so quiet_progress_window() has to come after this call.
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
    // Layers count from 0 here, while DELR and DELC above count from 1.
    for (int k = 0; k < kN; ++k)
        s.Layer_Real_Array(k) = 2;
    qx::core::Data_Status(2, 5) = 0;
}

// The conversion's progress window, shown nowhere.
void quiet_progress_window() {
    auto& h = qx::hooks();
    h.show_progress_window = [](const std::string&, int, int) {};
    h.progress_window_value = [] { return 0.0; };
    h.set_progress_window_value = [](double) {};
    h.hide_progress_window = [] {};
}

void BM_FormulaThreeOperands(benchmark::State& st) {
    model();
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    quiet_progress_window();
    const qx::results::Vtk_Dataset type = qx::results::Vtk_Dataset::Structured_Points;
    for (auto _ : st)
        qx::results::Convert_Formula((files().folder / "F.nlo").string(), "TEMP + PERM * POR", &type);
    // The scripted interface gathers messages from all runs, so one from any conversion marks the
    // benchmark as failed.
    if (!ui.messages().empty()) st.SkipWithError("not converted");
    qx::reset_hooks();
}

void BM_ReadThreeBlocks(benchmark::State& st) {
    model();
    for (auto _ : st) {
        // A new stream each run starts the search at the top of the file again.
        qx::TextStream in(files().folder / "F.nlo");
        for (const char* name : kKeys) {
            const std::string key = std::string("# ") + name;
            if (!qx::results::Find_Key_Line(in, key) || !qx::results::ReadGrossArray(kN, kN, kN, in, key))
                st.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(qx::results::NLO_Array.data());
    }
}

// Reads without newline translation; a file that cannot be opened gives an empty string, which
// then differs from the expected bytes.
std::string file_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The formula's values and file, made once by the converter itself; each run then reads the three
// blocks and writes the values as the converter writes them.
void BM_ReadThreeBlocksAndWriteVtk(benchmark::State& st) {
    model();
    const std::filesystem::path vtk = files().folder / "F-Calc.vtk";
    qx::VbArray<float, 3> values;
    std::string expected;
    {
        qx::ScriptedUi ui;
        qx::ScriptedUi::Install installed{ui};
        quiet_progress_window();
        const qx::results::Vtk_Dataset type = qx::results::Vtk_Dataset::Structured_Points;
        qx::results::Convert_Formula((files().folder / "F.nlo").string(), "TEMP + PERM * POR", &type);
        qx::reset_hooks();
        if (!ui.messages().empty()) st.SkipWithError("not converted");
        // Copied now because the timed reads below use the same global array.
        values = qx::results::NLO_Array;
        expected = file_bytes(vtk);
        // Removed so that the comparison at the end can only meet a file written by the timed
        // loop.
        std::filesystem::remove(vtk);
    }
    qx::results::Vtk_Options options;
    options.Dataset = qx::results::Vtk_Dataset::Structured_Points;
    options.Formula = true;
    for (auto _ : st) {
        qx::TextStream in(files().folder / "F.nlo");
        for (const char* name : kKeys) {
            const std::string key = std::string("# ") + name;
            if (!qx::results::Find_Key_Line(in, key) || !qx::results::ReadGrossArray(kN, kN, kN, in, key))
                st.SkipWithError("not read");
        }
        // Swapping hands the writer the formula's values without copying 10^6 cells. The second
        // swap takes them back; without it the next run's reads would overwrite them.
        std::swap(qx::results::NLO_Array, values);
        qx::results::Write_VTK((files().folder / "F.nlo").string(), "Calc", options);
        std::swap(qx::results::NLO_Array, values);
    }
    // Checks the last run's file only, outside the timing.
    if (file_bytes(vtk) != expected) st.SkipWithError("a different file");
}

// Six runs a repetition: each writes a 10 MB file, and with fewer the file system's background
// work on the files of other benchmarks decides the median.
BENCHMARK(BM_FormulaThreeOperands)->Unit(benchmark::kMillisecond)->Iterations(6);
// Enters no ratio; it shows how much of the reference time is reading.
BENCHMARK(BM_ReadThreeBlocks)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_ReadThreeBlocksAndWriteVtk)->Unit(benchmark::kMillisecond)->Iterations(6);

using qx::bench::add_ratio;
// The initializer registers the ratio while static objects are set up; the returned value only
// gives the constant something to hold.
const bool ratios = [] {
    add_ratio(
        "Formula of three operands over 10^6 cells / reading the three blocks and writing the same file",
        "BM_FormulaThreeOperands", "BM_ReadThreeBlocksAndWriteVtk", 1.5);
    return true;
}();

} // namespace
