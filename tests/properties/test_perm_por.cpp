#include "core/arrays/perm_por_fixture.h"
#include "properties/perm_por.h"

using namespace qx;
using namespace qx::core;
using namespace qx::properties;

namespace {

using PermPorTest = qx::test::PermPorTest;

// A build that fails ends the save with nothing written: not the array built before it, not the
// status cells, no saved message. Every question comes before the first build.
TEST_F(PermPorTest, AFailedBuildWritesNothing) {
    zone_map(1, 2, 1, 2);
    const std::string mco = (dir / "Model.mco").string();
    qx::test::write_bytes(mco,
                          qx::test::read_bytes(mco).substr(0, qx::test::read_bytes(mco).find("\r\nPerm")));
    const auto before = qx::test::tree_bytes(dir.path());

    // Nothing set cell by cell: the porosity builds, the permeability is refused.
    EXPECT_FALSE(Save_Per_Por());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].rfind("module: PermPor\r\nfunction: Write_Perm_Por\r\n", 0), 0u);
    EXPECT_EQ(Data_Status(2, 1), 0);
    EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);

    // Porosity set cell by cell: asked first, then the permeability build fails.
    ui.calls.clear();
    Data_Status(3, 3) = 2;
    ui.answer(MsgAnswer::Yes);
    EXPECT_FALSE(Save_Per_Por());
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.of_kind("message")[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.of_kind("message")[1].title, "Application Error");
    EXPECT_EQ(Data_Status(2, 1), 0);
    EXPECT_EQ(Data_Status(3, 3), 2);
    EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);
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
