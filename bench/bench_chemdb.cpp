// The chemistry databases: a generated 5 MB PHREEQC-format database with 400 phases read by the
// three Debye-Hückel readers, and the MIRTAL writer with 20 active minerals over a 1 MB Pitzer
// database, each beside reading the same file's lines once.
#include "bench_fixture.h"
#include "bench_databases.h"
#include "bench_ratios.h"
#include "chemdb/dh_database.h"
#include "chemdb/mirtal_input.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_file.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Generates two databases and a small model in a temporary folder, then times the readers and the
// writer on them. The folder object is built on the first call of folder(), which also puts the
// model state back on every call, so each benchmark goes through it before touching a file. The
// PHREEQC readers are given a path, while the writer takes no argument and depends on the state
// and program folder set up here. Plain line reads of the same files serve as baselines, and the
// writer has a second one that also stores its output.
std::string padded(std::string s, std::size_t col, const std::string& text) {
    s.resize(col - 1, ' ');
    return s + text;
}

struct Chem_Folder {
    // Members are initialised in declaration order, so dir must stay ahead of the two paths built
    // from it.
    fs::path dir = qx::bench::private_temp("qx-bench-chemdb");
    fs::path phreeqc = dir / "big.dat";
    fs::path pitzer = dir / "PHRQPITZ.DAT";

    Chem_Folder() {
        fs::create_directories(dir);
        qx::atomic_write(phreeqc, qx::bench::Phreeqc_Database_5MB());

        std::string pz = "ELEMENTS\r\n";
        for (int e = 4; e <= 11; ++e)
            pz += padded(padded(padded("E" + std::to_string(e), 11, (e < 10 ? " " : "") + std::to_string(e)),
                                16, "10.0"),
                         31, "X+") +
                  "\r\n";
        pz += "\r\nSPECIES\r\n"; // other blocks of a full database, skipped token by token
        // The loop ends on the size of the text, not on i, so the mineral block begins only after
        // about 990,000 bytes and a reader has to get through all of that first.
        for (int i = 0; pz.size() < 990'000; ++i)
            pz += "S" + std::to_string(i) + "       " + std::to_string(i % 7) +
                  "   1.000  2.000  -3.5, 0.0, 0.0\r\n";
        pz += "\r\nLOOK MIN\r\n";
        const int m = 100;
        // Each mineral takes two lines, with its name padded to eight characters: M7 is followed
        // by six blanks.
        for (int i = 0; i < m; ++i) {
            std::string name = "M" + std::to_string(i);
            name.resize(8, ' ');
            pz += name + "   2    -4.360    -1.710\r\n   4      1.000  10      1.000\r\n";
        }
        pz += "\r\nEND\r\n";
        qx::atomic_write(pitzer, pz);

        qx::bench::Owned_State::fresh();
        qx::core::Set_Program_Start_Values();
        qx::core::Init_File_Extensions();
        qx::core::Set_Model_Paths((dir / "Bench.qx1").string());
        // This setting lies outside the model state and points the program at the folder holding
        // PHRQPITZ.DAT; the destructor clears it again.
        qx::set_program_folder(dir);
        std::string flu;
        for (int f = 1; f <= 6; ++f)
            flu += "Fluid " + std::to_string(f) + "\r\n";
        std::string units, values, hplus;
        // The columns are 1, 15, 30, 45, 60 and 75, and for hplus 1, 25, 50, 75, 100 and 125.
        // padded() cuts off whatever already stands at or after the column, so a line must be
        // filled from left to right.
        for (int f = 0; f < 6; ++f) {
            units = padded(units, f == 0 ? 1 : 15 * f, "mmol/L");
            values = padded(values, f == 0 ? 1 : 15 * f, "1");
            hplus = padded(hplus, f == 0 ? 1 : 25 * f, "0.0001");
        }
        flu += "pH\r\n" + units + "\r\n" + values + "\r\n" + hplus + "\r\n" + values + "\r\n" + values +
               "\r\nELEMENTS\r\n";
        for (int e = 4; e <= 11; ++e)
            flu +=
                padded(padded("E" + std::to_string(e), 5, " " + std::to_string(e) + " "), 25, "10") + "\r\n";
        qx::atomic_write(dir / "Bench.flu", flu);
        std::string mco;
        for (int i = 0; i < 15; ++i)
            mco += "header\r\n";
        for (int i = 0; i < 20; ++i) { // spread over the database, the last near its end
            // Integer division picks the names: i = 0 gives 99 * 1 / 20 = 4, i = 1 gives 9 and i =
            // 19 gives 99. The step of nearly five keeps the twenty names distinct, and M99 is the
            // last mineral in the database.
            std::string name = "M" + std::to_string((m - 1) * (i + 1) / 20);
            mco += padded(padded(name, 161, "-1"), 171, "0.5") + "\r\n";
        }
        mco += "          \r\n";
        qx::atomic_write(dir / "Bench.mco", mco);
        // Taken last, so that the state put back by folder() includes all the settings above.
        owned.take();
    }
    qx::bench::Owned_State owned;

    // The only instance is a function-local static, so this runs at normal process exit, after the
    // benchmarks are done with the files.
    ~Chem_Folder() {
        qx::set_program_folder({});
        fs::remove_all(dir);
    }
};

Chem_Folder& folder() {
    static Chem_Folder f;
    f.owned.use();
    return f;
}

void BM_Read_Lines_5MB(benchmark::State& st) {
    const auto file = folder().phreeqc;
    for (auto _ : st)
        benchmark::DoNotOptimize(qx::read_lines(qx::read_whole_file(file)));
}
BENCHMARK(BM_Read_Lines_5MB)->Unit(benchmark::kMillisecond);

void BM_SpeciesNumber(benchmark::State& st) {
    const std::string file = folder().phreeqc.string();
    for (auto _ : st)
        benchmark::DoNotOptimize(qx::chemdb::SpeciesNumber(file));
}
BENCHMARK(BM_SpeciesNumber)->Unit(benchmark::kMillisecond);

void BM_Fill_Species_Array(benchmark::State& st) {
    const std::string file = folder().phreeqc.string();
    // The count is found once before the loop, so the timing covers the filling alone and not the
    // extra pass over the file.
    const std::int16_t n = qx::chemdb::SpeciesNumber(file);
    for (auto _ : st)
        qx::chemdb::Fill_Species_Array(file, n);
}
BENCHMARK(BM_Fill_Species_Array)->Unit(benchmark::kMillisecond);

void BM_PHREEQC_Minerals(benchmark::State& st) {
    const std::string file = folder().phreeqc.string();
    for (auto _ : st)
        benchmark::DoNotOptimize(qx::chemdb::PHREEQC_Minerals(file));
}
BENCHMARK(BM_PHREEQC_Minerals)->Unit(benchmark::kMillisecond);

void BM_Read_Lines_1MB(benchmark::State& st) {
    const auto file = folder().pitzer;
    for (auto _ : st)
        benchmark::DoNotOptimize(qx::read_lines(qx::read_whole_file(file)));
}
BENCHMARK(BM_Read_Lines_1MB)->Unit(benchmark::kMillisecond);

void BM_WriteMIRTALInput(benchmark::State& st) {
    // Called for its effect: it creates the files if needed and restores the state the writer
    // works from.
    folder();
    for (auto _ : st)
        if (!qx::chemdb::WriteMIRTALInput()) st.SkipWithError("WriteMIRTALInput failed");
}
BENCHMARK(BM_WriteMIRTALInput)->Unit(benchmark::kMillisecond);

// The least WriteMIRTALInput does: the database's lines read, and its six fluid files (the same
// bytes) stored as every file is, whole and synced to the disk.
void BM_Read_Lines_1MB_And_Store_Six(benchmark::State& st) {
    const auto& f = folder();
    // One untimed run produces Fluid1.in to Fluid6.in, whose bytes are then held in memory.
    // Without them there is nothing to store, hence the return on failure.
    if (!qx::chemdb::WriteMIRTALInput()) {
        st.SkipWithError("WriteMIRTALInput failed");
        return;
    }
    std::vector<std::pair<fs::path, std::string>> six;
    for (int n = 1; n <= 6; ++n) {
        const fs::path file = f.dir / ("Fluid" + std::to_string(n) + ".in");
        // The copies go to Stored1.in to Stored6.in, which leaves the writer's own output alone.
        six.emplace_back(f.dir / ("Stored" + std::to_string(n) + ".in"), qx::read_whole_file(file));
    }
    for (auto _ : st) {
        benchmark::DoNotOptimize(qx::read_lines(qx::read_whole_file(f.pitzer)));
        for (const auto& [path, bytes] : six)
            qx::atomic_write(path, bytes);
    }
}
BENCHMARK(BM_Read_Lines_1MB_And_Store_Six)->Unit(benchmark::kMillisecond);

using qx::bench::add_ratio;
// The array exists so that its initialisers register the ratios before main. The last two entries
// measure the same writer against different baselines.
const bool kRatios[] = {
    add_ratio("SpeciesNumber 5 MB / its lines read", "BM_SpeciesNumber", "BM_Read_Lines_5MB", 2.0),
    add_ratio("Fill_Species_Array 5 MB / its lines read", "BM_Fill_Species_Array", "BM_Read_Lines_5MB", 2.0),
    add_ratio("PHREEQC_Minerals 5 MB / its lines read", "BM_PHREEQC_Minerals", "BM_Read_Lines_5MB", 2.0),
    add_ratio("WriteMIRTALInput 20 minerals / 1 MB lines read", "BM_WriteMIRTALInput", "BM_Read_Lines_1MB",
              3.0),
    // Where the aim above is missed: the same against the lines read and the six files stored.
    add_ratio("WriteMIRTALInput 20 minerals / 1 MB lines read and its six files stored", "BM_WriteMIRTALInput",
              "BM_Read_Lines_1MB_And_Store_Six", 1.5),
};

} // namespace
