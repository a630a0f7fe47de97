/*
 * Checks that a new model's ".typ" and ".mco" match stored copies byte for byte, and that a
 * six-zone ".mco" is completed to fifteen zones. The fixture points the shared program state at a
 * model in a temporary directory, where the routines under test put their files. Messages to the
 * user go to a scripted interface, so a test can count them and read their text.
 */
#include "common/test_support.h"
#include "core/formats/default_settings_files.h"
#include "core/formats/mco_file.h"
#include "core/state/state.h"
#include "platform/scripted_ui.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace {

struct DefaultSettingsFilesTest : ::testing::Test {
    qx::test::TempDir dir;
    ScriptedUi ui;
    // Declared after ui: members are destroyed in reverse order, so ui outlives the installation
    // that refers to it.
    ScriptedUi::Install installed{ui};
    void SetUp() override {
        reset_state();
        Set_Program_Start_Values();
        Set_Model_Paths((dir / "Model.qx1").string());
    }
    void TearDown() override { reset_state(); }
    std::string file(const char* name) { return (dir / name).string(); }
};

TEST_F(DefaultSettingsFilesTest, NewFilesMatchTheirGoldenCopies) {
    SIMULATION_TYPE_PARAMETER();
    TERVAN_MIRTAL_INI();
    const std::string data = std::string(QX_TEST_DATA) + "/lifecycle/";
    EXPECT_EQ(read_bytes(file("Model.typ")), read_bytes(data + "default.typ"));
    EXPECT_EQ(read_bytes(file("Model.mco")), read_bytes(data + "default.mco"));
    EXPECT_EQ(state().IZV_Table(0, 100), 1);

    const std::string before = read_bytes(file("Model.mco"));
    TERVAN_REWRITE_MCO(file("Model.qx1"));
    EXPECT_EQ(read_bytes(file("Model.mco")), before); // fifteen zones: untouched
}

TEST_F(DefaultSettingsFilesTest, SixZonesAreCompleted) {
    Mco_File six = Fresh_Mco_File(6);
    six.line(16) = "Calcite   0.1       0.2       0.3       0.4       0.5       0.6       rest";
    Write_Mco_File(file("Old.mco"), six);
    // The name passed ends in ".kd5", yet "Old.mco" is the file completed, so the extension is
    // swapped. Zone 7 starts at offset 10 + 6 * 10 = 70, and the text behind the zones moves to 10
    // + 15 * 10 = 160.
    TERVAN_REWRITE_MCO(file("Old.kd5"));
    const Mco_File f = Read_Mco_File(file("Old.mco"));
    EXPECT_EQ(f.line(2), Fresh_Mco_File(15).line(2));
    EXPECT_EQ(f.line(16).substr(70, 10), "0.        ");
    EXPECT_EQ(f.line(16).substr(160), "rest");
    EXPECT_TRUE(ui.messages().empty());

    six.line(7) += "123456789012"; // reaches the seventh zone's column
    Write_Mco_File(file("Wide.mco"), six);
    const std::string wide = read_bytes(file("Wide.mco"));
    // The refused file keeps its bytes, and the user gets one message naming the line.
    TERVAN_REWRITE_MCO(file("Wide.qx1"));
    EXPECT_EQ(read_bytes(file("Wide.mco")), wide);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_NE(ui.messages()[0].find("line 7"), std::string::npos);
}

} // namespace
