// The kinetic reaction editor's OK on a generated 5 MB "kinetik.dat" with 20 rows, beside reading
// and writing the same file's lines alone.
#include "bench_fixture.h"
#include "bench_ratios.h"
#include "chemdb/kinetic_parameters.h"
#include "core/state/state.h"
#include "platform/files.h"
#include "platform/text_file.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets up a folder with a large rate-law file and twenty edited rows, then times the editor's
// rewrite of that file against a plain pass over its lines. The folder is built once, and folder()
// puts its saved state back in use for each benchmark. The members file and copy are derived from
// dir, so dir has to stay declared before them.
struct Kinetic_Folder {
    fs::path dir = qx::bench::private_temp("qx-bench-kinetic");
    fs::path file = dir / "kinetik.dat";
    fs::path copy = dir / "copy.dat";
    std::vector<qx::chemdb::Kinetic_Row> rows;

    Kinetic_Folder() {
        fs::create_directories(dir);
        std::string text = "kinetic rate laws\r\n";
        // A line is 71 bytes, so about 69,000 comment lines come before the parameter block, and a
        // search for the minerals has to pass them all.
        while (text.size() < 4'900'000)
            text += "# a comment line of the rate laws, kept as it was read 0.125 0.25 0.5\r\n";
        text += "param\r\nname k_p k_m ap1 am1 ap2 am2 om_p om_m A rev r_tol a_tol r0 om_nuc B\r\n";
        // Forty minerals, each with a name and 15 values in the order of the name line above;
        // MinKin_Count below must agree with this number.
        for (int m = 0; m < 40; ++m)
            text += "Mineral" + std::to_string(m) + " 1E-6 2E-6 1 1 1 1 1 1 0.5 0.5 0.1 0.1 0 1 0\r\n";
        qx::atomic_write(file, text);
        qx::bench::Owned_State::fresh();
        qx::core::Set_Model_Paths((dir / "Bench.qx1").string());
        qx::core::state().MinKin_Count = 40;
        for (int m = 0; m < 20; ++m) {
            // Takes every second mineral, Mineral0, Mineral2 to Mineral38, so edited and untouched
            // lines alternate in the block.
            qx::chemdb::Kinetic_Row r{"Mineral" + std::to_string(m * 2), {}};
            r.values.fill("0.25");
            rows.push_back(r);
        }
        owned.take();
    }
    qx::bench::Owned_State owned;
};

Kinetic_Folder& folder() {
    static Kinetic_Folder f;
    f.owned.use();
    return f;
}

void BM_Kinetik_Lines_Read_Written(benchmark::State& st) {
    Kinetic_Folder& f = folder();
    for (auto _ : st) {
        const auto lines = qx::read_lines(qx::read_whole_file(f.file));
        // Written to a separate file, so the input shared with the editor benchmark stays as it
        // is.
        qx::TextOut out(f.copy, qx::TextOut::Mode::Output);
        for (const std::string& l : lines)
            out.print_line(l);
        out.close();
    }
}
BENCHMARK(BM_Kinetik_Lines_Read_Written)->Unit(benchmark::kMillisecond);

void BM_Kinetic_Editor_OK(benchmark::State& st) {
    Kinetic_Folder& f = folder();
    for (auto _ : st)
        qx::chemdb::Rewrite_Kinetik_File(f.rows);
}
BENCHMARK(BM_Kinetic_Editor_OK)->Unit(benchmark::kMillisecond);

const bool registered = qx::bench::add_ratio("Kinetic editor OK 5 MB, 20 rows / its lines read and written",
                                             "BM_Kinetic_Editor_OK", "BM_Kinetik_Lines_Read_Written", 2.0);

} // namespace
