// Importing a result file of 200 x 200 x 25 cells with ten grid arrays as a new model, next to
// ReadGrossArray alone over the same ten arrays.
#include "bench_fixture.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/default_settings_files.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "platform/text_stream.h"
#include "results/import_model.h"
#include "results/read_nlo.h"

#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Times a complete model import against the bare reading of the ten grid arrays it contains, both
// from one generated file. ImportFiles writes that file when files() is first called and removes
// its folder at program end. The import needs a clean model folder, program state, hooks and
// queued answers for each pass, and these are prepared while the clock is stopped. The plain
// reader needs none of this and just walks the keys of the same file.
constexpr int kI = 200, kJ = 200, kK = 25;
const char* const kArrays[] = {"GEOLOGY", "PRES", "POR", "PERM", "PHI", "VX", "VY", "VZ", "TEMP", "AREAKT"};

struct ImportFiles {
    std::filesystem::path folder, nlo;
    ImportFiles() {
        // The random number in the name keeps simultaneous runs of the program from sharing, and
        // at the end deleting, each other's folder.
        folder = std::filesystem::temp_directory_path() /
                 ("qxbench-import-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        nlo = folder / "big.nlo";
        std::string text;
        // Appends one entry as two lines, "# " with the key and then its value, for example "# I0"
        // followed by "200".
        auto key = [&](const std::string& k, const std::string& v) {
            text += "# " + k + "\r\n" + v + "\r\n";
        };
        key("I0", std::to_string(kI));
        key("J0", std::to_string(kJ));
        key("K0", std::to_string(kK));
        key("IDIM", std::to_string(kI));
        key("JDIM", std::to_string(kJ));
        key("KDIM", std::to_string(kK));
        key("KEY", "FIIPK");
        // A repeat count and a value: "200*10." stands for 200 columns of width 10.
        key("DELX", std::to_string(kI) + "*10.");
        key("DELY", std::to_string(kJ) + "*10.");
        key("DELZ", std::to_string(kK) + "*5.");
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> digit(1, 9);
        for (const char* name : kArrays) {
            text += "# " + std::string(name) + "\r\n";
            const bool zones = std::string(name) == "GEOLOGY";
            for (int k = 0; k < kK; ++k)
                for (int j = 0; j < kJ; ++j) {
                    for (int i = 0; i < kI; ++i) {
                        if (zones) {
                            // Integer division splits the columns into three zones: i = 0 to 66
                            // gives 1, 67 to 133 gives 2 (67 * 3 / 200 = 1), and 134 to 199 gives
                            // 3.
                            text += std::to_string(1 + (i * 3) / kI) + " ";
                        } else {
                            // The digits run from 1 to 9, so the values lie between 0.11E-03 and
                            // 0.99E-03 and none is zero.
                            text += "0.";
                            text += static_cast<char>('0' + digit(rng));
                            text += static_cast<char>('0' + digit(rng));
                            text += "E-03 ";
                        }
                    }
                    text += "\r\n";
                }
        }
        std::ofstream(nlo, std::ios::binary) << text;
    }
    ~ImportFiles() {
        // With an error code remove_all reports a failure instead of throwing, which matters in a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

ImportFiles& files() {
    static ImportFiles f;
    return f;
}

void BM_ImportModel(benchmark::State& st) {
    qx::ScriptedUi ui;
    qx::ScriptedUi::Install installed{ui};
    double progress = 0;
    for (auto _ : st) {
        // The preparation up to ResumeTiming is repeated for each import but not measured. The
        // first files() call also falls in here, so when this benchmark runs first, generating the
        // input is not counted either.
        st.PauseTiming();
        qx::bench::Owned_State::fresh();
        qx::core::Set_Program_Start_Values();
        qx::core::Init_File_Extensions();
        const auto model = files().folder / "model";
        // Removes what the previous pass imported, so each pass starts with an empty model folder.
        std::filesystem::remove_all(model);
        std::filesystem::create_directories(model);
        qx::core::Set_Model_Paths((model / "Big.qx1").string());
        qx::core::TERVAN_MIRTAL_INI();
        qx::core::Set_Default_Data_Status();
        auto& h = qx::hooks();
        // These hooks keep the progress value in the local variable, so code that reads it back
        // after setting it sees its own number. They capture that local by reference and must not
        // outlive this function.
        h.show_progress_window = [&](const std::string&, int, int) { progress = 0; };
        h.progress_window_value = [&] { return progress; };
        h.set_progress_window_value = [&](double v) { progress = v; };
        h.hide_progress_window = [] {};
        h.set_menu_checked = [](const std::string&, bool) {};
        h.set_menu_enabled = [](const std::string&, bool) {};
        h.set_menu_visible = [](const std::string&, bool) {};
        h.set_menu_caption = [](const std::string&, const std::string&) {};
        h.Orientation = [] {};
        h.PropertyZones = [] {};
        // Answers left from the previous pass are dropped before two new ones are queued;
        // otherwise they could pile up from pass to pass.
        ui.answers.clear();
        ui.answer(qx::MsgAnswer::Yes).answer(qx::MsgAnswer::Yes);
        st.ResumeTiming();
        if (!qx::results::Import_Model(files().nlo.string(), (model / "Big.qx1").string()))
            st.SkipWithError("not imported");
    }
    // Drops the hooks that refer to the local progress value before it goes out of scope.
    qx::reset_hooks();
}

void BM_ReadGrossArrayTenArrays(benchmark::State& st) {
    for (auto _ : st) {
        // Opened anew in each pass, so the search starts at the top of the file. The keys are then
        // asked for in the order of kArrays, which is also the order in which they were written.
        qx::TextStream in(files().nlo);
        for (const char* name : kArrays) {
            const std::string key = std::string("# ") + name;
            // The search has to come first, as it leaves the stream at the key; when it fails, the
            // array is not read at all.
            if (!qx::results::Find_Key_Line(in, key) || !qx::results::ReadGrossArray(kI, kJ, kK, in, key))
                st.SkipWithError("not read");
        }
        benchmark::DoNotOptimize(qx::results::NLO_Array.data());
    }
}

// Three iterations are fixed because each one handles ten million values. The report keys medians
// by the bare function name, so the iteration suffix does not disturb the ratio below.
BENCHMARK(BM_ImportModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadGrossArrayTenArrays)->Unit(benchmark::kMillisecond)->Iterations(3);

const bool ratio = qx::bench::add_ratio("Import 200 x 200 x 25 with ten arrays / ReadGrossArray of the ten",
                                        "BM_ImportModel", "BM_ReadGrossArrayTenArrays", 3.0);

} // namespace
