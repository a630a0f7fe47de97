// The dataset array file against raw transfers of the same bytes through one open file, on a
// 200 x 200 x 50 and a 1000 x 1000 x 10 grid: every layer of a dataset stored and read back a call
// at a time (each call opens its file, as the Parts use it), and the copy of a single-layer
// dataset's layer from one period to another beside a raw read and write of that layer. The layers
// go to and from the input writer's array, whose rows lie end to end, and the cell editor's, whose
// rows lie apart (one copy a row in the kernel). The ratios of the medians end the output.
#include "bench_fixture.h"
#include "bench_ratios.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/arrays/worksheet_arrays.h"
#include "core/errors/call_stack.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/folder_root.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using qx::core::state;

constexpr std::int16_t kPermeability = 1401; // NLAY layers a block
constexpr std::int16_t kRecharge = 23;       // one layer a block

// A model folder with a grid, a created permeability file and a recharge file whose period 2 has
// a block of its own. The raw transfers go to and from the same files, so that both meet the same
// file-system state (a file written whole is cached otherwise than one written layer by layer).
class Grid {
public:
    Grid(std::int16_t ncol, std::int16_t nrow, std::int16_t nlay) : ncol_(ncol), nrow_(nrow), nlay_(nlay) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qxbench-" + std::to_string(ncol) + "-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        use();
        // The input writer's layer array (1 To NCOL, 1 To NROW, 0 To 0), and the cell editor's
        // (0 To NCOL, 0 To NROW, 1 To 1), whose rows lie apart.
        writer_.redim({1, ncol}, {1, nrow}, {0, 0});
        editor_.redim({0, ncol}, {0, nrow}, {1, 1});
        for (auto* a : {&writer_, &editor_})
            for (std::size_t i = 0; i < a->size(); ++i)
                a->data()[i] = static_cast<float>(i % 977);
        std::int16_t created = 0;
        qx::core::Write_Array(kPermeability, created, 1.0f);
        qx::core::Write_Array(kRecharge, created, 1.0f);
        std::int16_t ok = 0;
        qx::core::Copy_Array_Data(kRecharge, 1, 2, 1, editor_, ok, -1);
    }
    ~Grid() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Makes this grid the open model's.
    void use() {
        qx::bench::Owned_State::fresh();
        qx::core::Set_Model_Paths((folder_ / "bench.qx1").string());
        qx::hold_root(folder_); // as an open model holds its folder
        qx::core::Init_File_Extensions();
        auto& h = state().Model_Header;
        h.NCOL = ncol_;
        h.NROW = nrow_;
        h.NLAY = nlay_;
        // As the program registers read_array's calls.
        qx::error_reporters().enter = [](const std::string& s) { qx::core::CallStack(s); };
    }

    std::int16_t layers() const { return nlay_; }
    std::int64_t layer_bytes() const { return 4LL * ncol_ * nrow_; }
    // The layer array of the input writer (slice 0) or of the cell editor (slice 1).
    qx::VbArray<float, 3>& values(int slice) { return slice == 0 ? writer_ : editor_; }
    std::filesystem::path file(const char* extension) const {
        return folder_ / ("bench" + std::string(extension));
    }

private:
    std::int16_t ncol_, nrow_, nlay_;
    std::filesystem::path folder_;
    qx::VbArray<float, 3> writer_, editor_;
};

Grid& grid(int which) {
    static std::unique_ptr<Grid> grids[2];
    auto& g = grids[which];
    if (!g) g = which == 0 ? std::make_unique<Grid>(200, 200, 50) : std::make_unique<Grid>(1000, 1000, 10);
    g->use();
    return *g;
}

void BM_DatasetWrite(benchmark::State& st, int which, std::int16_t slice) {
    Grid& g = grid(which);
    for (auto _ : st) {
        const qx::CommandScope command; // a command stores every layer
        for (std::int16_t k = 1; k <= g.layers(); ++k) {
            std::int16_t ok = 0;
            qx::core::Copy_Array_Data(kPermeability, slice, 1, k, g.values(slice), ok, -1);
        }
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * g.layers());
}

void BM_DatasetRead(benchmark::State& st, int which, std::int16_t slice) {
    Grid& g = grid(which);
    for (auto _ : st) {
        const qx::CommandScope command; // a command reads every layer
        for (std::int16_t k = 1; k <= g.layers(); ++k) {
            std::int16_t ok = 0;
            qx::core::read_array(kPermeability, slice, 1, k, g.values(slice), 0.0f, ok, -1);
        }
        benchmark::DoNotOptimize(g.values(slice).data());
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * g.layers());
}

// Every layer of block 1 through one open file, one transfer a layer to or from a plain buffer.
void raw_layers(benchmark::State& st, int which, bool write) {
    Grid& g = grid(which);
    std::vector<float> layer(static_cast<std::size_t>(g.layer_bytes() / 4), 2.0f);
    const auto bytes = std::as_writable_bytes(std::span(layer));
    for (auto _ : st) {
        qx::BinaryFile f(g.file(".per"), write ? qx::BinaryFile::Mode::Update : qx::BinaryFile::Mode::Read);
        for (std::int64_t k = 0; k < g.layers(); ++k) {
            const auto at = 4000 + static_cast<std::uint64_t>(k * g.layer_bytes());
            if (write)
                f.write_at(at, bytes);
            else
                f.read_at(at, bytes);
        }
        f.close();
        benchmark::DoNotOptimize(layer.data());
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * g.layers());
}

// The least a call that opens its file does for one layer: open, look at the file's type and size,
// read the 4000-byte header, move the layer (one run, or one row at a time for the cell editor's
// array, whose rows lie apart), close. Every layer of block 1, a call each: what stays of the
// per-layer work once all of ours is taken away.
void raw_layers_opened_each(benchmark::State& st, int which, bool write, bool rows_apart) {
    Grid& g = grid(which);
    const std::string path = g.file(".per").string();
    std::vector<std::byte> head(4000);
    auto& values = g.values(rows_apart ? 1 : 0);
    const auto ncol = static_cast<std::size_t>(state().Model_Header.NCOL);
    const auto nrow = static_cast<std::size_t>(state().Model_Header.NROW);
    // The layer's rows as the file holds them: cells 1 to NCOL of rows 1 to NROW.
    std::vector<iovec> rows;
    if (rows_apart) {
        for (std::size_t r = 1; r <= nrow; ++r)
            rows.push_back({values.data() + r * (ncol + 1) + 1, ncol * sizeof(float)});
    } else {
        rows.push_back({values.data(), ncol * nrow * sizeof(float)});
    }
    for (auto _ : st) {
        for (std::int64_t k = 0; k < g.layers(); ++k) {
            const int fd = ::open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
            struct stat info {};
            if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
                ::pread(fd, head.data(), head.size(), 0) != static_cast<ssize_t>(head.size())) {
                st.SkipWithError("the dataset file cannot be read");
                return;
            }
            const auto at = static_cast<off_t>(4000 + k * g.layer_bytes());
            for (std::size_t done = 0; done < rows.size(); done += IOV_MAX) {
                const int n = static_cast<int>(std::min<std::size_t>(IOV_MAX, rows.size() - done));
                const off_t offset = at + static_cast<off_t>(done * ncol * sizeof(float));
                const ssize_t moved = write ? ::pwritev(fd, rows.data() + done, n, offset)
                                            : ::preadv(fd, rows.data() + done, n, offset);
                benchmark::DoNotOptimize(moved);
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(values.data());
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * g.layers());
}

void BM_RawReadOpenedEach(benchmark::State& st, int which, bool rows_apart) {
    raw_layers_opened_each(st, which, false, rows_apart);
}
void BM_RawWriteOpenedEach(benchmark::State& st, int which, bool rows_apart) {
    raw_layers_opened_each(st, which, true, rows_apart);
}

void BM_RawWrite(benchmark::State& st, int which) {
    raw_layers(st, which, true);
}
void BM_RawRead(benchmark::State& st, int which) {
    raw_layers(st, which, false);
}

// Copy Data of the time-dependent-data dialog on a single-layer parameter: period 1 to period 2.
void BM_CopyLayerArrays(benchmark::State& st, int which) {
    Grid& g = grid(which);
    auto& s = state();
    s.First_Parameter_Index = 1;
    s.Last_Parameter_Index = 1;
    s.Parameter_Array_No(1) = kRecharge;
    s.Edit_Integer_Values = 0; // zones off: the zone files are not touched
    for (auto _ : st) {
        const qx::CommandScope command; // the dialog's Copy Data
        qx::core::Copy_Layer_Arrays(1, 2);
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * 2);
}

// Block 1 of the recharge file read and written as block 2 through one open file.
void BM_RawCopyLayer(benchmark::State& st, int which) {
    Grid& g = grid(which);
    std::vector<float> layer(static_cast<std::size_t>(g.layer_bytes() / 4));
    const auto bytes = std::as_writable_bytes(std::span(layer));
    for (auto _ : st) {
        qx::BinaryFile f(g.file(".rch"), qx::BinaryFile::Mode::Update);
        f.read_at(4000, bytes);
        f.write_at(4000 + static_cast<std::uint64_t>(g.layer_bytes()), bytes);
        f.close();
    }
    st.SetBytesProcessed(st.iterations() * g.layer_bytes() * 2);
}

} // namespace

BENCHMARK_CAPTURE(BM_RawWrite, 200x200x50, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetWrite, 200x200x50, 0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetWrite, 200x200x50_editor, 0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawRead, 200x200x50, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetRead, 200x200x50, 0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetRead, 200x200x50_editor, 0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawWriteOpenedEach, 200x200x50, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawReadOpenedEach, 200x200x50, 0, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawWriteOpenedEach, 200x200x50_editor, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawReadOpenedEach, 200x200x50_editor, 0, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawWrite, 1000x1000x10, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetWrite, 1000x1000x10, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetWrite, 1000x1000x10_editor, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawRead, 1000x1000x10, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetRead, 1000x1000x10, 1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DatasetRead, 1000x1000x10_editor, 1, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawWriteOpenedEach, 1000x1000x10_editor, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawReadOpenedEach, 1000x1000x10_editor, 1, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawCopyLayer, 1000x1000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CopyLayerArrays, 1000x1000, 1)->Unit(benchmark::kMillisecond);

namespace {
using qx::bench::add_ratio;
const bool kRatios[] = {
    add_ratio("dataset write 200x200x50 / raw write", "BM_DatasetWrite/200x200x50", "BM_RawWrite/200x200x50",
              1.5),
    add_ratio("dataset read 200x200x50 / raw read", "BM_DatasetRead/200x200x50", "BM_RawRead/200x200x50",
              1.5),
    add_ratio("dataset write 1000x1000x10 / raw write", "BM_DatasetWrite/1000x1000x10",
              "BM_RawWrite/1000x1000x10", 1.5),
    add_ratio("dataset read 1000x1000x10 / raw read", "BM_DatasetRead/1000x1000x10",
              "BM_RawRead/1000x1000x10", 1.5),
    add_ratio("Copy_Layer_Arrays one layer 1000x1000 / raw read + write", "BM_CopyLayerArrays/1000x1000",
              "BM_RawCopyLayer/1000x1000", 2.0),
    add_ratio("editor array: dataset write 200x200x50 / raw write", "BM_DatasetWrite/200x200x50_editor",
              "BM_RawWrite/200x200x50", 1.5),
    add_ratio("editor array: dataset read 200x200x50 / raw read", "BM_DatasetRead/200x200x50_editor",
              "BM_RawRead/200x200x50", 1.5),
    add_ratio("editor array: dataset write 1000x1000x10 / raw write", "BM_DatasetWrite/1000x1000x10_editor",
              "BM_RawWrite/1000x1000x10", 1.5),
    add_ratio("editor array: dataset read 1000x1000x10 / raw read", "BM_DatasetRead/1000x1000x10_editor",
              "BM_RawRead/1000x1000x10", 1.5),
    // Where the aims above are missed: the same against the least that a call opening its file does.
    add_ratio("dataset write 200x200x50 / raw write, file opened a layer at a time",
              "BM_DatasetWrite/200x200x50", "BM_RawWriteOpenedEach/200x200x50", 1.5),
    add_ratio("dataset read 200x200x50 / raw read, file opened a layer at a time",
              "BM_DatasetRead/200x200x50", "BM_RawReadOpenedEach/200x200x50", 1.5),
    add_ratio("editor array: dataset write 200x200x50 / raw write, file opened a layer at a time",
              "BM_DatasetWrite/200x200x50_editor", "BM_RawWriteOpenedEach/200x200x50_editor", 1.5),
    add_ratio("editor array: dataset read 200x200x50 / raw read, file opened a layer at a time",
              "BM_DatasetRead/200x200x50_editor", "BM_RawReadOpenedEach/200x200x50_editor", 1.5),
    add_ratio("editor array: dataset write 1000x1000x10 / raw write, file opened a layer at a time",
              "BM_DatasetWrite/1000x1000x10_editor", "BM_RawWriteOpenedEach/1000x1000x10_editor", 1.5),
    add_ratio("editor array: dataset read 1000x1000x10 / raw read, file opened a layer at a time",
              "BM_DatasetRead/1000x1000x10_editor", "BM_RawReadOpenedEach/1000x1000x10_editor", 1.5),
};
} // namespace
