// The concentration arrays of the keyword input file for a 200 x 200 x 25 model (10^6 cells): CONC
// of 10 chemical components by the fluid distribution ".fds" and CONCM of 20 minerals by the zone
// map ".mds", each with its key line, next to formatting the same tokens alone (each run's count,
// "*" and the table text into a buffer; no lookup, no file). The distributions have short runs (a
// cell repeats its neighbour's fluid or zone one time in three), the worst case for the text.
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/binary_file.h"
#include "platform/error_scope.h"
#include "platform/text_file.h"
#include "writer/chemistry_arrays.h"
#include "writer/writer_trap.h"

#include "bench_fixture.h"
#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int16_t kCols = 200, kRows = 200, kLayers = 25;
constexpr std::size_t kCells = std::size_t{kCols} * kRows * kLayers;
constexpr int kComponents = 10, kMinerals = 20, kZones = 15;

// Text placed at 1-based columns of a line.
void put(std::string& line, std::size_t column, const std::string& text) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

// A run of equal table entries: its length and the entry it shows.
struct Run {
    std::int32_t count;
    std::int32_t entry;
};

class Model {
public:
    Model() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qxbench-conc-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
        using namespace qx::core;
        qx::bench::Owned_State::fresh();
        Set_Program_Start_Values();
        Init_File_Extensions();
        Set_Model_Paths((folder_ / "bench.qx1").string());
        auto& s = state();
        s.Model_Header.NCOL = kCols;
        s.Model_Header.NROW = kRows;
        s.Model_Header.NLAY = kLayers;
        Data_Status(10, 8) = 1;  // equilibrium reactions
        Data_Status(10, 13) = 2; // Pitzer family: ".flu" and ".mco"
        s.Species_Count = kComponents;
        s.Active_Mineral_Count = kMinerals;
        qx::writer::Set_Stand_In_Reports(false);
        qx::error_reporters().show_error = [](int, const std::string&, const std::string&,
                                              const std::string&) {};
        write_fluids();
        write_minerals();
        fds_ = write_dataset(".fds", 6);
        mds_ = write_dataset(".mds", kZones);
        // The tables the writer looks the cells up in, kept for the formatting alone.
        for (int k = 1; k <= kComponents; ++k) {
            qx::writer::Composition(k, "CONC", 1);
            conc_tables_.push_back(qx::writer::Fluid_Conc_Table().entries);
        }
        for (int m = 1; m <= kMinerals; ++m) {
            qx::writer::Composition(m, "CONCM", 0);
            concm_tables_.push_back(qx::writer::Fluid_Conc_Table().entries);
        }
        owned.take();
    }
    ~Model() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::filesystem::path nml() const { return folder_ / "bench.nml"; }
    const std::vector<Run>& fds() const { return fds_; }
    const std::vector<Run>& mds() const { return mds_; }
    const std::vector<std::vector<std::string>>& conc_tables() const { return conc_tables_; }
    const std::vector<std::vector<std::string>>& concm_tables() const { return concm_tables_; }
    qx::bench::Owned_State owned;

private:
    // Six fluids, three in mmol/L and three in mg/L (converted on the way); nine element rows with
    // a distinct concentration per fluid.
    void write_fluids() {
        std::string text;
        for (int i = 1; i <= 6; ++i)
            text += "Fluid " + std::to_string(i) + "\r\n";
        std::string l7, l8, l9, l10, l11, l12;
        const std::size_t ph_column[] = {1, 25, 50, 75, 100, 125};
        for (int f = 1; f <= 6; ++f) {
            const std::size_t c = f == 1 ? 1 : static_cast<std::size_t>(15 * (f - 1));
            put(l7, c, "pH");
            put(l8, c, f <= 3 ? "mmol/L" : "mg/L");
            put(l9, c, std::to_string(10 + f) + ".5");
            put(l10, ph_column[f - 1], "1.E-0" + std::to_string(f + 3));
            put(l11, c, "4.");
            put(l12, c, "1.0" + std::to_string(f));
        }
        for (const std::string* l : {&l7, &l8, &l9, &l10, &l11, &l12})
            text += *l + "\r\n";
        text += "ELEMENTS\r\n";
        for (int e = 1; e < kComponents; ++e) {
            std::string row;
            put(row, 1, "E" + std::to_string(e));
            put(row, 6, std::to_string(e + 3));
            put(row, 10, std::to_string(10 + 3 * e) + ".125");
            for (int f = 1; f <= 6; ++f)
                put(row, static_cast<std::size_t>(15 * f + 10),
                    std::to_string(e) + "." + std::to_string(f) + "25");
            text += row + "\r\n";
        }
        std::ofstream(qx::core::Companion_File(".flu"), std::ios::binary) << text;
    }
    // Twenty active minerals, each with a distinct content per zone.
    void write_minerals() {
        qx::core::Mco_File mco = qx::core::Fresh_Mco_File(kZones);
        for (int m = 1; m <= kMinerals; ++m) {
            std::string row;
            put(row, 1, "MIN" + std::to_string(m));
            for (int z = 1; z <= kZones; ++z)
                put(row, static_cast<std::size_t>(10 * z + 1),
                    std::to_string(m) + "." + std::to_string(z) + "E-03");
            put(row, kZones * 10 + 11, "-1");
            mco.line(15 + m) = row;
        }
        qx::core::Write_Mco_File(qx::core::Companion_File(".mco"), mco);
    }
    // A dataset of indices 1 to n with short runs, as drawn distributions have them at their
    // finest; returns its runs in the writer's cell order (layers and rows from the last).
    std::vector<Run> write_dataset(const char* extension, int n) {
        std::mt19937 random(11);
        std::uniform_int_distribution<int> pick(0, 999);
        std::vector<float> values(kCells);
        for (std::size_t c = 0; c < kCells; ++c) {
            const int r = pick(random);
            values[c] = r < 200 && c > 0 ? values[c - 1] : static_cast<float>(1 + r % n);
        }
        std::string bytes(4000, '\0');
        bytes.append(reinterpret_cast<const char*>(values.data()), kCells * 4);
        qx::BinaryFile out(qx::core::Companion_File(extension), qx::BinaryFile::Mode::Update);
        out.write_at(0, std::as_bytes(std::span<const char>(bytes.data(), bytes.size())));
        out.close();
        std::vector<Run> runs;
        for (int l = kLayers; l >= 1; --l)
            for (int r = kRows; r >= 1; --r)
                for (int c = 1; c <= kCols; ++c) {
                    const float v = values[(static_cast<std::size_t>(l - 1) * kRows + (r - 1)) * kCols +
                                           static_cast<std::size_t>(c - 1)];
                    const auto e = static_cast<std::int32_t>(v);
                    if (!runs.empty() && runs.back().entry == e)
                        ++runs.back().count;
                    else
                        runs.push_back({1, e});
                }
        return runs;
    }

    std::filesystem::path folder_;
    std::vector<Run> fds_, mds_;
    std::vector<std::vector<std::string>> conc_tables_, concm_tables_;
};

Model& model() {
    static Model m;
    m.owned.use();
    return m;
}

// The arrays into the keyword file's text, which goes to its temporary file as it grows; storing the
// file (synced to the disk and renamed over the old one) is timed on its own below, as it depends
// on the disk more than on the writer.
void write_arrays(benchmark::State& st, bool store) {
    const auto nml = model().nml();
    for (auto _ : st) {
        qx::TextOut out(nml, qx::TextOut::Mode::Output);
        std::int16_t selector = 1;
        qx::writer::Chemical_Distribution(out, "CONC", selector);
        qx::writer::Chemical_Distribution(out, "CONCM", selector);
        if (!store) st.PauseTiming();
        out.close();
        if (!store) st.ResumeTiming();
        if (qx::core::state().Input_Error) st.SkipWithError("the arrays were not written");
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * (kComponents + kMinerals) * kCells));
}

void BM_WriteConcentrationArrays(benchmark::State& st) {
    write_arrays(st, false);
}
BENCHMARK(BM_WriteConcentrationArrays)->Unit(benchmark::kMillisecond);

void BM_WriteAndStoreConcentrationArrays(benchmark::State& st) {
    write_arrays(st, true);
}
BENCHMARK(BM_WriteAndStoreConcentrationArrays)->Unit(benchmark::kMillisecond);

void BM_FormatTheSameTokens(benchmark::State& st) {
    const Model& m = model();
    std::string buffer;
    buffer.reserve(kCells * 12);
    auto format = [&](const std::vector<Run>& runs, const std::vector<std::string>& table) {
        buffer.clear();
        char count[16];
        for (const Run& r : runs) {
            if (r.count != 1) {
                buffer.append(count, std::to_chars(count, count + sizeof count, r.count).ptr);
                buffer += '*';
            }
            buffer += table[static_cast<std::size_t>(r.entry - 1)];
            buffer += ' ';
        }
        buffer += "\r\n";
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : st) {
        for (const auto& table : m.conc_tables())
            format(m.fds(), table);
        for (const auto& table : m.concm_tables())
            format(m.mds(), table);
    }
    st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * (kComponents + kMinerals) * kCells));
}
BENCHMARK(BM_FormatTheSameTokens)->Unit(benchmark::kMillisecond);

const bool ratio = qx::bench::add_ratio("concentration arrays / formatting the same tokens",
                                        "BM_WriteConcentrationArrays", "BM_FormatTheSameTokens", 3.0);

} // namespace
