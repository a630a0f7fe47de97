// Storing one result field of 10^7 values (400 x 250 x 100 cells) as an initial input dataset
// through Convert Result Data to Initial Input Data, next to ReadGrossArray over the same block
// plus the dataset store's writes of the same layers.
#include "bench_fixture.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "platform/text_stream.h"
#include "results/convert_input.h"
#include "results/read_nlo.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Times the conversion of a generated result file into an input dataset, with a hand-written read
// and layer-by-layer store as baseline. files() creates the text file once and both benchmarks
// read it. fresh_model() runs untimed before each iteration, so both start from the same state
// with no head dataset on disk. The conversion is driven through its form, with scripted answers
// and silent progress hooks in place of windows.
constexpr int kI = 400, kJ = 250, kK = 100;

struct ConvertFiles {
    std::filesystem::path folder;
    ConvertFiles() {
        // The random suffix keeps two runs at the same time from sharing, and deleting, one
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("qxbench-convert-input-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        // Binary mode keeps the written line ends as they are on every platform.
        std::ofstream out(folder / "Big.nlo", std::ios::binary);
        out << "# I0\r\n" << kI << "\r\n# J0\r\n" << kJ << "\r\n# K0\r\n" << kK << "\r\n# PHI\r\n";
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> digit(1, 9);
        std::string line;
        for (int k = 0; k < kK; ++k)
            for (int j = 0; j < kJ; ++j) {
                // A line holds one row of 400 values such as "13.47 ", six characters each and
                // between 11.11 and 19.99. That makes 2,402 bytes a line with its end, and about
                // 60 MB for the 25,000 lines.
                line.clear();
                for (int i = 0; i < kI; ++i) {
                    line += "1";
                    line += static_cast<char>('0' + digit(rng));
                    line += ".";
                    line += static_cast<char>('0' + digit(rng));
                    line += static_cast<char>('0' + digit(rng));
                    line += " ";
                }
                out << line << "\r\n";
            }
    }
    ~ConvertFiles() {
        // The error_code form does not report a failed removal by throwing, which would be fatal
        // in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

ConvertFiles& files() {
    static ConvertFiles f;
    return f;
}

// A fresh model of the file's grid with flow simulated; its head dataset removed.
void fresh_model() {
    qx::bench::Owned_State::fresh();
    qx::core::Set_Program_Start_Values();
    qx::core::Init_File_Extensions();
    qx::core::Set_Model_Paths((files().folder / "Big.qx1").string());
    qx::core::Set_Default_Data_Status();
    auto& h = qx::core::state().Model_Header;
    h.NCOL = kI;
    h.NROW = kJ;
    h.NLAY = kK;
    // These two entries are set after the defaults, which would otherwise overwrite them.
    qx::core::Data_Status(2, 5) = 0;
    qx::core::Data_Status(10, 5) = 1;
    // Needs the model paths set above. With the file of the previous iteration gone, each pass
    // writes its dataset from nothing; a missing file is no error here.
    std::filesystem::remove(qx::core::Companion_File(qx::core::state().Array_Extension(10)));
}

void quiet_progress() {
    auto& h = qx::hooks();
    h.show_progress_window = [](const std::string&, int, int) {};
    h.progress_window_value = [] { return 0.0; };
    h.set_progress_window_value = [](double) {};
    h.hide_progress_window = [] {};
}

void BM_ConvertInputHead(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    for (auto _ : st) {
        // The first fresh_model() also generates the big file through files(), so it has to run
        // while the clock is stopped.
        st.PauseTiming();
        fresh_model();
        quiet_progress();
        // Leaves exactly one Yes waiting for each iteration, whatever the previous one used.
        ui.answers.clear();
        ui.answer(qx::MsgAnswer::Yes);
        qx::results::Convert_Input_Form form;
        form.File = (files().folder / "Big.nlo").string();
        form.Enabled[5] = form.Ticked[5] = true; // Head
        st.ResumeTiming();
        qx::results::Convert_Input(form);
    }
    // Checked after the loop, outside the timing.
    if (!ui.of_kind("error").empty()) st.SkipWithError("not converted");
    qx::reset_hooks();
}

void BM_ReadGrossArrayAndLayerWrites(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    for (auto _ : st) {
        st.PauseTiming();
        fresh_model();
        st.ResumeTiming();
        qx::TextStream in(files().folder / "Big.nlo");
        // The key line has to be found first, as the values are read from the stream's position
        // after it.
        if (!qx::results::Find_Key_Line(in, "# PHI") || !qx::results::ReadGrossArray(kI, kJ, kK, in, "# PHI"))
            st.SkipWithError("not read");
        qx::VbArray<float, 3> layer;
        layer.redim({1, kI}, {1, kJ}, {0, 1});
        for (int L = 1; L <= kK; ++L) {
            // Rows and layers run the opposite way in the result: L = 1, r = 1 takes its values
            // from row 250 of layer 100, and L = 100, r = 250 from row 1 of layer 1. Columns keep
            // their order.
            for (int r = 1; r <= kJ; ++r)
                for (int c = 1; c <= kI; ++c)
                    layer(c, r, 1) = qx::results::NLO_Array(c, kJ - r + 1, kK - L + 1);
            std::int16_t ok = 0;
            qx::core::Copy_Array_Data(10, 1, 1, static_cast<std::int16_t>(L), layer, ok, -1);
        }
    }
    qx::reset_hooks();
}

// The count is fixed at three because each iteration handles ten million values and a 60 MB file.
BENCHMARK(BM_ConvertInputHead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGrossArrayAndLayerWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

using qx::bench::add_ratio;
const bool ratios = [] {
    add_ratio("Result to input 10^7 values / ReadGrossArray and layer writes", "BM_ConvertInputHead",
              "BM_ReadGrossArrayAndLayerWrites", 1.3);
    return true;
}();

} // namespace
