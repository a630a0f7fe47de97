// Writes the demo model of examples/ with the program's own new-model steps and writers: a
// 20 x 15 x 3 grid with its mesh, layers, one stress period, flow boundaries with fixed heads on the
// west side, initial heads and temperatures, two property zones with their porosity and
// permeability, recharge across the top, a production well with a monitoring point at it, a flow
// barrier and two more bores. Beside it a made-up result file "demo.nlo" (the grid keys and the
// fields the binary result store keeps, one tracer block), the simulator's monitoring files
// "demo.001" to "demo.003" of the three active points, and the tracer table with tracer 1 active.
//
//   make_demo_model <folder>      (writes <folder>/demo.qx1 and its companion files)

#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/companion/grid_dimension.h"
#include "core/companion/layer_file.h"
#include "core/companion/observation_file.h"
#include "core/companion/record_files.h"
#include "core/companion/stress_periods.h"
#include "core/display/default_settings.h"
#include "core/formats/default_settings_files.h"
#include "core/formats/keyword_syntax.h"
#include "core/formats/mco_file.h"
#include "core/formats/ttc_file.h"
#include "core/formats/typ_file.h"
#include "core/modelfile/dataset_status.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "core/modelfile/update_menus.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "display/worksheet/delete_model_files.h"
#include "mainwin/file_commands.h"
#include "platform/numbers.h"
#include "platform/text_file.h"
#include "results/result_store.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace qx;
using namespace qx::core;

namespace {

constexpr int Columns = 20, Rows = 15, Layers = 3;

// The menus of a window that is not there.
void without_window() {
    auto& h = hooks();
    h.set_menu_caption = [](const std::string&, const std::string&) {};
    h.set_menu_checked = [](const std::string&, bool) {};
    h.set_menu_enabled = [](const std::string&, bool) {};
    h.set_menu_visible = [](const std::string&, bool) {};
    h.set_toolbar_button_pressed = [](int, bool) {};
    h.menu_enabled = [](const std::string&) { return true; };
    h.set_worksheet_drawing = [](int, int, int, int) {};
    h.set_layer_box_text = [](const std::string&) {};
}

// Stores a dataset from a value per cell (column i, row j, layer k), as leaving the editor with
// Save does.
void store_dataset(std::int16_t dataset, const std::function<float(int, int, int)>& value) {
    VbArray<float, 3> plane({0, Columns}, {0, Rows}, {1, 1});
    for (std::int16_t k = 1; k <= Layers; ++k) {
        for (int j = 1; j <= Rows; ++j)
            for (int i = 1; i <= Columns; ++i)
                plane(i, j, 1) = value(i, j, k);
        std::int16_t ok = 0;
        Copy_Array_Data(dataset, 1, 1, k, plane, ok, 0);
    }
    auto& s = state();
    s.Editor_State = 1;
    s.Edit_Dataset = dataset;
    std::int16_t no = 0;
    Select_Parameter_Files(no);
    s.Editor_State = -1;
}

// The zone of a cell of the demo grid (column i, row j, layer k from the top).
int zone(int i, int j, int k) {
    return (k == 2 && i > 5 && j > 3) ? 2 : 1;
}

// A made-up result file: the nine grid keys (no "# GEOLOGY"), the substance counts, then the fields
// of the binary result store in the simulator's order (the monitoring-log import reads them forward
// in that order), each block the top layer first, and one tracer block.
void write_results(const std::filesystem::path& folder) {
    TextOut out(folder / "demo.nlo", TextOut::Mode::Output);
    auto key = [&](const std::string& k) { out.print_line(Keyword_Line(k)); };
    for (auto [k, v] : {std::pair{"I0", Columns},
                        {"J0", Rows},
                        {"K0", Layers},
                        {"IDIM", Columns},
                        {"JDIM", Rows},
                        {"KDIM", Layers}}) {
        key(k);
        out.print_line("      " + integer_item(v));
    }
    key("ANZSUBS");
    out.print_line(integer_item(1));
    key("ANZCHEM");
    out.print_line(integer_item(0));
    auto list = [&](const char* k, std::initializer_list<std::pair<int, const char*>> runs) {
        key(k);
        std::string line;
        for (auto [count, text] : runs)
            Append_Token(line, text, count);
        out.print_line(line);
    };
    list("DELX", {{Columns, "50."}});
    list("DELY", {{Rows, "40."}});
    list("DELZ", {{1, "30."}, {1, "20."}, {1, "10."}});
    auto field = [&](const char* k, const std::function<float(int, int, int)>& value) {
        key(k);
        for (int k3 = 1; k3 <= Layers; ++k3)
            for (int j = 1; j <= Rows; ++j) {
                std::string line;
                for (int i = 1; i <= Columns; ++i)
                    Append_Token(line, plain_text(value(i, j, k3)), 1);
                out.print_line(line);
            }
    };
    field("PRES",
          [](int i, int, int k) { return 1.0e5f * static_cast<float>(k) * 1.5f + static_cast<float>(i); });
    field("POR", [](int i, int j, int k) { return zone(i, j, k) == 2 ? 0.1f : 0.25f; });
    field("DICHTE", [](int, int, int k) { return 999.7f - 0.1f * static_cast<float>(k); });
    field("PERM", [](int i, int j, int k) { return zone(i, j, k) == 2 ? 1e-14f : 1e-12f; });
    field("PHI", [](int i, int, int) { return 100.0f - 0.1f * static_cast<float>(i - 1); });
    field("VX", [](int i, int j, int k) { return zone(i, j, k) == 2 ? 1.2e-8f : 1.2e-6f; });
    field("VY", [](int i, int, int) { return 1.0e-8f * static_cast<float>(i % 3); });
    field("VZ", [](int, int, int) { return 0.0f; });
    field("TEMP", [](int i, int j, int k) {
        return 10.0f + 0.5f * static_cast<float>(k) + 0.01f * static_cast<float>(i + j);
    });
    out.print_line(results::Conc_Key(1));
    out.print_line(std::to_string(Columns * Rows * Layers) + "*0.");
    out.close();

    Tracer_Table tracers{};
    tracers[0] = Tracer_Record{-1, 1.0, 0.0};
    Write_Ttc_File(folder / "demo.ttc", tracers);
}

// Made-up monitoring files of the three active points (MP1 at the well, BORE-1 and BORE-2 in layer
// 1): three header lines, then 20 output times over the year, each line the 13 values of a result
// file with one substance: time, time step, head, the three velocities (m/a), porosity, hydraulic
// conductivity, permeability, temperature, heat conductivity, pe and tracer 1.
void write_monitoring_files(const std::filesystem::path& folder) {
    const struct {
        const char* name;
        float x, y;
        int layer;
        float drawdown, warming, arrival;
    } points[] = {{"MP1", 725, 300, 2, 1.5f, 2.0f, 150},
                  {"BORE-1", 275, 420, 1, 0.3f, 0.6f, 240},
                  {"BORE-2", 725, 180, 1, 0.4f, 0.9f, 200}};
    const char* titles[] = {"TIME", "STEP", "HEAD", "VX",  "VY",    "VZ",     "POR",
                            "HYCN", "PERM", "TEMP", "WLF", "REDOX", "TRACER1"};
    const char* units[] = {"[d]",   "[-]",  "[m]", "[m/a]",   "[m/a]", "[m/a]",   "[-]",
                           "[m/s]", "[m2]", "[C]", "[W/m/K]", "[-]",   "[mmol/L]"};
    auto field = [](const std::string& text) {
        return std::string(text.size() < 13 ? 13 - text.size() : 0, ' ') + " " + text;
    };
    for (int p = 0; p < 3; ++p) {
        const auto& pt = points[p];
        const int i = static_cast<int>(std::ceil(pt.x / 50)),
                  j = static_cast<int>(std::ceil((600 - pt.y) / 40));
        const bool lens = zone(i, j, pt.layer) == 2;
        const float head0 = 100.0f - 0.1f * static_cast<float>(i - 1);
        const float temp0 = 10.0f + 0.5f * static_cast<float>(pt.layer) + 0.01f * static_cast<float>(i + j);
        const std::string suffix = "00" + std::to_string(p + 1);
        TextOut out(folder / ("demo." + suffix), TextOut::Mode::Output);
        out.print_line(" Monitoring point " + suffix + ": " + pt.name + "  cell " + std::to_string(i) + " " +
                       std::to_string(j) + " " + std::to_string(pt.layer));
        std::string line, unit;
        for (int c = 0; c < 13; ++c) {
            line += field(titles[c]);
            unit += field(units[c]);
        }
        out.print_line(line);
        out.print_line(unit);
        for (int r = 1; r <= 20; ++r) {
            const float t = 18.25f * static_cast<float>(r);
            const float rise = 1.0f - std::exp(-t / 60.0f);
            const float vx = (lens ? 0.38f : 37.8f) * (1.0f + 0.3f * rise);
            const float values[] = {t,
                                    static_cast<float>(r),
                                    head0 - pt.drawdown * rise,
                                    vx,
                                    -0.05f * vx * static_cast<float>(1 + (i + j) % 3),
                                    0.0f,
                                    lens ? 0.1f : 0.25f,
                                    lens ? 1e-7f : 1e-5f,
                                    lens ? 1e-14f : 1e-12f,
                                    temp0 + pt.warming * (1.0f - std::exp(-t / 150.0f)),
                                    2.5f,
                                    4.0f,
                                    1.0f / (1.0f + std::exp(-(t - pt.arrival) / 30.0f))};
            line.clear();
            for (float v : values)
                line += field(plain_text(v));
            out.print_line(line);
        }
        out.close();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_model <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    try {
        without_window();
        Set_Program_Start_Values();
        Init_File_Extensions();
        auto& s = state();

        // File > New Model.
        Set_Model_Paths((folder / "demo.qx1").string());
        SIMULATION_TYPE_PARAMETER();
        TERVAN_MIRTAL_INI();
        display::Delete_Model_Files();
        Set_Default_Settings();
        std::int16_t success = 0, check = 0;
        Read_Model_File(success, check);
        Read_PPL_File();
        Read_UPL_File();
        Read_Observation_File();
        Set_Default_Data_Status();
        mainwin::Reset_Time_Data();
        Data_Status(1, 1) = 1;
        Data_Status(9, 5) = Data_Status(9, 6) = Data_Status(9, 7) = 48;
        Update_Menus();
        s.Model_Header.Model_Description = "Demo model: 20 x 15 x 3 grid, two property zones";

        // Grid > Mesh Size: 50 m columns and 40 m rows.
        s.Model_Header.NCOL = Columns;
        s.Model_Header.NROW = Rows;
        s.Model_Header.NLAY = Layers;
        s.DELR.redim({0, Columns});
        s.DELC.redim({0, Rows});
        for (int i = 1; i <= Columns; ++i)
            s.DELR(i) = 50;
        for (int j = 1; j <= Rows; ++j)
            s.DELC(j) = 40;
        // The worksheet spans the grid, whose top left corner is the origin of the world coordinates.
        s.Model_Header.Sheet_X2 = Columns * 50;
        s.Model_Header.Sheet_Y2 = Rows * 40;
        s.Grid_Top = s.Model_Header.Sheet_Y2;
        Write_Grid_Dimension();
        s.Editor_State = 0;
        std::int16_t no = 0;
        Select_Parameter_Files(no);
        s.Editor_State = -1;

        // Grid > Layer Type: three confined layers of 10, 20 and 30 m.
        for (int k = 1; k <= Layers; ++k)
            s.Layer_Real_Array(k - 1) = static_cast<float>(10 * k);
        Write_L_File();
        Data_Status(2, 7) = 2;

        // Time > Stress Periods: one steady period of a year in days.
        s.Time_Unit = 4;
        s.Period_Active(1) = -1;
        s.Period_Length(1) = 365;
        s.Period_Time_Steps(1) = 10;
        s.Period_Monitor_Frequency(1) = 1;
        s.Period_Multiplier(1) = 1;
        Write_TRN_File();

        // Flow > Initial Permeability / Porosity by zones: zone 2 is a tighter lens.
        Mco_File mco = Read_Mco_File(Companion_File(".mco"));
        std::vector<std::string> porosity(15, "0.25"), permeability(15, "1E-12");
        porosity[1] = "0.1";
        permeability[1] = "1E-14";
        mco.line(2) = Mco_Zone_Line(2, "Por", porosity);
        mco.line(3) = Mco_Zone_Line(3, "Perm", permeability);
        Write_Mco_File(Companion_File(".mco"), mco);

        // Datasets: fixed heads on the west side (the simulator knows no inactive cells), heads
        // falling to the east, 10 °C, two zones.
        store_dataset(5, [](int i, int, int) { return i == 1 ? -1.0f : 1.0f; });
        store_dataset(10, [](int i, int, int) { return 100.0f - 0.1f * static_cast<float>(i - 1); });
        store_dataset(1402, [](int, int, int) { return 10.0f; });
        store_dataset(1403, [](int i, int j, int k) { return (k == 2 && i > 5 && j > 3) ? 2.0f : 1.0f; });

        // Flow > Recharge across the top, a production well in layer 2 with a monitoring point at it,
        // and a flow barrier along the east side of column 12.
        store_dataset(1407, [](int, int, int k) { return k == 1 ? 1e-9f : 0.0f; });
        store_dataset(11, [](int i, int j, int k) { return (i == 15 && j == 8 && k == 2) ? -0.002f : 0.0f; });
        store_dataset(70, [](int i, int j, int) { return (i == 12 && j > 3 && j < 12) ? 2.0f : 0.0f; });
        store_dataset(71, [](int i, int j, int) { return (i == 12 && j > 3 && j < 12) ? 1e-6f : 0.0f; });
        auto& bore = s.Observation_Bores(1);
        bore.name = "MP1";
        bore.active = -1;
        bore.x = 14 * 50 + 25;
        bore.y = s.Grid_Top - (7 * 40 + 20);
        bore.layer = 2;

        // Two observation bores in layer 1 (world coordinates; the grid's top left corner is at
        // (0, 600)).
        const struct {
            const char* name;
            float x, y;
        } bores[] = {{"BORE-1", 275, 420}, {"BORE-2", 725, 180}};
        for (int b = 0; b < 2; ++b) {
            Bore_Record& r = s.Observation_Bores(b + 2);
            r.name = FixedText<8>(bores[b].name);
            r.active = -1;
            r.x = bores[b].x;
            r.y = bores[b].y;
            r.layer = 1;
        }
        Write_Observation_File();

        // Type > Settings: groundwater flow alone; Type > Coupling, Type > Info/Results and Time >
        // Explicit/Implicit confirmed with their defaults, so the model is complete for the input.
        Typ_File typ = Read_Typ_File(Companion_File(".typ"));
        typ.line(1) = "F----";
        Write_Typ_File(Companion_File(".typ"), typ);
        Data_Status(10, 1) = 2;
        Data_Status(10, 2) = 2;
        Data_Status(10, 3) = 2;
        Data_Status(10, 4) = 2;
        Data_Status(10, 5) = 1;

        Update_Menus();
        Write_Model_File();
        Read_Grid_Position(); // cell coordinates and the grid export ".grd", as opening the model does
        write_results(folder);
        write_monitoring_files(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_model: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", (folder / "demo.qx1").c_str());
    return 0;
}
