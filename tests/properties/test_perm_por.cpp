#include "core/arrays/perm_por_fixture.h"
#include "properties/perm_por.h"

using namespace qx;
using namespace qx::core;
using namespace qx::properties;

namespace {

using PermPorTest = qx::test::PermPorTest;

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
