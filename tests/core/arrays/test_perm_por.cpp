#include "core/arrays/perm_por.h"
#include "core/arrays/perm_por_fixture.h"
#include "core/modelfile/model_change.h"

#include <filesystem>
#include <functional>

using namespace qx;
using namespace qx::core;

namespace {

using PermPorTest = qx::test::PermPorTest;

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

} // namespace

namespace {

// Built as a file of a change, an array holds the bytes the build in place gives: over a missing
// file, a file too short for its tables, a file with a second period's block that stays, and one
// in which period 1 gets a new block.
TEST_F(PermPorTest, ABuildInAChangeWritesWhatTheBuildInPlaceWrites) {
    zone_map(1, 2.4f, 2.5f, 3.5f);
    const std::filesystem::path per = dir / "Model.per";
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"no file", [] {}},
        {"a short file", [&] { qx::test::write_bytes(per, "short"); }},
        {"a second period",
         [&] {
             VbArray<float, 3> v({0, 2}, {0, 1}, {1, 1});
             v(1, 1, 1) = 7;
             std::int16_t ok = 0;
             Copy_Array_Data(Dataset_Permeability, 1, 3, 2, v, ok, 0);
         }},
        // Period 1 without a block of its own: its layers go to a new block past the second
        // period's, which ends after its first layer (the file grows with each layer stored).
        {"period 1 without a block, after one partly written",
         [&] {
             VbArray<float, 3> v({0, 2}, {0, 1}, {1, 1});
             v(1, 1, 1) = 7;
             std::int16_t ok = 0;
             Copy_Array_Data(Dataset_Permeability, 1, 3, 1, v, ok, 0);
             std::string bytes = qx::test::read_bytes(per);
             bytes[0] = bytes[1] = bytes[2000] = bytes[2001] = '\0'; // period 1's entries
             qx::test::write_bytes(per, bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(per);
        c.start();
        ASSERT_TRUE(Write_Perm_Por(".per"));
        const std::string in_place = qx::test::read_bytes(per);
        std::filesystem::remove(per);
        c.start();
        const std::string before = std::filesystem::exists(per) ? qx::test::read_bytes(per) : "";
        {
            Model_Change change;
            Build_Perm_Por(".per", change);
            EXPECT_EQ(std::filesystem::exists(per) ? qx::test::read_bytes(per) : "", before); // not yet
            change.commit();
        }
        EXPECT_EQ(qx::test::read_bytes(per), in_place);
        EXPECT_EQ(cell(Dataset_Permeability, 2, 1), 2E-13f);
    }
    EXPECT_TRUE(ui.messages().empty());

    // A change that does not commit leaves no file of its own behind.
    const auto files = qx::test::tree_bytes(dir.path());
    {
        Model_Change change;
        Build_Perm_Por(".por", change);
    }
    EXPECT_EQ(qx::test::tree_bytes(dir.path()), files);
}

} // namespace
