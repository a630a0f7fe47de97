// The grid refinement of a 200 x 200 x 10 model with five property datasets, every column, row and
// layer refined by 2: every refined dataset built beside its old file and all of them put in place
// with the grid files as one change (its journal, asides and flushes included), against a plain
// copy of the same five files. Each dataset's old file is read once and its new file written once
// (eight times the bytes).
#include "bench_fixture.h"
#include "platform/change/fingerprint.h"

#include "bench_ratios.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/display/grid_coordinates.h"
#include "core/modelfile/model_file.h"
#include "core/state/state.h"
#include "platform/command_scope.h"
#include "platform/files.h"
#include "platform/scripted_ui.h"
#include "structure/grid_refinement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using qx::core::state;

constexpr std::int16_t kOld = 200, kLayers = 10, kFactor = 2;
constexpr std::int16_t kDatasets[] = {6, 7, 8, 9, 10};

class Model {
public:
    Model() {
        folder_ =
            std::filesystem::temp_directory_path() / ("qxrefine-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "pristine");
        qx::bench::Owned_State::fresh();
        auto& s = state();
        qx::core::Set_Model_Paths((folder_ / "bench.qx1").string());
        qx::core::Init_File_Extensions();
        s.Model_Header.NCOL = s.Model_Header.NROW = kOld;
        s.Model_Header.NLAY = kLayers;
        s.Model_Header.NPER = 1;
        s.Dimension_Geometry(kOld, kOld);
        for (int i = 1; i <= kOld; ++i)
            s.DELR(i) = s.DELC(i) = 10.0F;
        qx::core::Calc_Cell_Coordinates();
        qx::core::Write_Model_File();
        qx::core::Write_Grid_Dimension();
        qx::core::Write_L_File();
        qx::VbArray<float, 3> layer({0, kOld}, {0, kOld}, {1, 1});
        for (std::size_t i = 0; i < layer.size(); ++i)
            layer.data()[i] = static_cast<float>(i % 977);
        for (std::int16_t n : kDatasets)
            for (std::int16_t k = 1; k <= kLayers; ++k) {
                std::int16_t ok = 0;
                qx::core::Copy_Array_Data(n, 1, 1, k, layer, ok, 0);
            }
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.is_regular_file())
                std::filesystem::copy_file(e.path(), folder_ / "pristine" / e.path().filename());
        // Every column, row and layer by 2.
        for (auto* f : {&s.Refine_Col, &s.Refine_Row, &s.Refine_Lay}) {
            const int count = f == &s.Refine_Lay ? kLayers : kOld;
            f->redim({0, count});
            for (int i = 1; i <= count; ++i)
                (*f)(i) = kFactor;
        }
        // The status line and the size question (answered Yes) of the refinement.
        auto& h = qx::hooks();
        h.set_status_label_visible = [](int, int, bool) {};
        h.set_status_label_text = [](int, int, const std::string&) {};
        h.repaint_status_bar = [] {};
        qx::set_ui(&ui);
        owned.take();
    }
    ~Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // Puts the old files back.
    void restore() const {
        for (const auto& e : std::filesystem::directory_iterator(folder_ / "pristine"))
            std::filesystem::copy_file(e.path(), folder_ / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path copy_target(const std::filesystem::path& f) const {
        return folder_ / ("copy" + f.extension().string());
    }
    std::int64_t old_bytes() const { return 5LL * (4000 + 4LL * kOld * kOld * kLayers); }
    qx::ScriptedUi ui;
    qx::bench::Owned_State owned;

private:
    std::filesystem::path folder_;
};

Model& model() {
    static Model m;
    m.owned.use();
    return m;
}

// The whole refinement: built, then put in place as one change.
void BM_RefineTransfer(benchmark::State& st) {
    Model& m = model();
    for (auto _ : st) {
        st.PauseTiming();
        m.restore();
        m.owned.use();
        m.ui.calls.clear();
        st.ResumeTiming();
        const qx::CommandScope command; // Leave Editor > Yes runs as one command
        auto change = qx::structure::Build_Grid_Refinement(false);
        change->commit();
    }
    st.SetBytesProcessed(st.iterations() * m.old_bytes());
}

void BM_RefinePlainCopy(benchmark::State& st) {
    Model& m = model();
    for (auto _ : st) {
        st.PauseTiming();
        m.restore();
        st.ResumeTiming();
        for (std::int16_t n : kDatasets) {
            const auto f = *qx::core::existing_dataset_file(n);
            std::filesystem::copy_file(f, m.copy_target(f),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    st.SetBytesProcessed(st.iterations() * m.old_bytes());
}

// The least the refinement does: the five old files read whole and the five refined files (the
// same bytes) stored as every dataset is, whole and synced to the disk, with the fingerprints its
// change records of each old and each new file (all of one size).
void BM_RefineReadAndStore(benchmark::State& st) {
    Model& m = model();
    std::vector<std::string> refined;
    m.restore();
    qx::structure::Build_Grid_Refinement(false)->commit();
    for (std::int16_t n : kDatasets)
        refined.push_back(qx::read_whole_file(*qx::core::existing_dataset_file(n)));
    m.owned.use();
    for (auto _ : st) {
        st.PauseTiming();
        m.restore();
        st.ResumeTiming();
        const qx::CommandScope command;
        std::size_t k = 0;
        for (std::int16_t n : kDatasets) {
            const auto f = *qx::core::existing_dataset_file(n);
            const std::string old_bytes = qx::read_whole_file(f);
            benchmark::DoNotOptimize(qx::fingerprint_of(old_bytes));
            benchmark::DoNotOptimize(qx::fingerprint_of(refined[k]));
            qx::atomic_write(m.copy_target(f), refined[k++]);
        }
    }
    st.SetBytesProcessed(st.iterations() * m.old_bytes());
}

BENCHMARK(BM_RefineTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefinePlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineReadAndStore)->Unit(benchmark::kMillisecond);

const bool ratio =
    qx::bench::add_ratio("refine 200x200x10 by 2, built and committed / plain copy of the five files",
                         "BM_RefineTransfer", "BM_RefinePlainCopy", 20.0) &&
    // Where the aim above is missed: the same against reading the old files and storing the
    // refined ones.
    qx::bench::add_ratio(
        "refine 200x200x10 by 2, built and committed / old files read and refined files stored",
        "BM_RefineTransfer", "BM_RefineReadAndStore", 1.5);

} // namespace
