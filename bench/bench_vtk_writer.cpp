// Writing a VTK result file: Write_VTK of a 10^7-value field next to writing the same print fields
// with the number module alone into a file.
#include "bench_fixture.h"

#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/numbers.h"
#include "results/read_nlo.h"
#include "results/vtk_writer.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

constexpr std::int16_t kCols = 250, kRows = 200, kLayers = 200; // 10^7 cells

struct VtkFixture {
    std::filesystem::path folder;
    std::string nlo;
    VtkFixture() {
        folder = std::filesystem::temp_directory_path() / ("qxbench-vtk-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        nlo = (folder / "bench.nlo").string();
        qx::bench::Owned_State::fresh();
        auto& s = qx::core::state();
        s.Model_Header.NCOL = kCols;
        s.Model_Header.NROW = kRows;
        s.Model_Header.NLAY = kLayers;
        qx::core::Data_Status(2, 5) = 0;
        s.Dimension_Geometry(kCols, kRows);
        for (int i = 1; i <= kCols; ++i)
            s.DELR(i) = 10;
        for (int j = 1; j <= kRows; ++j)
            s.DELC(j) = 10;
        for (int k = 0; k < kLayers; ++k)
            s.Layer_Real_Array(k) = 5;
        qx::results::NLO_Array.redim({1, kCols}, {1, kRows}, {1, kLayers});
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> value(-50.0f, 300.0f);
        for (float& v : qx::results::NLO_Array.all())
            v = value(rng);
        values = qx::results::NLO_Array;
        owned.take();
    }
    // The result array the writer reads; other benchmarks read blocks into the same array.
    qx::VbArray<float, 3> values;
    qx::bench::Owned_State owned;
    ~VtkFixture() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

VtkFixture& fixture() {
    static VtkFixture f;
    f.owned.use();
    qx::results::NLO_Array = f.values;
    return f;
}

void BM_WriteVTK(benchmark::State& st) {
    VtkFixture& f = fixture();
    qx::results::Vtk_Options o;
    for (auto _ : st)
        benchmark::DoNotOptimize(qx::results::Write_VTK(f.nlo, "Temperature", o).File);
}

// The same print fields (blank, plain form, blank; a line end after each row) with the number
// module alone, into a buffer written to a file in pieces.
void BM_NumberModulePrintFields(benchmark::State& st) {
    VtkFixture& f = fixture();
    const std::string path = (f.folder / "plain.txt").string();
    const float* v = qx::results::NLO_Array.data();
    const std::size_t total = qx::results::NLO_Array.size();
    for (auto _ : st) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        std::string buffer;
        buffer.reserve(1 << 17);
        char field[qx::kNumberTextMax + 4];
        for (std::size_t n = 0; n < total; ++n) {
            char* p = field;
            if (!(v[n] < 0)) *p++ = ' ';
            p = qx::write_plain_text(p, v[n]);
            *p++ = ' ';
            buffer.append(field, static_cast<std::size_t>(p - field));
            if ((n + 1) % kCols == 0) buffer += "\r\n";
            if (buffer.size() > (1 << 16)) {
                std::fwrite(buffer.data(), 1, buffer.size(), out);
                buffer.clear();
            }
        }
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        std::fclose(out);
    }
}

BENCHMARK(BM_WriteVTK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberModulePrintFields)->Unit(benchmark::kMillisecond);

const bool ratios = [] {
    qx::bench::add_ratio("Write_VTK 10^7 values / the same print fields with the number module", "BM_WriteVTK",
                         "BM_NumberModulePrintFields", 2.0);
    return true;
}();

} // namespace
