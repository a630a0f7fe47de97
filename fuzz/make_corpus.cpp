// Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/ from the project's own
// files: the demo model of examples/ (written by its generator), the golden new model file and
// default settings files of tests/data, and dataset files written here by the array store.
//
//   make_corpus <repository root>

#include "fuzz_support.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/model_file.h"
#include "core/state/state.h"

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace qx;
using namespace qx::core;
namespace fs = std::filesystem;

namespace {

fs::path root;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return s.str();
}

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path dir = root / "fuzz" / "corpus" / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string demo(const char* extension) {
    return slurp(root / "examples" / (std::string("demo") + extension));
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += "\r\n----8<----\r\n";
        out += parts[i];
    }
    return out;
}

// A dataset file of an ncol x nrow x nlay grid written by the array store, periods 1 and 3 with
// values of their own; the seed starts with the four bytes that choose the grid and the dataset.
std::string dataset_seed(int ncol, int nrow, int nlay, int dataset_index, std::int16_t dataset) {
    const auto& folder = fuzz::begin_input();
    State& s = state();
    s.Model_Header.NCOL = static_cast<std::int16_t>(ncol);
    s.Model_Header.NROW = static_cast<std::int16_t>(nrow);
    s.Model_Header.NLAY = static_cast<std::int16_t>(nlay);
    Init_File_Extensions();
    Set_Model_Paths((folder / "Model.qx1").string());
    VbArray<float, 3> v({0, ncol}, {0, nrow}, {1, 1});
    for (std::int16_t period : {1, 3})
        for (std::int16_t k = 1; k <= nlay; ++k) {
            for (int j = 1; j <= nrow; ++j)
                for (int i = 1; i <= ncol; ++i)
                    v(i, j, 1) = static_cast<float>(period * 100 + k * 10 + i + j) / 8;
            std::int16_t ok = 0;
            Copy_Array_Data(dataset, 1, period, k, v, ok, 0);
        }
    std::string head{static_cast<char>(ncol - 1), static_cast<char>(nrow - 1), static_cast<char>(nlay - 1),
                     static_cast<char>(dataset_index)};
    return head + slurp(*existing_dataset_file(dataset));
}

// A new model's file written by the model-file writer with the given grid counts.
std::string model_with_grid(std::int16_t ncol, std::int16_t nrow) {
    const auto& folder = fuzz::begin_input();
    Set_Model_Paths((folder / "Grid.qx1").string());
    std::int16_t success = 0, check = 0;
    Read_Model_File(success, check);
    state().Model_Header.NCOL = ncol;
    state().Model_Header.NROW = nrow;
    Write_Model_File();
    return slurp(folder / "Grid.qx1");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus <repository root>\n");
        return 2;
    }
    root = fs::absolute(argv[1]);
    try {
        const std::string fresh = slurp(root / "tests/data/modelfile/new_model.qx1");
        seed("model_file", "demo.qx1", demo(".qx1"));
        seed("model_file", "new_model.qx1", fresh);
        // Counts whose layer no dataset file holds, and a grid beyond the memory the runs allow.
        seed("model_file", "grid_32767x32767.qx1", model_with_grid(32767, 32767));
        seed("model_open", "grid_20000x20000", model_with_grid(20000, 20000));

        seed("dataset_file", "grid_3x2x2_heads", dataset_seed(3, 2, 2, 3, 10));
        seed("dataset_file", "grid_4x4x1_zones", dataset_seed(4, 4, 1, 6, 1403));
        seed("dataset_file", "grid_2x3x3_leakance", dataset_seed(2, 3, 3, 2, 9));

        // The record files cut short (their readers keep the defaults of what a file lacks), so
        // that the seeds stay small enough to mutate quickly.
        const std::vector<std::string> folder = {demo(".qx1"),
                                                 demo(".xy"),
                                                 demo(".l"),
                                                 demo(".TRN"),
                                                 demo(".pol").substr(0, 1500),
                                                 demo(".upl").substr(0, 600),
                                                 demo(".ppl").substr(0, 600),
                                                 demo(".mco"),
                                                 demo(".typ")};
        seed("model_open", "demo", joined(folder));
        std::vector<std::string> kd = folder;
        kd[0] = "KD model\r\n" + kd[0];
        kd.push_back(demo(".per")); // a conductivity field of the demo's grid
        seed("model_open", "demo_kd", joined(kd));
        seed("model_open", "new_model", fresh);

        seed("mco_file", "demo.mco", demo(".mco"));
        seed("mco_file", "default.mco", slurp(root / "tests/data/lifecycle/default.mco"));
        seed("typ_file", "demo.typ", demo(".typ"));
        seed("typ_file", "default.typ", slurp(root / "tests/data/lifecycle/default.typ"));

        seed("text_file", "demo.TRN", "\x5a" + demo(".TRN"));
        seed("text_file", "demo.l", "\x01" + demo(".l"));
        seed("text_file", "demo.xy", "\xa6" + demo(".xy"));

        const char* numbers[] = {"-999.99", "1.671168E+07",  ".05",     "  -1.5e2 , 12abc,abc", "1,,3",
                                 "1E-45",   "3.4028236E+38", "32767.5", "-2147483648.5",        "1e999"};
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            seed("numbers", "number_" + std::to_string(i), numbers[i]);

        // Result files: grid keys and blocks with repeats and D exponents, a block cut short, and a
        // Result Viewer data file; the first byte chooses the reader's window.
        seed("result_file", "keys",
             "\x05# I0\r\n       2\r\n# J0\r\n       2\r\n# K0\r\n       1\r\n# TEMP\r\n1 2.5E+01 "
             "3*1.0D-02\r\n4*\r\n# CONC           1\r\n");
        seed("result_file", "irgrid", "\x21IRGRID 3 2\r\nx\r\ny\r\n0 1 2\r\n0 1\r\n5 6\r\n7 8\r\n9 10\r\n");
        seed("result_file", "short_block", "\x40# TEMP\n1,,2\r3 abc 1e39 2*\n# PRES\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
