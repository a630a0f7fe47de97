// The transfer of a refined grid's datasets: a 200 x 200 x 10 model with five property datasets,
// every column, row and layer refined by 2, against a plain copy of the same five files. Each
// transfer reads its old file once and writes the new one once (eight times the bytes).
#include "bench_fixture.h"

#include "bench_ratios.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/state/state.h"
#include "platform/files.h"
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

std::vector<std::int32_t> factors(int count) {
    std::vector<std::int32_t> f(static_cast<std::size_t>(count) + 1, kFactor);
    f[0] = 0;
    return f;
}
std::vector<std::int32_t> sums(const std::vector<std::int32_t>& f) {
    std::vector<std::int32_t> s(f.size(), 0);
    for (std::size_t i = 1; i < f.size(); ++i)
        s[i] = s[i - 1] + f[i];
    return s;
}
std::vector<std::int32_t> parents(int count) {
    std::vector<std::int32_t> p(static_cast<std::size_t>(count) * kFactor + 1, 0);
    for (std::size_t n = 1; n < p.size(); ++n)
        p[n] = static_cast<std::int32_t>((n + kFactor - 1) / kFactor);
    return p;
}

class Model {
public:
    Model() {
        folder_ =
            std::filesystem::temp_directory_path() / ("qxrefine-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_ / "pristine");
        qx::bench::Owned_State::fresh();
        qx::core::Set_Model_Paths((folder_ / "bench.qx1").string());
        qx::core::Init_File_Extensions();
        set_counts(kOld, kLayers);
        qx::VbArray<float, 3> layer({0, kOld}, {0, kOld}, {1, 1});
        for (std::size_t i = 0; i < layer.size(); ++i)
            layer.data()[i] = static_cast<float>(i % 977);
        for (std::int16_t n : kDatasets) {
            for (std::int16_t k = 1; k <= kLayers; ++k) {
                std::int16_t ok = 0;
                qx::core::Copy_Array_Data(n, 1, 1, k, layer, ok, 0);
            }
            const auto f = *qx::core::existing_dataset_file(n);
            std::filesystem::copy_file(f, folder_ / "pristine" / f.filename());
        }
        auto& r = qx::structure::refinement_state();
        r.Refine_Old_NCOL = r.Refine_Old_NROW = kOld;
        r.Refine_Old_NLAY = kLayers;
        r.Factor_Col = r.Factor_Row = factors(kOld);
        r.Factor_Lay = factors(kLayers);
        r.Refine_Last_Col = r.Refine_Last_Row = sums(r.Factor_Col);
        r.Refine_Last_Lay = sums(r.Factor_Lay);
        r.Refine_Parent_Col = r.Refine_Parent_Row = parents(kOld);
        r.Refine_Parent_Lay = parents(kLayers);
        owned.take();
    }
    ~Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static void set_counts(int cells, int layers) {
        auto& h = state().Model_Header;
        h.NCOL = h.NROW = static_cast<std::int16_t>(cells);
        h.NLAY = static_cast<std::int16_t>(layers);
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
    qx::bench::Owned_State owned;

private:
    std::filesystem::path folder_;
};

Model& model() {
    static Model m;
    m.owned.use();
    return m;
}

void BM_RefineTransfer(benchmark::State& st) {
    Model& m = model();
    for (auto _ : st) {
        st.PauseTiming();
        m.restore();
        Model::set_counts(kOld * kFactor, kLayers * kFactor);
        st.ResumeTiming();
        for (std::int16_t n : kDatasets)
            benchmark::DoNotOptimize(qx::structure::Transfer(n));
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

// The least the transfer does: the five old files read whole and the five refined files (the same
// bytes) stored as every dataset is, whole and synced to the disk.
void BM_RefineReadAndStore(benchmark::State& st) {
    Model& m = model();
    std::vector<std::string> refined;
    m.restore();
    Model::set_counts(kOld * kFactor, kLayers * kFactor);
    for (std::int16_t n : kDatasets) {
        qx::structure::Transfer(n);
        refined.push_back(qx::read_whole_file(*qx::core::existing_dataset_file(n)));
    }
    for (auto _ : st) {
        st.PauseTiming();
        m.restore();
        st.ResumeTiming();
        std::size_t k = 0;
        for (std::int16_t n : kDatasets) {
            const auto f = *qx::core::existing_dataset_file(n);
            benchmark::DoNotOptimize(qx::read_whole_file(f));
            qx::atomic_write(m.copy_target(f), refined[k++]);
        }
    }
    st.SetBytesProcessed(st.iterations() * m.old_bytes());
}

BENCHMARK(BM_RefineTransfer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefinePlainCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefineReadAndStore)->Unit(benchmark::kMillisecond);

const bool ratio = qx::bench::add_ratio("refine 200x200x10 by 2 / plain copy of the five files",
                                        "BM_RefineTransfer", "BM_RefinePlainCopy", 20.0) &&
                   // Where the aim above is missed: the same against reading the old files and
                   // storing the refined ones.
                   qx::bench::add_ratio("refine 200x200x10 by 2 / old files read and refined files stored",
                                        "BM_RefineTransfer", "BM_RefineReadAndStore", 1.5);

} // namespace
