/*
 * Drives the two menu commands mnuTervanSuite and mnuExportZones through the main window and
 * compares the files they write with the demo model they come from. The fixture resets the program
 * state first. open_demo() then copies the example files into a temporary folder and reads the
 * model there, so output lands in the copy. Refusals, success texts and the busy indicator are
 * read back from the calls recorded in ui_.
 */
#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/modelfile/model_file.h"
#include "core/modelfile/status_table.h"
#include "main_window_fixture.h"
#include "mainwin/suite_commands.h"

#include <QAction>

#include <cstring>
#include <fstream>
#include <numeric>
#include <sstream>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::write_bytes;

namespace {

struct SuiteCommands : test::MainWindowTest {
    TempDir model;

    void SetUp() override {
        MainWindowTest::SetUp();
        Set_Program_Start_Values();
        Init_File_Extensions();
    }
    // The demo model, opened, with the hidden items shown as they are while Feature_Flag is on.
    void open_demo() {
        const std::filesystem::path examples = std::filesystem::path(QX_TEST_DATA) / ".." / ".." / "examples";
        for (const auto& e : std::filesystem::directory_iterator(examples))
            if (e.is_regular_file()) std::filesystem::copy_file(e.path(), model / e.path().filename());
        // The paths must point at the copy before Read_Model_File, which takes no path of its own.
        Set_Model_Paths((model / "demo.qx1").string());
        std::int16_t success = 0, version_check = 0;
        Read_Model_File(success, version_check);
        ASSERT_TRUE(success);
        state().Feature_Flag = -1;
        for (const char* name : {"mnuTervanSuite", "mnuExportZones"})
            item(name)->setVisible(state().Feature_Flag != 0);
    }
    std::vector<std::string> lines(const std::filesystem::path& p) const {
        std::vector<std::string> out;
        std::istringstream in(read_bytes(p));
        // getline splits at the line feed, so a file with CR LF endings leaves a carriage return
        // that would spoil the exact comparisons below.
        for (std::string l; std::getline(in, l);)
            out.push_back(l.ends_with('\r') ? l.substr(0, l.size() - 1) : l);
        return out;
    }
};

TEST_F(SuiteCommands, BothRefuseWithoutAModel) {
    for (const char* name : {"mnuTervanSuite", "mnuExportZones"}) {
        w().click(name);
        EXPECT_EQ(ui_.messages().back(), "Create or Open a QX-model first.") << name;
    }
    // One beep for each of the two refusals.
    EXPECT_EQ(ui_.beeps(), 2);
}

TEST_F(SuiteCommands, TheDemoModelGetsItsSuiteFileAndItsPropertyZones) {
    open_demo();
    ASSERT_TRUE(item("mnuTervanSuite")->isVisible());
    ASSERT_TRUE(item("mnuExportZones")->isVisible());

    item("mnuTervanSuite")->trigger();
    EXPECT_EQ(ui_.messages().back(), "Inputfile successfully created.");
    const auto busy = ui_.of_kind("busy");
    ASSERT_FALSE(busy.empty());
    // The indicator has to go on first and be off at the end, whatever is recorded between.
    EXPECT_EQ(busy.front().value, 1);
    EXPECT_EQ(busy.back().value, 0);
    const auto suite = lines(model / "demo.suite");
    const auto grid = std::find(suite.begin(), suite.end(), "# grid");
    ASSERT_NE(grid, suite.end());
    EXPECT_EQ(*(grid + 1), "20 15 3");
    const auto uindex = std::find(suite.begin(), suite.end(), "# uindex");
    ASSERT_NE(uindex, suite.end());
    std::istringstream runs(*(uindex + 1));
    long cells = 0;
    // The line is run-length coded: a token such as "20*1" stands for 20 cells, a token without a
    // star for one. The sum has to reach 20 * 15 * 3 = 900.
    for (std::string token; runs >> token;) {
        const std::size_t star = token.find('*');
        cells += star == std::string::npos ? 1 : std::stol(token.substr(0, star));
    }
    EXPECT_EQ(cells, 900);

    item("mnuExportZones")->trigger();
    EXPECT_EQ(ui_.messages().back(), "Done!");
    const auto zones = lines(model / "PropZones.dat");
    // Three lines come before the 900 cell lines, which is why the comparison starts at index 3.
    ASSERT_EQ(zones.size(), 903u);
    // The zone column follows the ".mds" map, layers from the bottom, rows from the last.
    const std::string mds = read_bytes(model / "demo.mds");
    ASSERT_GE(mds.size(), 4000u + 900 * 4);
    std::size_t line = 3;
    for (int l = 3; l >= 1; --l)
        for (int r = 15; r >= 1; --r)
            for (int c = 1; c <= 20; ++c) {
                float zone = 0;
                // The values start at byte 4000 with the column running fastest, then the row,
                // then the layer. The first line compared is column 1, row 15, layer 3: index 0 +
                // 20 * (14 + 15 * 2) = 880, hence byte 4000 + 3520 = 7520.
                std::memcpy(&zone, mds.data() + 4000 + 4 * ((c - 1) + 20 * ((r - 1) + 15 * (l - 1))), 4);
                std::istringstream cols(zones[line++]);
                float v[4] = {};
                cols >> v[0] >> v[1] >> v[2] >> v[3];
                ASSERT_EQ(v[3], zone) << c << " " << r << " " << l;
            }
}

TEST_F(SuiteCommands, AnExportThatFailsShowsTheApplicationError) {
    open_demo();
    // Taking away one file of the opened model makes the export fail. The error has to name the
    // command, and no partial PropZones.dat may stay behind.
    std::filesystem::remove(model / "demo.l");
    w().click("mnuExportZones");
    const auto m = ui_.of_kind("message");
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back().title, "Application Error");
    EXPECT_NE(m.back().text.find("mnuExportZones"), std::string::npos);
    EXPECT_NE(m.back().text.find("qxwin"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(model / "PropZones.dat"));
}

} // namespace
