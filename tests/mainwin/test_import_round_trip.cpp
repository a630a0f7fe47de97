// A model written as simulator input, imported through File > Import Model and written again gives
// the same simulator input, byte for byte, for small grids of both orientations.

#include "core/arrays/dataset_file.h"
#include "core/formats/mco_file.h"
#include "mainwin/model_copy_commands.h"
#include "mainwin/window_stand_ins.h"
#include "results/import_model.h"
#include "writer/input_command.h"
#include "writer/writer_fixture.h"

#include <algorithm>

using namespace qx;
using namespace qx::core;

namespace {

namespace fs = std::filesystem;

// A well at a cell counted from 1. The rate is that of period 1; build multiplies it by the period
// number, so -0.5 becomes -1 in period 2.
struct Well {
    int column, row, layer;
    float rate, temperature;
};

struct Round_Trip_Case {
    const char* name;
    int ncol, nrow, nlay;
    bool vertical, heat;
    // A row whose flag is 0 is written with the others but not counted in NPER.
    std::vector<std::vector<double>> periods; // {flag, length, steps, frequency, shift}
    std::vector<Well> wells;                  // the same wells in every period
};

struct ImportRoundTrip : test::WriterFixture {
    // Read by the Orientation hook at the moment the import calls it, so it has to be set to the
    // case's value before the import runs.
    bool vertical = false;

    void SetUp() override {
        WriterFixture::SetUp();
        Hooks& h = hooks();
        h.set_model_caption = [](const std::string&) {};
        // Stands in for the user's choice of orientation. For a vertical model it exchanges rows
        // and layers, so a header with 2 rows and 4 layers becomes 4 rows and 2 layers, and marks
        // the model as vertical in the same status entry that build sets.
        h.Orientation = [this] {
            if (!vertical) return;
            auto& m = state().Model_Header;
            std::swap(m.NROW, m.NLAY);
            Data_Status(2, 5) = 1;
        };
        h.PropertyZones = [] {};
        // The window's parts that starting a model sets.
        h.set_worksheet_drawing = [](int, int, int, int) {};
        h.set_worksheet_rect = [](const Hooks::Window_Rect&) {};
        h.set_worksheet_visible = [](bool) {};
        h.set_worksheet_pointer = [](int) {};
        h.set_layer_box_text = [](const std::string&) {};
        h.Set_Main_Mode = [](int) {};
        state().Editor_State = -1; // no editor open
        // Connects the menu command to the real import, passing on the place where the command
        // looks for the reason of a failure.
        mainwin::Import_Model() = [](const std::string& source, const std::string& to) {
            return results::Import_Model(source, to, &mainwin::Import_Failure());
        };
    }
    void TearDown() override {
        // The slot outlives the fixture, so it is emptied for the tests that run after this one.
        mainwin::Import_Model() = nullptr;
        WriterFixture::TearDown();
    }

    // A complete model of the case under `name`, its datasets varying from cell to cell.
    void build(const Round_Trip_Case& c, int n) {
        // The reset has to come first, since everything below fills the state again, including the
        // closed editor that SetUp had already set.
        reset_state();
        Set_Program_Start_Values();
        Init_File_Extensions();
        state().Editor_State = -1; // no editor open
        grid(c.ncol, c.nrow, c.nlay, "Src" + std::to_string(n) + ".qx1");
        complete_flow_model();
        Data_Status(2, 5) = c.vertical ? 1 : 0;
        // The sizes differ along each axis: three columns are 10, 20 and 30 wide, two rows 6 and
        // 7, and the layers 2.5, 5 and so on. An axis reversed or exchanged by the import
        // therefore changes the input.
        std::vector<float> delr, delc, thickness;
        for (int i = 1; i <= c.ncol; ++i)
            delr.push_back(10.0f * static_cast<float>(i));
        for (int j = 1; j <= c.nrow; ++j)
            delc.push_back(5.0f + static_cast<float>(j));
        for (int k = 1; k <= c.nlay; ++k)
            thickness.push_back(2.5f * static_cast<float>(k));
        xy(delr, delc);
        layers(std::vector<int>(static_cast<std::size_t>(c.nlay), 0), thickness);
        periods(4, c.periods);
        const int cells = c.ncol * c.nrow * c.nlay;
        std::vector<float> zones, por, per, heads, temp, flags;
        // Cells are counted from 0. Zones alternate 1, 2, 1, 2, and porosity and permeability
        // follow the zone. Heads fall by 0.5 per cell, so with 24 cells they run from 100 to 88.5
        // and no two are alike.
        for (int n = 0; n < cells; ++n) {
            const int zone = 1 + n % 2;
            zones.push_back(static_cast<float>(zone));
            por.push_back(zone == 1 ? 0.25f : 0.125f);
            per.push_back(zone == 1 ? 1e-12f : 5e-13f);
            heads.push_back(100.0f - 0.5f * static_cast<float>(n));
            temp.push_back(10.0f + static_cast<float>(n % 3));
            flags.push_back(n == 0 ? -1.0f : 1.0f);
        }
        dataset(".mds", zones);
        dataset(".por", por);
        dataset(".per", per);
        dataset(".hea", heads);
        dataset(".ibd", flags);
        Data_Status(3, 2) = Data_Status(3, 3) = Data_Status(3, 9) = 2;
        if (c.heat) {
            typ_letter(2, 'I');
            dataset(".tem", temp);
            dataset(".hbo", flags);
            Data_Status(10, 6) = 1;
            Data_Status(3, 1) = Data_Status(3, 8) = 2;
            Data_Status(10, 14) = 2;
            // The file is read, changed in two lines and written back, which keeps its other
            // lines. Each line gets two values, one for each of the two zones used above.
            Mco_File mco = Read_Mco_File(file(".mco").string());
            mco.line(10) = Mco_Zone_Line(10, "Capacity", {"2.5", "3"});
            mco.line(11) = Mco_Zone_Line(11, "Cond", {"2.1", "3.2"});
            Write_Mco_File(file(".mco").string(), mco);
        }
        auto& h = state().Model_Header;
        // Has to be settled before the wells, whose loop runs up to it.
        h.NPER = 0;
        for (const auto& p : c.periods)
            if (p[0] != 0) ++h.NPER;
        if (!c.wells.empty()) {
            Data_Status(4, 3) = 2;
            for (std::int16_t p = 1; p <= h.NPER; ++p)
                for (std::int16_t k = 1; k <= h.NLAY; ++k) {
                    // New arrays for each period and layer, so no well is carried over from the
                    // layer before. The first two dimensions start at 0 so that columns and rows
                    // can be used as they are, counted from 1; the third holds the one layer being
                    // stored.
                    VbArray<float, 3> rate({0, h.NCOL}, {0, h.NROW}, {1, 1}), temperature = rate;
                    for (const Well& w : c.wells)
                        if (w.layer == k) {
                            // Scaling by the period makes the periods differ, so an import that
                            // mixed them up or repeated the first would be noticed.
                            rate(w.column, w.row, 1) = w.rate * static_cast<float>(p);
                            temperature(w.column, w.row, 1) = w.temperature;
                        }
                    std::int16_t ok = 0;
                    Copy_Array_Data(11, 1, p, k, rate, ok, 0);
                    Copy_Array_Data(299, 1, p, k, temperature, ok, 0);
                }
        }
    }
    // Replaces one character in the first line of the type file; `at` counts from 1, so 2 means
    // the second character.
    void typ_letter(int at, char letter) {
        Typ_File typ = Read_Typ_File(file(".typ").string());
        typ.line(1)[static_cast<std::size_t>(at - 1)] = letter;
        Write_Typ_File(file(".typ").string(), typ);
    }

    std::string write_input() {
        writer::Set_Stand_In_Reports(false);
        writer::CreateTervanInput();
        return test::read_bytes(file(".nml"));
    }
};

// The first key whose section differs, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    // Stops at the first differing byte, or at the end of the shorter text if that one is the
    // beginning of the other.
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    // Searches backwards from the difference for the nearest line starting with "# ". The 2 skips
    // the line break in front of it; with no such line the excerpt starts at the beginning.
    const std::size_t key = a.rfind("\r\n# ", at);
    return a.substr(key == std::string::npos ? 0 : key + 2, 40) + " ... at byte " + std::to_string(at);
}

TEST_F(ImportRoundTrip, WrittenImportedAndWrittenAgainTheInputIsTheSame) {
    const std::vector<Round_Trip_Case> cases = {
        {"horizontal, a well in two periods",
         3,
         2,
         4,
         false,
         false,
         {{-1, 365, 10, 1, 0}, {-1, 100, 4, 2, 0}},
         {{2, 1, 3, -0.5f, 0}}},
        {"vertical with heat", 3, 4, 2, true, true, {{-1, 365, 10, 1, 0}, {-1, 50, 5, 1, 1.5}}, {}},
        {"horizontal with heat and a well",
         2,
         3,
         1,
         false,
         true,
         {{-1, 365, 10, 1, 0}},
         {{1, 3, 1, 0.25f, 40}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vertical = c.vertical;
        build(c, ++n);
        const std::string first = write_input();
        ASSERT_EQ(state().Input_Error, 0) << (ui.messages().empty() ? "" : ui.messages().back());
        // The input holds what the case is about.
        EXPECT_NE(first.find("# NPER\r\n       " + std::to_string(c.periods.size()) + " \r\n"),
                  std::string::npos);
        // With no wells the whole array is written as one repeated zero, for 3 x 2 x 4 cells as
        // "24*0". That line has to be absent exactly when the case has wells; otherwise two inputs
        // that both lost the wells would still compare equal.
        const std::string no_wells = "# IWL\r\n" + std::to_string(c.ncol * c.nrow * c.nlay) + "*0\r\n";
        EXPECT_EQ(first.find(no_wells) == std::string::npos, !c.wells.empty());
        EXPECT_EQ(first.find("# KEY\r\nFI") != std::string::npos, c.heat);
        // The first and third case both give "hori.nml"; the rename replaces the earlier file.
        const fs::path source = dir / (std::string(c.name).substr(0, 4) + ".nml");
        fs::rename(file(".nml"), source);

        ui.calls.clear();
        ui.answers.clear();
        ui.answer(source.string());
        ui.answer((dir / "Imp.qx1").string());
        // The import target exists from the second case on, and then one more question comes
        // first. Answers are used up in order, so one queued without its question would shift
        // those after it.
        if (fs::exists(dir / "Imp.qx1")) ui.answer(MsgAnswer::Yes);
        ui.answer(MsgAnswer::Yes).answer(MsgAnswer::Yes); // porosity and permeability cell by cell
        mainwin::file_import_model_Click();
        ASSERT_TRUE(errors.empty()) << errors.front();
        ASSERT_FALSE(ui.messages().empty());
        ASSERT_EQ(ui.messages().back(), "Process finished.");
        // Makes sure that the imported model is the open one. Were it still the source model, the
        // second writing would repeat the first and prove nothing.
        ASSERT_EQ(state().Model_Path_Name, (dir / "Imp.qx1").string());

        const std::string again = write_input();
        ASSERT_EQ(state().Input_Error, 0) << (ui.messages().empty() ? "" : ui.messages().back());
        // Compared as a truth value so that a failure prints the section that differs rather than
        // both files in full.
        EXPECT_TRUE(again == first) << first_difference(first, again);
        ui.calls.clear();
        ui.answers.clear();
    }
}

} // namespace
