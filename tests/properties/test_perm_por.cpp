#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/formats/mco_file.h"
#include "core/modelfile/status_table.h"
#include "core/services/hooks.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"
#include "properties/perm_por.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

using namespace qx;
using namespace qx::core;
using namespace qx::properties;

namespace {

struct PermPorTest : ::testing::Test {
    qx::test::TempDir dir;
    ScriptedUi ui;
    ScriptedUi::Install installed{ui};

    void SetUp() override {
        reset_state();
        reset_hooks();
        Set_Program_Start_Values();
        Init_File_Extensions();
        Set_Model_Paths((dir / "Model.qx1").string());
        auto& h = state().Model_Header;
        h.NCOL = 2;
        h.NROW = 1;
        h.NLAY = 2;
        auto ignore = [](const std::string&, bool) {};
        hooks().set_menu_checked = ignore;
        hooks().set_menu_enabled = ignore;
        hooks().set_menu_visible = ignore;
        hooks().set_menu_caption = [](const std::string&, const std::string&) {};
        Mco_File f = Fresh_Mco_File(15);
        f.line(2) = Mco_Zone_Line(2, "Por", {"0.25", "0.1", "0.3", ""});
        f.line(3) = Mco_Zone_Line(3, "Perm", {"1.23456789012345E-12", "2E-13", "1", "4"});
        Write_Mco_File(Companion_File(".mco"), f);
    }
    void TearDown() override {
        reset_hooks();
        reset_state();
    }
    // Zone numbers of cells (1,1,1), (2,1,1), (1,1,2), (2,1,2).
    void zone_map(float a, float b, float c, float d) {
        VbArray<float, 3> v({0, 2}, {0, 1}, {1, 1});
        std::int16_t ok = 0;
        v(1, 1, 1) = a;
        v(2, 1, 1) = b;
        Copy_Array_Data(1403, 1, 1, 1, v, ok, 0);
        v(1, 1, 1) = c;
        v(2, 1, 1) = d;
        Copy_Array_Data(1403, 1, 1, 2, v, ok, 0);
    }
    float cell(std::int16_t dataset, std::int16_t column, std::int16_t layer) {
        float value = -1;
        std::int16_t ok = 0;
        Read_Array_Header(dataset, 1, column, 1, layer, value, -7, ok);
        return value;
    }
};

TEST_F(PermPorTest, EveryCellTakesItsZoneValue) {
    zone_map(1, 2.4f, 2.5f, 3.5f); // zones 1, 2, 2 and 4
    Write_Perm_Por(".por");
    EXPECT_EQ(cell(6, 1, 1), 0.25f);
    EXPECT_EQ(cell(6, 2, 1), 0.1f);
    EXPECT_EQ(cell(6, 1, 2), 0.1f);
    EXPECT_EQ(cell(6, 2, 2), 0.0f); // an empty field
    Write_Perm_Por(".per");
    EXPECT_EQ(cell(1401, 1, 1), 1.23456789012345E-12f); // 20 characters read whole
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PermPorTest, AZoneOutsideTheTableStoresNothing) {
    zone_map(1, 1, 1, 16);
    Write_Perm_Por(".por");
    EXPECT_FALSE(existing_dataset_file(6));
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("module: PermPor\r\nfunction: Write_Perm_Por\r\n", 0), 0u);
}

TEST_F(PermPorTest, MissingOrShortSourcesAreRefusedByName) {
    const std::string mds = (dir / "Model.mds").string(), mco = (dir / "Model.mco").string();
    const std::string two_lines =
        qx::test::read_bytes(mco).substr(0, qx::test::read_bytes(mco).find("\r\nPerm"));
    struct Case {
        const char* name;
        std::function<void()> damage;
        const char* arg;
        std::string text;
    } cases[] = {
        {"no zone map", [&] { std::filesystem::remove(mds); }, ".por",
         "53: File not found\r\ncase variable: The zone map " + mds},
        {"short zone map", [&] { std::filesystem::resize_file(mds, 4000 + 3 * 4); }, ".per",
         "62: Input past end of file\r\ncase variable: The zone map " + mds +
             " holds fewer than 2 x 1 x 2 values."},
        {"no property file", [&] { std::filesystem::remove(mco); }, ".por",
         "53: File not found\r\ncase variable: The property-zone file " + mco + " does not exist."},
        {"no Perm line", [&] { qx::test::write_bytes(mco, two_lines); }, ".per",
         "62: Input past end of file\r\ncase variable: The property-zone file " + mco +
             " has no line 3 (Perm)."},
        {"no Por line", [&] { qx::test::write_bytes(mco, "Fluid Flow\r\n"); }, ".por",
         "62: Input past end of file\r\ncase variable: The property-zone file " + mco +
             " has no line 2 (Por)."},
    };
    for (const Case& c : cases) {
        SetUp();
        std::filesystem::remove(mds);
        zone_map(1, 2, 1, 2);
        c.damage();
        ui.calls.clear();
        EXPECT_FALSE(Write_Perm_Por(c.arg)) << c.name;
        EXPECT_FALSE(existing_dataset_file(6)) << c.name;
        EXPECT_FALSE(existing_dataset_file(1401)) << c.name;
        ASSERT_EQ(ui.messages().size(), 1u) << c.name;
        EXPECT_NE(ui.messages()[0].find(c.text), std::string::npos) << c.name << ": " << ui.messages()[0];
    }
    // Two lines are enough for the porosity.
    SetUp();
    zone_map(1, 2, 1, 2);
    qx::test::write_bytes(mco, two_lines);
    EXPECT_TRUE(Write_Perm_Por(".por"));
    EXPECT_EQ(cell(6, 2, 2), 0.1f);
}

TEST_F(PermPorTest, SaveStopsAtTheFirstFailedBuild) {
    zone_map(1, 2, 1, 2);
    const std::string mco = (dir / "Model.mco").string();
    qx::test::write_bytes(mco,
                          qx::test::read_bytes(mco).substr(0, qx::test::read_bytes(mco).find("\r\nPerm")));
    int refreshed = 0;
    hooks().set_menu_checked = [&](const std::string&, bool) { ++refreshed; };

    // Nothing set cell by cell: the porosity is built, the permeability refused; no saved message.
    Save_Per_Por();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("module: PermPor\r\nfunction: Write_Perm_Por\r\n", 0), 0u);
    EXPECT_EQ(Data_Status(2, 1), 0);
    EXPECT_GT(refreshed, 0);

    // Porosity set cell by cell: the permeability build fails first, so nothing is asked.
    ui.calls.clear();
    Data_Status(3, 3) = 2;
    refreshed = 0;
    Save_Per_Por();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.of_kind("message")[0].title, "Application Error");
    EXPECT_EQ(Data_Status(2, 1), 0);
    EXPECT_EQ(Data_Status(3, 3), 2);
    EXPECT_GT(refreshed, 0);
}

TEST_F(PermPorTest, SaveAsksBeforeOverwritingCellValues) {
    zone_map(1, 2, 3, 3);
    Data_Status(3, 2) = 2;
    Data_Status(3, 3) = 2;
    ui.answer(MsgAnswer::No);
    Save_Per_Por();
    EXPECT_FALSE(existing_dataset_file(6));
    EXPECT_FALSE(existing_dataset_file(1401));
    EXPECT_EQ(Data_Status(2, 1), 0);

    ui.calls.clear();
    Data_Status(3, 2) = 0; // only porosity set cell by cell
    ui.answer(MsgAnswer::No);
    Save_Per_Por();
    EXPECT_EQ(cell(1401, 1, 2), 1.0f);
    EXPECT_FALSE(existing_dataset_file(6));
    EXPECT_EQ(Data_Status(3, 3), 2);
    EXPECT_EQ(Data_Status(2, 1), 2);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.of_kind("message")[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(
        ui.messages()[1],
        "Initial distribution of Permeability is saved. You can adapt the values in the cell-by-cell mode.");
    EXPECT_EQ(ui.of_kind("message")[1].title, "Permeability / Porosity Definition");

    ui.answer(MsgAnswer::Yes);
    Save_Per_Por();
    EXPECT_EQ(cell(6, 1, 2), 0.3f);
    EXPECT_EQ(Data_Status(3, 3), 0);
}

} // namespace
