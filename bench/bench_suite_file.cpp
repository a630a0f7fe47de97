// The suite input file and "PropZones.dat" of a 200 x 200 x 25 model (10^6 cells), each next to
// formatting the numbers it writes alone (into a buffer, no runs, no file).
#include "bench_fixture.h"
#include "bench_ratios.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/formats/mco_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/numbers.h"
#include "platform/point_numbers.h"
#include "platform/scripted_ui.h"
#include "writer/property_zones.h"
#include "writer/suite_input.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// One Suite_Model, built on first use, puts a complete model into the global state and its
// companion files into a temporary folder, and keeps the numbers the writers are expected to put
// out. Every benchmark reaches it through model(), which makes its state current again before the
// writer runs. The two writer benchmarks then call the real output routines, and the two
// formatting benchmarks push the kept numbers through the matching conversion into memory. Each
// pair counts the same number of items, so their rates can be compared directly.
constexpr std::int16_t kCols = 200, kRows = 200, kLayers = 25;
constexpr std::size_t kCells = std::size_t{kCols} * kRows * kLayers;

// Writes 4000 zero bytes and then the floats as they lie in memory, so value i starts at byte 4000
// + 4 * i; 10^6 values give a file of 4,004,000 bytes.
void write_dataset(const std::string& path, const std::vector<float>& values) {
    std::string bytes(4000, '\0');
    bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
    qx::BinaryFile out(path, qx::BinaryFile::Mode::Update);
    out.write_at(0, std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
    out.close();
}

// The model: the left face of the flow boundaries fixed (face form, its heads written), the top
// layer of the thermal boundaries fixed at every tenth cell (cell-list form), heads, temperatures
// and zones as whole arrays.
class Suite_Model {
public:
    // The order matters: fresh state first, then the paths, since Companion_File is given only an
    // extension, then the grid size and the files that describe it. The arrays come after that,
    // and the finished state is taken over last.
    Suite_Model() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qxbench-suite-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        using namespace qx::core;
        qx::bench::Owned_State::fresh();
        ui_ = std::make_unique<qx::ScriptedUi>();
        install_ = std::make_unique<qx::ScriptedUi::Install>(*ui_);
        Set_Program_Start_Values();
        Init_File_Extensions();
        Set_Model_Paths((folder_ / "bench.qx1").string());
        auto& h = state().Model_Header;
        h.NCOL = kCols;
        h.NROW = kRows;
        h.NLAY = kLayers;
        Write_Typ_File(Companion_File(".typ"), Default_Typ_File());
        Write_Mco_File(Companion_File(".mco"), Fresh_Mco_File(15));
        auto& s = state();
        s.Dimension_Geometry(kCols, kRows);
        for (int i = 1; i <= kCols; ++i)
            s.DELR(i) = 10;
        for (int j = 1; j <= kRows; ++j)
            s.DELC(j) = 10;
        // Comes after the loops over DELR and DELC, so that the cell sizes are set when the file
        // is written.
        Write_Grid_Dimension();
        for (int k = 0; k < kLayers; ++k)
            s.Layer_Real_Array(k) = 2;
        Write_L_File();
        // Fixed answers stand in for the progress window and the error reporter, so that a run
        // needs no window or user.
        qx::hooks().progress_window_value = [] { return 0.0; };
        qx::hooks().set_progress_window_value = [](double) {};
        qx::error_reporters().on_error = [](const std::string&, const std::string&, const qx::RuntimeError&) {
            return 1;
        };

        // One generator with a fixed seed serves hea, tem and mds in turn; changing the order or
        // number of draws changes all later values.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, 999);
        auto field = [&](float base) {
            std::vector<float> v(kCells);
            for (std::size_t c = 0; c < kCells; ++c) {
                const int r = pick(random);
                // About a fifth of the cells repeat their predecessor, which gives the writer runs
                // of equal values. With base 100, r = 500 gives 100.5 and r = 150 copies the cell
                // before; cell 0 has none and always gets its own value.
                v[c] = r < 200 && c > 0 ? v[c - 1] : base + 1e-3f * static_cast<float>(r);
            }
            return v;
        };
        const std::vector<float> hea = field(100), tem = field(10);
        std::vector<float> mds(kCells), ibd(kCells, 1), hbo(kCells, 1);
        for (std::size_t c = 0; c < kCells; ++c) {
            // Zones run from 1 to 15, within the 15 passed to Fresh_Mco_File.
            mds[c] = static_cast<float>(1 + pick(random) % 15);
            // Columns run fastest, then rows, then layers, so c % kCols == 0 is the first column:
            // 200 * 25 = 5000 cells.
            if (c % kCols == 0) ibd[c] = -1;
            // The first 40,000 cells are the top layer; every tenth of them makes 4000 fixed
            // cells.
            if (c < std::size_t{kCols} * kRows && c % 10 == 0) hbo[c] = -1;
        }
        write_dataset(Companion_File(".hea"), hea);
        write_dataset(Companion_File(".tem"), tem);
        write_dataset(Companion_File(".mds"), mds);
        write_dataset(Companion_File(".ibd"), ibd);
        write_dataset(Companion_File(".hbo"), hbo);
        // The numbers the suite file writes: the left face's heads, the fixed temperatures, the
        // three arrays.
        for (std::size_t c = 0; c < kCells; c += kCols)
            suite_values_.push_back(hea[c]);
        // With the 5000 heads already stored, this brings the list to 9000; the three arrays below
        // raise it to 3,009,000 numbers.
        for (std::size_t c = 0; c < kCells; ++c)
            if (hbo[c] == -1) suite_values_.push_back(tem[c]);
        // mds is not const, so its address has another pointer type; the cast gives the braced
        // list the single element type it needs.
        for (const std::vector<float>* v : {&hea, &tem, static_cast<const std::vector<float>*>(&mds)})
            suite_values_.insert(suite_values_.end(), v->begin(), v->end());
        zones_ = mds;
        // Last, so that `owned` takes the state with everything set above; model() relies on this
        // when it calls use().
        owned.take();
    }
    ~Suite_Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    const std::vector<float>& suite_values() const { return suite_values_; }
    const std::vector<float>& zones() const { return zones_; }
    qx::ScriptedUi& ui() { return *ui_; }
    qx::bench::Owned_State owned;

private:
    std::filesystem::path folder_;
    std::unique_ptr<qx::ScriptedUi> ui_;
    // Declared after ui_ and so destroyed before it, because the installation refers to that
    // object.
    std::unique_ptr<qx::ScriptedUi::Install> install_;
    std::vector<float> suite_values_, zones_;
};

// Fetch the model through this function before calling a writer: other code may have replaced the
// global state, and use() is called on every access, not just the first.
Suite_Model& model() {
    static Suite_Model m;
    m.owned.use();
    return m;
}

void BM_WriteSuiteFile(benchmark::State& st) {
    // The model is built here, outside the timed loop.
    const std::size_t count = model().suite_values().size();
    for (auto _ : st)
        qx::writer::Write_Input();
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * count));
}
BENCHMARK(BM_WriteSuiteFile)->Unit(benchmark::kMillisecond);

void BM_FormatTheSuiteNumbers(benchmark::State& st) {
    const std::vector<float>& values = model().suite_values();
    // Room for kCells numbers at an average of 16 bytes, blank included.
    std::vector<char> buffer(kCells * 16);
    for (auto _ : st) {
        char* p = buffer.data();
        std::size_t in_buffer = 0;
        for (float v : values) {
            p = qx::write_point_text(p, v);
            *p++ = ' ';
            // Rewinds after every 10^6 numbers, so the buffer need not hold the whole list:
            // 3,009,000 numbers rewind it three times and leave 9000 at the end.
            if (++in_buffer == kCells) {
                benchmark::DoNotOptimize(buffer.data());
                p = buffer.data();
                in_buffer = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * values.size()));
}
BENCHMARK(BM_FormatTheSuiteNumbers)->Unit(benchmark::kMillisecond);

void BM_ExportPropertyZones(benchmark::State& st) {
    qx::ScriptedUi& ui = model().ui();
    for (auto _ : st) {
        qx::writer::Export_Property_Zones();
        // Empties the record of interface calls, so that it does not grow with the iterations.
        ui.calls.clear();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * 4 * kCells));
}
BENCHMARK(BM_ExportPropertyZones)->Unit(benchmark::kMillisecond);

// Each cell's four numbers (10, 10, 2 and its zone) in their short form with a blank before and after.
void BM_FormatThePropertyZoneNumbers(benchmark::State& st) {
    const std::vector<float>& zones = model().zones();
    std::vector<char> buffer(kCells * 4 * 16);
    for (auto _ : st) {
        char* p = buffer.data();
        std::size_t in_buffer = 0;
        for (float z : zones) {
            for (float v : {10.0f, 10.0f, 2.0f, z}) {
                *p++ = ' ';
                p = qx::write_short_text(p, v);
                *p++ = ' ';
            }
            // A quarter of the cells at four numbers each is again 10^6 numbers between rewinds,
            // as in the suite baseline; one pass rewinds four times.
            if (++in_buffer == kCells / 4) {
                benchmark::DoNotOptimize(buffer.data());
                p = buffer.data();
                in_buffer = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * 4 * kCells));
}
BENCHMARK(BM_FormatThePropertyZoneNumbers)->Unit(benchmark::kMillisecond);

using qx::bench::add_ratio;
// The second ratio is registered only if the first call returns true, which add_ratio always does.
[[maybe_unused]] const bool registered =
    add_ratio("suite file 200x200x25 / formatting its numbers", "BM_WriteSuiteFile",
              "BM_FormatTheSuiteNumbers", 3.0) &&
    add_ratio("PropZones.dat 200x200x25 / formatting its numbers", "BM_ExportPropertyZones",
              "BM_FormatThePropertyZoneNumbers", 3.0);

} // namespace
