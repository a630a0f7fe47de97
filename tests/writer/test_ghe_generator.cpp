// The ground-heat-exchanger model builder: zones, time table, wells, injection temperature, ".mco",
// initial temperature, flow boundaries, run settings and the status cells.

#include "common/ghe_example.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/ghe_file.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "writer/ghe_generator.h"
#include "writer_fixture.h"

#include <cmath>

namespace qx::test {
namespace {

using core::Data_Status;

struct GheGenerator : WriterFixture {
    void SetUp() override {
        WriterFixture::SetUp();
        grid(6, 12, 1, "Ghe.qx1");
        core::Set_Default_Data_Status();
        Data_Status(2, 5) = 3;
        auto& s = core::state();
        s.Pi_Value = static_cast<float>(4 * std::atan(1.0));
        s.Period_Active(1) = -1;
        core::Write_Typ_File(file(".typ").string(), core::Default_Typ_File());
        layers({0}, {120});
    }

    core::Ghe_Design design(bool inner = true) const { return Ghe_Buildable_Design(inner); }

    // Layer 1 of period 1 of a dataset.
    VbArray<float, 3> layer(std::int16_t dataset) const {
        const auto& h = core::state().Model_Header;
        VbArray<float, 3> a({1, h.NCOL}, {1, h.NROW}, {1, 1});
        std::int16_t ok = 0;
        core::read_array(dataset, 1, 1, 1, a, -99, ok, 0);
        return a;
    }
};

TEST_F(GheGenerator, BuildsTheInnerInjectionModel) {
    core::Write_Ghe_File(file(".ghe"), design(true));
    writer::GHE_Generator();
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto& s = core::state();

    // Zones by the cell roles.
    const auto zones = layer(1403);
    EXPECT_EQ(zones(1, 1, 1), 1);
    EXPECT_EQ(zones(2, 10, 1), 2);
    EXPECT_EQ(zones(3, 5, 1), 1);
    EXPECT_EQ(zones(4, 10, 1), 3);
    EXPECT_EQ(zones(2, 11, 1), 3);
    EXPECT_EQ(zones(5, 1, 1), 4);
    EXPECT_EQ(zones(1, 12, 1), 4);

    // 30 days at 1 m³/h through an inner tube 0.05 m wide and 100 m long.
    EXPECT_EQ(s.Time_Unit, 3);
    EXPECT_EQ(s.Model_Header.NPER, 1);
    EXPECT_EQ(s.Simulation_Mode, 2);
    EXPECT_EQ(s.Period_Length(1), 720.0f);
    EXPECT_EQ(s.Period_Time_Steps(1), 20371.0f);

    const float q = 1.0f / 3600.0f;
    const auto wells = layer(11);
    EXPECT_FLOAT_EQ(wells(1, 1, 1), q);
    EXPECT_FLOAT_EQ(wells(3, 10, 1), q);
    EXPECT_FLOAT_EQ(wells(1, 10, 1), -q);
    EXPECT_FLOAT_EQ(wells(3, 1, 1), -q);
    EXPECT_EQ(wells(2, 1, 1), 0);
    const auto injected = layer(299);
    EXPECT_EQ(injected(1, 1, 1), 4);
    EXPECT_EQ(injected(3, 1, 1), 4);
    EXPECT_EQ(layer(1402)(6, 12, 1), 11.5f);
    const auto bounds = layer(5);
    int fixed = 0;
    for (int j = 1; j <= 12; ++j)
        for (int i = 1; i <= 6; ++i)
            fixed += bounds(i, j, 1) == -1;
    EXPECT_EQ(fixed, 2);
    EXPECT_EQ(bounds(1, 1, 1), -1);
    EXPECT_EQ(bounds(3, 1, 1), -1);
    EXPECT_EQ(bounds(2, 1, 1), 1);

    // Permeability and porosity built from the zones.
    EXPECT_FLOAT_EQ(layer(core::Dataset_Permeability)(6, 12, 1), 1.0e-12f);
    EXPECT_FLOAT_EQ(layer(core::Dataset_Porosity)(6, 12, 1), 0.15f);
    const core::Typ_File typ = core::Read_Typ_File(file(".typ").string());
    EXPECT_EQ(typ.line(1), "FI---");
    EXPECT_EQ(typ.line(2), "C--P");
    EXPECT_EQ(typ.line(20), core::Default_Typ_File().line(20));
    // No ".hbo" before: one with no flow in every cell.
    EXPECT_EQ(layer(1405)(4, 7, 1), 1);
    for (auto [r, c] :
         {std::pair{3, 12}, {4, 3}, {2, 1}, {10, 14}, {3, 1}, {2, 8}, {10, 1}, {10, 4}, {3, 8}, {3, 9}})
        EXPECT_EQ(Data_Status(r, c), 2) << r << "," << c;
    EXPECT_EQ(Data_Status(10, 5), 1);
    EXPECT_EQ(Data_Status(10, 6), 1);
    EXPECT_EQ(Data_Status(1, 3), 1);
    EXPECT_EQ(Data_Status(1, 4), 2);
}

TEST_F(GheGenerator, OuterInjectionReversesTheRatesAndHeatsTheAnnulusOnly) {
    core::Write_Ghe_File(file(".ghe"), design(false));
    writer::GHE_Generator();
    const auto wells = layer(11);
    EXPECT_LT(wells(1, 1, 1), 0);
    EXPECT_GT(wells(3, 1, 1), 0);
    const auto injected = layer(299);
    EXPECT_EQ(injected(1, 1, 1), 0);
    EXPECT_EQ(injected(3, 1, 1), 4);
}

TEST_F(GheGenerator, PropertyZoneFileBytes) {
    core::Write_Ghe_File(file(".ghe"), design(true));
    writer::GHE_Generator();
    const std::string bytes = read_bytes(file(".mco"));
    const auto lines = read_lines(bytes);
    ASSERT_GT(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Fluid Flow");
    EXPECT_EQ(lines[1].substr(0, 60), "Por       0.9       1E-5      1E-5      .15       0.25      ");
    EXPECT_EQ(
        lines[2].substr(0, 95),
        "Perm      1E-4                0.0                 0.0                 1E-12               1E-12");
    EXPECT_EQ(lines[3], "Anisotropy");
    EXPECT_EQ(lines[9].substr(0, 50), "RhoCm     2.06      1.9       1.8       2.3       ");
    EXPECT_EQ(lines[10].substr(0, 50), "Cond      2.9       .4        .45       2.5       ");
    EXPECT_EQ(lines[5].substr(0, 6), "ANIOSJ");
    EXPECT_EQ(lines[14], "LOOK MIN");
    EXPECT_EQ(lines[1].size(), 154u); // zones 1 to 15, no trailing blanks
    for (std::size_t i = 15; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find_first_not_of(' '), std::string::npos) << i;
    EXPECT_NE(bytes.back(), '\n');
    // The first mineral row: a blank at column 11.
    EXPECT_EQ(lines[15], std::string(11, ' '));
}

TEST_F(GheGenerator, SecondRunWritesTheSameFiles) {
    core::Write_Ghe_File(file(".ghe"), design(true));
    writer::GHE_Generator();
    const std::string mco = read_bytes(file(".mco")), wel = read_bytes(*find_nocase(file(".wel")));
    writer::GHE_Generator();
    EXPECT_EQ(read_bytes(file(".mco")), mco);
    EXPECT_EQ(read_bytes(*find_nocase(file(".wel"))), wel);
    EXPECT_EQ(core::state().Period_Time_Steps(1), 20371.0f);
}

TEST_F(GheGenerator, RefusedExchangerFileWritesNothingAndTheNextRunBuilds) {
    // A missing file, a rate of 0 and a value too wide for its zone field are refused before the
    // zone map: every file and status cell stays as it was.
    Data_Status(3, 12) = 0;
    const auto files = folder_bytes(dir.path());
    const auto status = Data_Status(3, 12);
    EXPECT_FALSE(writer::GHE_Generator());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("53 TervanVertical GHE_Generator")) << errors[0];
    EXPECT_EQ(folder_bytes(dir.path()), files);

    core::Ghe_Design d = design(true);
    d.Rate = 0;
    core::Write_Ghe_File(file(".ghe"), d);
    const auto with_ghe = folder_bytes(dir.path());
    ui.calls.clear();
    EXPECT_FALSE(writer::GHE_Generator());
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{"The exchanger file gives no positive rate, radius or length."});
    EXPECT_EQ(folder_bytes(dir.path()), with_ghe);

    d = design(true);
    d.Model_Cond = 2.12345678901;
    core::Write_Ghe_File(file(".ghe"), d);
    const auto wide = folder_bytes(dir.path());
    ui.calls.clear();
    EXPECT_FALSE(writer::GHE_Generator());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0], "The value of Cond for zone 4 is longer than its field of 10 characters.");
    EXPECT_EQ(folder_bytes(dir.path()), wide);
    EXPECT_FALSE(core::existing_dataset_file(core::Dataset_Permeability));
    EXPECT_FALSE(core::existing_dataset_file(core::Dataset_Porosity));
    EXPECT_EQ(Data_Status(3, 12), status);
    EXPECT_NE(Data_Status(4, 3), 2);

    // Mended, the next run builds the model.
    core::Write_Ghe_File(file(".ghe"), design(true));
    EXPECT_TRUE(writer::GHE_Generator());
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_TRUE(find_nocase(file(".wel")).has_value());
}

// A file the builder cannot write is named in its error, whichever step writes it.
TEST_F(GheGenerator, AFileThatCannotBeWrittenIsNamed) {
    core::Write_Ghe_File(file(".ghe"), design(true));
    for (const char* ext : {".mds", ".TRN", ".wel", ".mco", ".tem", ".l"}) {
        SCOPED_TRACE(ext);
        std::filesystem::remove(file(ext));
        std::filesystem::create_directories(file(ext) / "inside");
        errors.clear();
        EXPECT_FALSE(writer::GHE_Generator());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "75 TervanVertical GHE_Generator Path/File access error: " + file(ext).string());
        std::filesystem::remove_all(file(ext));
    }
}

TEST_F(GheGenerator, AFailureAfterTheBuildBeganWritesNothing) {
    // A permeability file that cannot be replaced (the change fails as it puts the files in place),
    // and run settings without their 20 entries (refused before anything is built): every file,
    // status cell and the first period stay as they were, so the caller keeps the model unbuilt.
    auto& s = core::state();
    for (const bool perm_por_fails : {true, false}) {
        SCOPED_TRACE(perm_por_fails ? "permeability" : "run settings");
        if (perm_por_fails) {
            std::filesystem::create_directories(file(".per") / "inside");
        } else {
            std::filesystem::remove_all(file(".per"));
            write_bytes(file(".typ"), "FI---\r\nC--P\r\n");
        }
        core::Write_Ghe_File(file(".ghe"), design(true));
        const auto files = folder_bytes(dir.path());
        const float length = s.Period_Length(1);
        const std::int16_t periods = s.Model_Header.NPER, unit = s.Time_Unit;
        errors.clear();
        ui.calls.clear();
        EXPECT_FALSE(writer::GHE_Generator());
        EXPECT_FALSE(errors.empty() && ui.messages().empty());
        EXPECT_EQ(folder_bytes(dir.path()), files);
        for (const auto& [row, col] : {std::pair{2, 3}, {2, 8}, {3, 8}, {3, 12}, {4, 3}})
            EXPECT_NE(Data_Status(row, col), 2) << row << "," << col;
        EXPECT_EQ(s.Period_Length(1), length);
        EXPECT_EQ(s.Model_Header.NPER, periods);
        EXPECT_EQ(s.Time_Unit, unit);
    }
}

} // namespace
} // namespace qx::test

namespace qx::test {
namespace {

// A failure once the model's files are in place (the menus' refresh here) is reported, but memory
// keeps the settings and the period of the files on disk: nothing is put back over them.
TEST_F(GheGenerator, AFailureAfterTheFilesAreInPlaceKeepsTheirSettings) {
    core::Write_Ghe_File(file(".ghe"), design(true));
    hooks().set_menu_enabled = [](const std::string&, bool) { throw std::runtime_error("no menu"); };
    errors.clear();
    EXPECT_FALSE(writer::GHE_Generator());
    EXPECT_EQ(errors.size(), 1u);
    auto& s = core::state();
    EXPECT_EQ(Data_Status(3, 12), 2);
    EXPECT_EQ(s.Model_Header.NPER, 1);
    EXPECT_EQ(s.Time_Unit, 3);
    EXPECT_EQ(s.Period_Time_Steps(1), 20371.0f);
    EXPECT_TRUE(find_nocase(file(".wel")).has_value());
}

} // namespace
} // namespace qx::test
