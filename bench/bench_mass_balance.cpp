// The mass-balance import: 100 boundary cells of 10^4 records each into ".fwp", next to reading the
// same numbers alone with std::from_chars.
#include "bench_fixture.h"
#include "core/modelfile/status_table.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "viewers/well_logs.h"

#include "bench_ratios.h"
#include "bench_text_numbers.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Times the import of a hundred monitoring files against a bare parse of the same numbers, 100 *
// 10,000 * 12 = 12 million in all. folder() generates the files once, and file_no() supplies the
// number used in their names, in the balance points and in the plain reader, so the three agree.
// The import also needs a state with the model path and the points filled in.
constexpr int kCells = 100, kRecords = 10000, kValues = 12;

// Pads with zeros to three digits: 7 becomes "007" and 100 stays as it is. The size test keeps the
// unsigned subtraction from wrapping round for longer numbers.
std::string file_no(int c) {
    const std::string n = std::to_string(c);
    return std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n;
}

const std::string& folder() {
    static const std::string f = [] {
        const auto d = qx::bench::private_temp("qx_bench_mass_balance");
        std::filesystem::create_directories(d);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> value(-10.0f, 10.0f);
        char buf[32];
        for (int c = 1; c <= kCells; ++c) {
            // Three heading lines come before the records, and the plain reader has to skip them
            // too.
            std::string s = "Monitoring point\r\n time ...\r\n units\r\n";
            for (int r = 1; r <= kRecords; ++r) {
                s += "  ";
                s.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<float>(r)).ptr);
                // Starts at 2 because the record number is already the first value; eleven random
                // ones follow to make kValues.
                for (int v = 2; v <= kValues; ++v) {
                    s += "  ";
                    s.append(buf, std::to_chars(buf, buf + sizeof buf, value(rng),
                                                std::chars_format::scientific, 6)
                                      .ptr);
                }
                s += "\r\n";
            }
            std::ofstream(d / ("m." + file_no(c)), std::ios::binary) << s;
        }
        return d.string();
    }();
    return f;
}

void BM_MassBalanceImport(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    qx::bench::Owned_State::fresh();
    // The model is called "m" to match the generated names "m.001" to "m.100".
    qx::core::Set_Model_Paths(folder() + "/m.qx1");
    auto& s = qx::core::state();
    for (int c = 1; c <= kCells; ++c) {
        s.Balance_Points(c).File_No = file_no(c);
        s.Balance_Points(c).Face_Area = 1;
    }
    for (auto _ : st) {
        qx::viewers::Import_Mass_Balance_Boundary(kCells, {"X - axis", 0});
        // Empties the interface's list of calls, so it does not grow from one iteration to the
        // next.
        ui.calls.clear();
    }
    // Leaves a new state behind, so the hundred balance points do not carry over into the next
    // benchmark.
    qx::bench::Owned_State::fresh();
}

void BM_MassBalanceFromChars(benchmark::State& st) {
    // Generates the files, if they are not there yet, before timing starts.
    folder();
    // One file's worth of numbers, 120,000, allocated once and reused for each cell.
    std::vector<double> values(static_cast<std::size_t>(kRecords) * kValues);
    for (auto _ : st) {
        for (int c = 1; c <= kCells; ++c) {
            std::ifstream in(folder() + "/m." + file_no(c), std::ios::binary);
            const std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            qx::bench::from_chars_after_header(t, values);
            benchmark::DoNotOptimize(values.data());
        }
    }
}

BENCHMARK(BM_MassBalanceImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MassBalanceFromChars)->Unit(benchmark::kMillisecond);
const bool ratio = qx::bench::add_ratio("mass-balance import / from_chars", "BM_MassBalanceImport",
                                        "BM_MassBalanceFromChars", 3.0);

} // namespace
