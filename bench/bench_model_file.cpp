// Writing the whole model file (about 455 keys: one read, one atomic replace) beside a plain copy
// of the same file.
#include "bench_fixture.h"

#include "core/modelfile/model_file.h"
#include "core/state/state.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

struct Model_Folder {
    std::filesystem::path dir = qx::bench::private_temp("qx-bench-model");
    Model_Folder() {
        std::filesystem::create_directories(dir);
        qx::bench::Owned_State::fresh();
        qx::core::Set_Model_Paths((dir / "Bench.qx1").string());
        std::int16_t success = 0, check = 0;
        qx::core::Read_Model_File(success, check);
        qx::core::Write_Model_File();
    }
    ~Model_Folder() { std::filesystem::remove_all(dir); }
};

void BM_Write_Model_File(benchmark::State& st) {
    Model_Folder folder;
    float v = 0;
    for (auto _ : st) {
        qx::core::state().HNOFLO = v++; // a changed value, so the file is really replaced
        qx::core::Write_Model_File();
    }
}
BENCHMARK(BM_Write_Model_File)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_Copy_Model_File(benchmark::State& st) {
    Model_Folder folder;
    const auto file = folder.dir / "Bench.qx1";
    for (auto _ : st)
        qx::atomic_write(folder.dir / "Copy.qx1", qx::read_whole_file(file));
}
BENCHMARK(BM_Copy_Model_File)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
