// Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/ from the project's own
// files: the demo model of examples/ (written by its generator), the golden new model file and
// default settings files of tests/data, dataset files written here by the array store, a DXF plot
// file of the plot device, zone files of the zone text writer, and maps made up here.
//
//   make_corpus <repository root>

#include "fuzz_support.h"
#include "fuzz_worksheet.h"

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/model_file.h"
#include "core/state/state.h"
#include "core/zones/zone_geometry.h"
#include "core/zones/zone_text_file.h"
#include "display/device/plot_device.h"
#include "display/device/stroke_font.h"

#include <cmath>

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

// The first byte of a map or zone seed: the view, grid angle, scale factor and shift
// (fuzz_worksheet.h).
std::string choice(bool local, int angle, int factor = 0, int shift = 0) {
    return std::string(1, static_cast<char>((local ? 1 : 0) | angle << 1 | factor << 3 | shift << 6));
}

// A DXF plot file of the plot device over the worksheet of the map targets: a frame and cell lines
// of the grid, a circle, a filled cell and a label, in three colours.
std::string dxf_plot_file() {
    const auto& folder = fuzz::begin_input();
    core::Map_Overlay unused;
    fuzz::begin_worksheet((folder / "Model.qx1").string(), 1, unused);
    State& s = state();
    s.Plot_File_Name = (folder / "plot.dxf").string();
    s.Plot_Format_Name = "DXF";
    s.Plot_Output_Type = -1;
    display::Open_Plot_File();
    display::Select_Plot_Color(0x0000FF);
    for (float at = 0; at <= 1000; at += 500) {
        display::Plot_Line(at, 0, at, 1000, 0x0000FF, -1, 0);
        display::Plot_Line(0, at, 1000, at, 0x0000FF, -1, 0);
    }
    display::Select_Plot_Color(0xFF0000);
    display::Plot_Circle(1, 450, 350, 120, -1, 0xFF0000);
    display::Plot_Filled_Cell(3, 4, 0x00FF00);
    display::Select_Plot_Color(0);
    display::Set_Text_Style(1, 0, 0, 1);
    display::Plot_Vector_Text("W1", 620, 640, 40, 0, 0, -1, 0);
    display::Close_Plot_File();
    return slurp(folder / "plot.dxf");
}

// A zone file of the zone text writer holding `zones` (each its nodes), values and a parameter.
std::string zone_file(const std::vector<std::vector<std::pair<float, float>>>& zones) {
    fuzz::begin_input();
    State& s = state();
    for (std::size_t z = 0; z < zones.size(); ++z) {
        const auto n = static_cast<std::int16_t>(z + 1);
        s.Zone_Count = n;
        Zone_Record& r = s.Zone_Table(n);
        r.Node_Count = static_cast<std::int16_t>(zones[z].size());
        r.Parameter_No = static_cast<float>(z);
        for (int k = 1; k <= 16; ++k)
            r.Values(k) = static_cast<float>(k) * 0.25f * static_cast<float>(n);
        for (std::size_t i = 0; i < zones[z].size(); ++i) {
            r.Node_X(static_cast<int>(i) + 1) = zones[z][i].first;
            r.Node_Y(static_cast<int>(i) + 1) = zones[z][i].second;
        }
        Normalize_Zone(n);
    }
    return Zone_File_Text();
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
        // DXF maps: a plot file of the plot device over the grid, and the other entities the
        // reader draws (points, arcs, texts, polylines) in real-world coordinates.
        seed("dxf_map", "plot_file", choice(true, 0) + dxf_plot_file());
        const std::string entities =
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
            "  0\r\nPOINT\r\n  8\r\nWELLS\r\n 10\r\n1150.5\r\n 20\r\n1820\r\n 62\r\n1\r\n"
            "  0\r\nARC\r\n 10\r\n1500\r\n 20\r\n1500\r\n 40\r\n250\r\n 50\r\n-90\r\n 51\r\n90\r\n"
            "  0\r\nTEXT\r\n  1\r\nWell 1\r\n 10\r\n1200\r\n 20\r\n1800\r\n 40\r\n25\r\n 41\r\n0.8\r\n"
            " 50\r\n30\r\n 51\r\n15\r\n 62\r\n5\r\n"
            "  0\r\nPOLYLINE\r\n  8\r\nRIVER\r\n 66\r\n1\r\n"
            "  0\r\nVERTEX\r\n 10\r\n900\r\n 20\r\n2100\r\n"
            "  0\r\nVERTEX\r\n 10\r\n1400\r\n 20\r\n1600\r\n"
            "  0\r\nVERTEX\r\n 10\r\n2100\r\n 20\r\n1450\r\n  0\r\nSEQEND\r\n"
            "  0\r\nSOLID\r\n 10\r\n1600\r\n 20\r\n1100\r\n 11\r\n1700\r\n 21\r\n1100\r\n"
            " 12\r\n1600\r\n 22\r\n1200\r\n 13\r\n1700\r\n 23\r\n1200\r\n"
            "  0\r\nLINE\r\n 10\r\n1000\r\n 20\r\n2000\r\n 11\r\n2000\r\n 21\r\n1000\r\n 62\r\n256\r\n"
            "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
        seed("dxf_map", "entities", choice(false, 1) + entities);
        // The same in the local view of a grid turned 90 degrees, twice the size and shifted far.
        seed("dxf_map", "entities_far", choice(true, 2, 2, 3) + entities);

        // Line maps: the grid's frame, a well as a single point and a river of 24 points; and the
        // forms the reader takes (a count with a flag after it, a count without a number, a block
        // cut short).
        std::string river = "24\r\n";
        for (int i = 0; i < 24; ++i)
            river +=
                std::to_string(950 + 50 * i) + "," + std::to_string(1500 + 10 * (i % 7) - 3 * i) + "\r\n";
        const std::string frame = "5\r\n1000,2000\r\n2000,2000\r\n2000,1000\r\n1000,1000\r\n1000,2000\r\n";
        seed("line_map", "frame_well_river", choice(false, 0) + frame + "1\r\n1500.5,1500.25\r\n" + river);
        // The frame at the largest scale factor and shifted far, in the local view of a turned grid.
        seed("line_map", "frame_far", choice(true, 3, 6, 2) + frame);
        seed("line_map", "forms",
             choice(true, 2, 3) + "2,0\n1100,1900\n1200,1800\n2\n1,1\n1e3 , 2e3\nabc\n"
                                  "1300 1700\n1400,1600\n3\n1500,1500\n");

        // Zone files of the zone text writer: a triangle and a square; one zone of 40 nodes; a
        // triangle near the ends of the single range.
        seed("zone_text_file", "two_zones",
             choice(true, 0) + zone_file({{{1100, 1900}, {1400, 1900}, {1250, 1600}},
                                          {{1500, 1500}, {1800, 1500}, {1800, 1200}, {1500, 1200}}}));
        std::vector<std::pair<float, float>> round;
        for (int i = 0; i < 40; ++i)
            round.emplace_back(1500 + 300 * static_cast<float>(std::cos(i * 0.15708)),
                               1500 + 300 * static_cast<float>(std::sin(i * 0.15708)));
        seed("zone_text_file", "forty_nodes", choice(false, 1) + zone_file({round}));
        seed("zone_text_file", "far_nodes",
             choice(true, 1) + zone_file({{{-3e38f, -3e38f}, {3e38f, -3e38f}, {0, 3.4e38f}}}));

        seed("result_file", "short_block", "\x40# TEMP\n1,,2\r3 abc 1e39 2*\n# PRES\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_corpus: %s\n", e.what());
        return 1;
    }
    return 0;
}
