// Writing the keyword input file ".nml" of a 200 x 200 x 25 model (10^6 cells) with ten whole-grid
// arrays read from their dataset files, next to formatting the same ten million values alone (each
// into a buffer with its decimal point, no runs, no file).
#include "bench_fixture.h"
#include "bench_ratios.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/stress_periods.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/point_numbers.h"
#include "writer/keyword_file.h"
#include "writer/writer_trap.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Compares the keyword file writer with the cost of turning the same numbers into text. Model
// builds a complete model on disk and in the program state once, and keeps a copy of the array
// values in memory. The writer benchmark works from the state and the files, the formatting
// benchmark from the copy, so a change to the generated arrays must reach both. Access goes
// through model(), which puts the model's state back in use before a benchmark runs.
constexpr std::int16_t kCols = 200, kRows = 200, kLayers = 25;
constexpr std::size_t kCells = std::size_t{kCols} * kRows * kLayers;

// The ten arrays: written from these dataset files (PRES is the constant field, not a file).
const char* const kArrays[] = {".mds", ".por", ".per", ".hea", ".vx", ".vy", ".vz", ".tem", ".is"};

class Model {
public:
    // The order matters: paths and grid size are set before the companion files that depend on
    // them are written, and the state is handed to owned last, when it is complete.
    Model() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qxbench-nml-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        using namespace qx::core;
        qx::bench::Owned_State::fresh();
        Set_Program_Start_Values();
        Init_File_Extensions();
        Set_Model_Paths((folder_ / "bench.qx1").string());
        auto& h = state().Model_Header;
        h.NCOL = kCols;
        h.NROW = kRows;
        h.NLAY = kLayers;
        Data_Status(10, 5) = 1; // flow with a prescribed flow field: VX, VY, VZ are arrays
        Data_Status(4, 2) = 1;
        Data_Status(10, 8) = 2; // kinetic reactions: AREAKT is an array
        Write_Typ_File(Companion_File(".typ"), Default_Typ_File());
        // The grid, layer and period files of the cell-size and time sections.
        auto& s = state();
        // Called with the column and row counts before the cell widths are filled in.
        s.Dimension_Geometry(kCols, kRows);
        for (int i = 1; i <= kCols; ++i)
            s.DELR(i) = 10;
        for (int j = 1; j <= kRows; ++j)
            s.DELC(j) = 10;
        Write_Grid_Dimension();
        // Layers are counted from 0 here, whereas columns, rows and periods start at 1.
        for (int k = 0; k < kLayers; ++k)
            s.Layer_Real_Array(k) = 2;
        Write_L_File();
        s.Time_Unit = 4;
        for (int p = 1; p <= 100; ++p) {
            // Period 1 is marked -1 and the other 99 periods 0, while all hundred get a length,
            // step count and monitor frequency of 1.
            s.Period_Active(p) = p == 1 ? -1 : 0;
            s.Period_Length(p) = s.Period_Time_Steps(p) = s.Period_Monitor_Frequency(p) = 1;
        }
        Write_TRN_File();
        qx::writer::Set_Stand_In_Reports(false);
        // The progress display is replaced by stubs, so no window takes part in the timing.
        qx::hooks().progress_window_value = [] { return 0.0; };
        qx::hooks().set_progress_window_value = [](double) {};
        qx::error_reporters().show_error = [](int, const std::string&, const std::string&,
                                              const std::string&) {};

        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 999);
        for (const char* extension : kArrays) {
            std::vector<float> values(kCells);
            for (std::size_t c = 0; c < kCells; ++c) {
                // Mostly distinct values, with short runs, as measured fields have them.
                const int r = pick(random);
                // The extension is compared as text, not by pointer. The ".mds" values are whole
                // numbers from 1 to 15. In the other arrays about one cell in five (r below 200)
                // repeats its predecessor, and the rest get 0.001 * r + 0.5, so r = 450 gives
                // 0.95. The first cell has no predecessor and always takes the formula.
                values[c] = extension == std::string(".mds") ? static_cast<float>(1 + r % 15)
                            : r < 200 && c > 0               ? values[c - 1]
                                                             : 1e-3f * static_cast<float>(r) + 0.5f;
            }
            // The values start at byte 4000 behind a block of zeros, and a file ends up 4000 + 4 *
            // 1,000,000 = 4,004,000 bytes long.
            std::string bytes(4000, '\0');
            bytes.append(reinterpret_cast<const char*>(values.data()), kCells * 4);
            qx::BinaryFile out(Companion_File(extension), qx::BinaryFile::Mode::Update);
            out.write_at(0, std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
            out.close();
            all_values_.insert(all_values_.end(), values.begin(), values.end());
        }
        // kArrays names nine files; the constant field adds a tenth million of equal values, so
        // both benchmarks count ten million numbers.
        all_values_.insert(all_values_.end(), kCells, 0.1f);
        owned.take();
    }
    ~Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::vector<float>& values() const { return all_values_; }
    qx::bench::Owned_State owned;

private:
    std::filesystem::path folder_;
    std::vector<float> all_values_;
};

Model& model() {
    static Model m;
    // Repeated at each call, not just at the first, because other benchmarks of the program set up
    // states of their own in between.
    m.owned.use();
    return m;
}

void BM_WriteKeywordFile(benchmark::State& st) {
    // Builds the model or brings its state back before the clock starts.
    model();
    for (auto _ : st)
        qx::writer::CreateTervanNml();
    // Ten arrays of kCells values per iteration, the same count as values.size() in the formatting
    // benchmark, so the two item rates can be compared directly.
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * 10 * kCells));
}
BENCHMARK(BM_WriteKeywordFile)->Unit(benchmark::kMillisecond);

void BM_FormatTheSameNumbers(benchmark::State& st) {
    const std::vector<float>& values = model().values();
    // Room for one array at 16 characters a value, counting the space after it. Longer number
    // texts would need a larger factor, since the loop does not check the end.
    std::vector<char> buffer(kCells * 16);
    for (auto _ : st) {
        char* p = buffer.data();
        std::size_t in_buffer = 0;
        for (float v : values) {
            p = qx::write_point_text(p, v);
            *p++ = ' ';
            // After each million values the pointer returns to the start, so the ten arrays reuse
            // one buffer of 16 MB instead of needing 160 MB.
            if (++in_buffer == kCells) {
                benchmark::DoNotOptimize(buffer.data());
                p = buffer.data();
                in_buffer = 0;
            }
        }
        // Makes the compiler treat the written text as observed, so that the formatting cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * values.size()));
}
BENCHMARK(BM_FormatTheSameNumbers)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool registered =
    qx::bench::add_ratio("keyword file 200x200x25 / formatting its numbers", "BM_WriteKeywordFile",
                         "BM_FormatTheSameNumbers", 3.0);

} // namespace
