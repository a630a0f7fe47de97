#include "common/test_support.h"
#include "main_window_fixture.h"
#include "mainwin/logo.h"
#include "mainwin/start_up.h"
#include "platform/work_names.h"

#include <QImage>

#include <unistd.h>

#include <map>
#include <optional>
#include <string>

namespace {

using qx::test::MainWindowTest;
using StartUp = MainWindowTest;
using qx::core::state;
using qx::mainwin::Main;
using qx::mainwin::Splash_Wait_Tick;
using qx::mainwin::splash_window;

int busy_calls(const qx::ScriptedUi& u, int value) {
    int n = 0;
    for (const auto& c : u.of_kind("busy"))
        n += c.value == value;
    return n;
}

TEST_F(StartUp, WithoutASplashPictureTheMainWindowShowsAtOnce) {
    qx::test::TempDir program;
    Main({program.path().string(), {"/m/old.kd5"}, "/"});
    EXPECT_EQ(splash_window(), nullptr);
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(busy_calls(ui_, 1), 0);
    EXPECT_EQ(ui_.beeps(), 1); // the command line named no model of ours

    auto& s = state();
    EXPECT_EQ(s.Help_File, (program.path() / "QX.HLP").string());
    EXPECT_EQ(s.Max_Zones, 15);
    EXPECT_EQ(s.Feature_Flag, 0);
    EXPECT_EQ(s.Editor_State, -1);
    EXPECT_EQ(s.Color_Palette.ubound(1), 255);
    EXPECT_FALSE(s.Array_Extension(5).empty()); // the dataset extension table is built
    for (const char* n :
         {"mnuTervanSuite", "mnuToolsConvertFormula", "mnuTimePLU", "mnuExportZones", "mnuToolsArea"})
        EXPECT_FALSE(item(n)->isVisible()) << n;
    EXPECT_TRUE(item("menu_grid")->isVisible());
    EXPECT_EQ(w().windowTitle(), "Quorvex");
}

TEST_F(StartUp, TheQtServicesAreInPlaceBeforeTheCommandLineModelOpens) {
    qx::test::TempDir program;
    const std::string model = (program / "basin.qx1").string();
    qx::test::write_bytes(model, "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=4\r\nNY=3\r\nNZ=2\r\n");
    // The caption is set once the model has opened: the services must be there by then.
    bool poll = false, browse = false;
    auto caption = qx::hooks().set_model_caption;
    qx::hooks().set_model_caption = [&](const std::string& text) {
        poll = static_cast<bool>(qx::hooks().Poll_Keyboard);
        browse = static_cast<bool>(qx::hooks().Show_Browse);
        caption(text);
    };
    ASSERT_FALSE(qx::hooks().Poll_Keyboard);
    Main({program.path().string(), {model}, "/"});
    EXPECT_EQ(w().windowTitle(), "Quorvex - [BASIN.QX1]");
    EXPECT_TRUE(poll);
    EXPECT_TRUE(browse);
}

// A model path on the command line that does not exist opens nothing and makes nothing, not even
// a lock file, also beside the record of a change of another model: it is named once, and the folder
// and the recent files stay as they were. A ".." after a linked folder leads where the system takes
// it.
TEST_F(StartUp, ACommandLineModelThatDoesNotExistOpensNothing) {
    qx::test::TempDir program, dir;
    std::filesystem::create_directories(dir / "real/sub");
    const std::string model = (dir / "real/basin.qx1").string();
    qx::test::write_bytes(model, "[VERSION]\r\nNUMBER=5000\r\n[DIMENSION]\r\nNX=4\r\nNY=3\r\nNZ=2\r\n");
    // The record of a change cut short of another model of the folder.
    qx::test::write_bytes(qx::work_path(dir / "real/other.qx1", qx::WorkKind::Journal, qx::new_work_id()),
                          "Quorvex file replacement journal\nmodel other.qx1\n");
    std::filesystem::create_directory_symlink(dir / "real/sub", dir / "link");
    const std::string recent = (dir / "real/other.qx1").string();
    qx::test::write_bytes(recent, "");
    // Another user's record of a change of a model whose model file is not there: the opening goes
    // ahead, and its recovery, which leaves the record as it is, makes no model file stand.
    std::filesystem::create_directories(dir / "theirs");
    const std::filesystem::path theirs =
        qx::work_path(dir / "theirs/gone.qx1", qx::WorkKind::Journal, qx::new_work_id());
    qx::test::write_bytes(theirs, "Quorvex file replacement journal\nmodel gone.qx1\n");
    const bool others = ::geteuid() == 0 && ::chown(theirs.c_str(), 65534, 65534) == 0;
    const struct {
        const char* name;
        std::string argument;
        std::string missing;    // the path named; empty: the model opens
        bool recovered = false; // named after its recovery
    } rows[] = {
        {"a missing file", (dir / "missing.qx1").string(), (dir / "missing.qx1").string()},
        {"a missing folder", (dir / "nowhere/basin.qx1").string(), (dir / "nowhere/basin.qx1").string()},
        {"a relative path", "real/missing.qx1", (dir / "real/missing.qx1").string()},
        {"up from a linked folder", "link/../basin.qx1", ""},
        {"beside another user's record of it", (dir / "theirs/gone.qx1").string(),
         (dir / "theirs/gone.qx1").string(), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.recovered && !others) continue; // no other user's file without root
        TearDown();
        SetUp();
        ui_.calls.clear();
        qx::SaveSetting("KD5.0", "Recent Used Files", "File#1", recent);
        const auto before = qx::test::tree_bytes(dir.path());
        // The folder as the message finds it: no lock file taken, even for a while.
        std::optional<std::map<std::string, std::string>> at_message;
        ui_.while_asked = [&](const qx::ScriptedUi::Call&) { at_message = qx::test::tree_bytes(dir.path()); };
        Main({program.path().string(), {row.argument}, dir.path().string()});
        ui_.while_asked = nullptr;
        if (row.missing.empty()) {
            EXPECT_EQ(state().Model_Path_Name, model);
            EXPECT_EQ(w().windowTitle(), "Quorvex - [BASIN.QX1]");
            continue;
        }
        if (row.recovered) {
            // The record named first; the model file its recovery leaves absent named as missing.
            const auto said = ui_.messages();
            ASSERT_EQ(said.size(), 2u) << testing::PrintToString(said);
            EXPECT_NE(said[0].find(theirs.string()), std::string::npos) << said[0];
            EXPECT_EQ(said[1], row.missing + " does not exist.");
            EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);
            EXPECT_TRUE(state().Model_File.empty());
            continue;
        }
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{row.missing + " does not exist."});
        EXPECT_EQ(qx::test::tree_bytes(dir.path()), before);
        EXPECT_EQ(at_message, before);
        EXPECT_TRUE(state().Model_File.empty());
        EXPECT_EQ(w().windowTitle(), "Quorvex");
        EXPECT_EQ(qx::GetSetting("KD5.0", "Recent Used Files", "File#1"), recent);
        EXPECT_EQ(item("RecentUsed_0")->data().toString().toStdString(), recent);
        EXPECT_FALSE(item("RecentUsed_1")->isVisible());
    }
}

TEST_F(StartUp, TheSplashWaitsSixSecondsThenTheMainWindowShows) {
    qx::test::TempDir program;
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(QString::fromStdString((program / "QXWINTRO.BMP").string()), "BMP"));

    Main({program.path().string(), {}, "/"});
    ASSERT_NE(splash_window(), nullptr);
    EXPECT_TRUE(splash_window()->isVisible());
    EXPECT_EQ(splash_window()->size(), QSize(64, 40));
    EXPECT_FALSE(w().isVisible()); // created and loaded, still hidden
    EXPECT_EQ(busy_calls(ui_, 1), 1);

    EXPECT_FALSE(Splash_Wait_Tick(5999));
    EXPECT_FALSE(w().isVisible());
    EXPECT_TRUE(Splash_Wait_Tick(6000));
    EXPECT_EQ(splash_window(), nullptr);
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(busy_calls(ui_, 0), 1);
    EXPECT_EQ(ui_.beeps(), 0);
}

TEST_F(StartUp, ThePlacementAndRecentFilesOfTheStoreComeBackAndAreStoredAtTheEnd) {
    qx::test::TempDir program;
    const std::string model = (program / "basin.qx1").string();
    qx::test::write_bytes(model, "");
    const double tpp = 15; // offscreen screens report 96 dots per inch
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#1", model);
    qx::SaveSetting("KD5.0", "Startup", "WindowState", "0");
    qx::SaveSetting("KD5.0", "Startup", "Top", std::to_string(int(40 * tpp)));
    qx::SaveSetting("KD5.0", "Startup", "Left", std::to_string(int(30 * tpp)));
    qx::SaveSetting("KD5.0", "Startup", "Height", std::to_string(int(500 * tpp)));
    qx::SaveSetting("KD5.0", "Startup", "Width", std::to_string(int(700 * tpp)));

    Main({program.path().string(), {}, "/"});
    ASSERT_DOUBLE_EQ(w().twips_per_pixel(), tpp);
    EXPECT_EQ(w().size(), QSize(700, 500));
    EXPECT_EQ(w().pos(), QPoint(30, 40));
    EXPECT_TRUE(item("RecentUsed_0")->isVisible());
    EXPECT_TRUE(item("RSS")->isVisible());
    EXPECT_EQ(item("RecentUsed_0")->data().toString().toStdString(), model);

    w().resize(640, 480);
    w().move(10, 20);
    w().close();
    EXPECT_EQ(qx::GetSetting("KD5.0", "Startup", "Width"), std::to_string(640 * 15));
    EXPECT_EQ(qx::GetSetting("KD5.0", "Startup", "Top"), std::to_string(20 * 15));
    EXPECT_EQ(qx::GetSetting("KD5.0", "Recent Used Files", "File#1"), model);
}

} // namespace
