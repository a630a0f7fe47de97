// Opening the rock-composition dialogs on a Debye-Hückel model: their file work reads the 5 MB
// database once for the mineral catalogue, beside the phase listing of the same database alone.
#include "bench_fixture.h"
#include "bench_databases.h"
#include "bench_ratios.h"
#include "chemistry/mineral_individual.h"
#include "chemistry/mineral_input.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Prepares a model folder with a phase database and composition files, and times the two loaders
// behind the dialogs on it. The files are written once, but use() rebuilds the program state and
// must be called before each benchmark, because other benchmarks replace both state and user
// interface. The loaders take no arguments, so they depend entirely on what use() has set. Both
// results are checked against the generated contents and compared with a phase listing benchmark
// registered elsewhere.
struct Mineral_Folder {
    fs::path dir = qx::bench::private_temp("qx-bench-mineral");
    std::unique_ptr<qx::ScriptedUi> ui = std::make_unique<qx::ScriptedUi>();
    // Built from *ui, so it must stay declared after it; it is then also destroyed first, while
    // the interface still exists.
    std::unique_ptr<qx::ScriptedUi::Install> install = std::make_unique<qx::ScriptedUi::Install>(*ui);

    Mineral_Folder() {
        fs::create_directories(dir);
        qx::atomic_write(dir / "mirtaldh.dat", qx::bench::Phreeqc_Database_5MB());
        std::string mco;
        for (int i = 1; i <= 14; ++i)
            mco += "line " + std::to_string(i) + "\r\n";
        mco += "LOOK MIN\r\n";
        std::string dhm = mco;
        for (int i = 0; i < 20; ++i) {
            // Twenty rows name every twentieth phase, Phase0, Phase20 to Phase380, each padded to
            // a name column of ten characters.
            std::string row = "Phase" + std::to_string(i * 20);
            row.resize(10, ' ');
            dhm += row + "1.        2.        3.\r\n";
        }
        qx::atomic_write(dir / "Bench.mco", dhm);
        qx::atomic_write(dir / "Bench.dhm", dhm);
    }
    ~Mineral_Folder() { fs::remove_all(dir); }

    // The open model: Debye-Hückel chemistry with a rock composition by zones.
    void use() {
        qx::bench::Owned_State::fresh();
        // The installation in the constructor happens once, so the interface is set again here in
        // case another benchmark has put in its own.
        qx::set_ui(ui.get());
        qx::core::Set_Program_Start_Values();
        qx::core::Init_File_Extensions();
        qx::core::Set_Model_Paths((dir / "Bench.qx1").string());
        qx::core::Data_Status(10, 13) = 1;
        qx::core::Data_Status(10, 11) = 2;
        ui->calls.clear();
    }
};

Mineral_Folder& folder() {
    static Mineral_Folder f;
    return f;
}

void BM_Mineral_Load_DH_5MB(benchmark::State& st) {
    folder().use();
    for (auto _ : st) {
        const auto in = qx::chemistry::Load_Mineral_Input();
        // The database yields 400 phases, and row 19 is the last one written, 19 * 20 = 380. A
        // loader that stops early is therefore reported as an error and not as a fast time.
        if (in.catalogue.size() != 400 || in.UserData[19][0] != "Phase380") st.SkipWithError("not loaded");
    }
}
BENCHMARK(BM_Mineral_Load_DH_5MB)->Unit(benchmark::kMillisecond);

void BM_MineralIndividual_Load_DH_5MB(benchmark::State& st) {
    folder().use();
    for (auto _ : st) {
        const auto in = qx::chemistry::Load_Mineral_Individual();
        if (in.catalogue.size() != 400 || in.current.size() != 20) st.SkipWithError("not loaded");
    }
}
BENCHMARK(BM_MineralIndividual_Load_DH_5MB)->Unit(benchmark::kMillisecond);

using qx::bench::add_ratio;
// The array exists for the calls in its initialiser, which run before main. If a filter leaves out
// BM_PHREEQC_Minerals, its median is missing and neither ratio is printed.
const bool kRatios[] = {
    add_ratio("Mineral opened on a Debye-Hueckel model / phase listing 5 MB", "BM_Mineral_Load_DH_5MB",
              "BM_PHREEQC_Minerals", 1.5),
    add_ratio("MineralIndividual opened on a Debye-Hueckel model / phase listing 5 MB",
              "BM_MineralIndividual_Load_DH_5MB", "BM_PHREEQC_Minerals", 1.5),
};

} // namespace
