// The array browser on a 1000 x 1000 layer with two values a cell: opening (buffer and grid), one
// slot switch, OK back into the layer, each beside a plain copy of the layer's values; and the
// "ASCII Array" export beside bare to_chars of the same values into one buffer.
#include "bench_application.h"
#include "bench_fixture.h"
#include "bench_ratios.h"

#include "core/state/state.h"
#include "structure/array_files.h"
#include "structure/qt/array_browser.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using qx::core::state;

// Times the browser and the text export against plain loops over the same numbers. Each benchmark
// first calls layer(), which builds one model state on first use and restores it on every call, so
// what BM_BrowserOK stores does not carry over into another benchmark. The forms take no layer
// argument: they work on that shared state. The registrations at the end pair each timing with its
// baseline by name.
constexpr int kCells = 1000;

using qx::bench::application;

// The layer's model state, made once and put back before each benchmark's runs.
struct Layer {
    Layer() {
        // Qt needs a QApplication before any widget is constructed, so this comes ahead of
        // everything else.
        application();
        qx::bench::Owned_State::fresh();
        auto& s = state();
        s.Model_Header.NCOL = kCells;
        s.Model_Header.NROW = kCells;
        s.Data_Layer_Count = 2;
        s.Edit_Values_Per_Cell = 16;
        s.Edit_Parameter_Title = "Wells";
        s.Edit_Value_Label_2 = "Temperature [C]:";
        s.Current_Column = s.Current_Row = 1;
        // Both cell ranges start at 0, so a slot holds 1001 x 1001 floats and the array 2,004,002;
        // the plain copy moves all of them, row and column 0 included.
        s.Layer_Data.redim({0, kCells}, {0, kCells}, {1, 2});
        for (std::size_t i = 0; i < s.Layer_Data.size(); ++i)
            s.Layer_Data.data()[i] = static_cast<float>(i % 977) / 7;
        owned.take();
    }
    qx::bench::Owned_State owned;
};

void layer() {
    static Layer l;
    l.owned.use();
}

void BM_PlainLayerCopy(benchmark::State& st) {
    layer();
    const auto& src = state().Layer_Data;
    std::vector<float> copy(src.size());
    for (auto _ : st) {
        std::memcpy(copy.data(), src.data(), src.size() * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
    }
}

void BM_BrowserOpen(benchmark::State& st) {
    layer();
    for (auto _ : st) {
        qx::structure::Matrix m;
        m.load();
        benchmark::DoNotOptimize(&m);
    }
}

void BM_BrowserSlotSwitch(benchmark::State& st) {
    layer();
    qx::structure::Matrix m;
    m.load();
    auto* list = m.findChild<QComboBox*>(QStringLiteral("Browse_Parameter"));
    int index = 0;
    for (auto _ : st) {
        // A combo box signals a change only when the index differs, so the index alternates 1, 0,
        // 1 to make each pass a real switch.
        index = 1 - index;
        list->setCurrentIndex(index);
    }
}

void BM_BrowserOK(benchmark::State& st) {
    layer();
    for (auto _ : st) {
        // Building, loading and editing the form, and destroying it afterwards, stay off the
        // clock; only OK_Click is timed.
        st.PauseTiming();
        auto m = std::make_unique<qx::structure::Matrix>();
        m->load();
        m->model().set_text(5, 5, "1,5");
        st.ResumeTiming();
        m->OK_Click();
        st.PauseTiming();
        m.reset();
        st.ResumeTiming();
    }
}

void BM_PlainToChars(benchmark::State& st) {
    layer();
    const auto& src = state().Layer_Data;
    // Fourteen characters a value suffice: the values are 0 or lie between 1/7 and 976/7, and 1/7
    // prints as 0.14285715, ten characters. Since p advances by the length written, p + 14 stays
    // inside the buffer even at the last cell.
    std::string out(static_cast<std::size_t>(kCells) * kCells * 14, ' ');
    for (auto _ : st) {
        char* p = out.data();
        for (int r = 1; r <= kCells; ++r)
            for (int c = 1; c <= kCells; ++c)
                p = std::to_chars(p, p + 14, src(c, r, 1)).ptr;
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_ExportAsciiArray(benchmark::State& st) {
    layer();
    const auto& src = state().Layer_Data;
    qx::structure::Array_Cells cells{kCells, kCells, [&src](int c, int r) { return src(c, r, 1); }, {}};
    for (auto _ : st) {
        std::string text = qx::structure::Export_Array_Text(cells, qx::structure::Export_Form::Rows);
        benchmark::DoNotOptimize(text.data());
    }
}

BENCHMARK(BM_PlainLayerCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserSlotSwitch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserOK)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainToChars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAsciiArray)->Unit(benchmark::kMillisecond);

using qx::bench::add_ratio;
// Initialising this constant registers the ratios before main; the names must match the functions
// given to BENCHMARK.
const bool ratios = [] {
    add_ratio("Array browser 1000x1000x2, open / plain layer copy", "BM_BrowserOpen", "BM_PlainLayerCopy", 5);
    add_ratio("Array browser 1000x1000x2, slot switch / plain layer copy", "BM_BrowserSlotSwitch",
              "BM_PlainLayerCopy", 5);
    add_ratio("Array browser 1000x1000x2, OK / plain layer copy", "BM_BrowserOK", "BM_PlainLayerCopy", 5);
    add_ratio("ASCII Array export 1000x1000 / bare to_chars", "BM_ExportAsciiArray", "BM_PlainToChars", 5);
    return true;
}();

} // namespace
