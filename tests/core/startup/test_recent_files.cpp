/*
 * Tests the recent-files menu and the window placement together with the settings store that keeps
 * both. Update_Recent_Files reorders the fake window's entries and stores the result;
 * Save_Window_Settings and Load_Window_Settings write and read the same keys, so a test can seed
 * the store, load, and look at the window, or go the other way. The functions that shorten paths,
 * place rectangles and parse numbers are checked directly by table.
 */
#include "common/test_support.h"
#include "core/startup/recent_files.h"
#include "core/startup/window_placement.h"
#include "fake_main_window.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qx::core;
using qx::test::FakeMainWindow;

class RecentFiles : public ::testing::Test {
protected:
    // The settings file has a fixed name shared by these tests, so it is removed before and after
    // each one; leftovers would fill the menu.
    void SetUp() override { std::filesystem::remove(qx::settings_file("KD5.0")); }
    void TearDown() override { std::filesystem::remove(qx::settings_file("KD5.0")); }
    static std::string stored(const char* section, const char* key) {
        // The default sets a key that was never written apart from one stored as empty.
        return qx::GetSetting("KD5.0", section, key, "<missing>");
    }
    FakeMainWindow w;
    qx::test::TempDir dir;
};

TEST(RecentFileTexts, NewPathsAreCutAtTheLastSlashStoredOnesInTheMiddle) {
    struct Case {
        // A new path is cut to 30 characters, a stored one to 40: the first 18, three dots and the
        // last 19. The new-path rule keeps the whole file name and at least three characters of
        // the start, so a long name can push the text past 30, as in the rows for long_name and
        // no_slash.
        std::string path, added, stored;
    };
    const std::string p30 = "/models/area-one/basin2024.qx1";           // 30 characters
    const std::string p31 = "/models/area-one/basin20245.qx1";          // 31
    const std::string long_name = "/m/a-very-long-model-name-here.qx1"; // name of 31 characters
    const std::string no_slash = "a-model-file-without-any-slash-at-all.qx1";
    const std::string p45 = "/home/user/projects/groundwater/site/case.qx1";
    const Case cases[] = {
        {p30, p30, p30},
        {p31, "/models/area.../basin20245.qx1", p31},
        {long_name, "/m/.../a-very-long-model-name-here.qx1", long_name},
        {no_slash, "a-m.../" + no_slash, "a-model-file-witho...ny-slash-at-all.qx1"},
        {p45, "/home/user/project.../case.qx1", "/home/user/project...water/site/case.qx1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Recent_Text_For_New_Path(c.path), c.added) << c.path;
        EXPECT_EQ(Recent_Text_For_Stored_Path(c.path), c.stored) << c.path;
    }
    EXPECT_EQ(Recent_Text_For_New_Path(p31).size(), 30u);
    EXPECT_EQ(Recent_Text_For_Stored_Path(p45).size(), 40u);
    // Characters, not bytes: 31 characters with accents are cut like 31 plain ones.
    EXPECT_EQ(Recent_Text_For_New_Path("/modèles/área-one/basin20245.qx1"), "/modèles/áre.../basin20245.qx1");
}

TEST_F(RecentFiles, UpdateMovesAnEntryUpOrDropsTheOldest) {
    // Each update puts its model first, so d, c, b, a leaves a in entry 0 and d in entry 3.
    for (const char* p : {"/m/d.qx1", "/m/c.qx1", "/m/b.qx1", "/m/a.qx1"})
        Update_Recent_Files(p);
    EXPECT_EQ(w.entry(0).tag, "/m/a.qx1");
    EXPECT_EQ(w.entry(3).tag, "/m/d.qx1");
    EXPECT_EQ(w.entry(3).caption, "&4 /m/d.qx1");
    EXPECT_TRUE(w.items["RSS"].visible);

    // Entry 2 moves to the top; entries 0 and 1 move down, entry 3 stays.
    Update_Recent_Files("/m/c.qx1");
    const char* order1[] = {"/m/c.qx1", "/m/a.qx1", "/m/b.qx1", "/m/d.qx1"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w.entry(i).tag, order1[i]) << i;
        // The number in a caption belongs to the place, not to the file, so it is rewritten when
        // entries move.
        EXPECT_EQ(w.entry(i).caption, "&" + std::to_string(i + 1) + " " + order1[i]) << i;
        EXPECT_TRUE(w.entry(i).visible);
    }

    // A fifth model drops the oldest; letter case makes another entry.
    Update_Recent_Files("/m/C.qx1");
    const char* order2[] = {"/m/C.qx1", "/m/c.qx1", "/m/a.qx1", "/m/b.qx1"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.entry(i).tag, order2[i]) << i;

    // Every update stores the list and the placement.
    EXPECT_EQ(stored("Recent Used Files", "File#1"), "/m/C.qx1");
    EXPECT_EQ(stored("Recent Used Files", "File#4"), "/m/b.qx1");
    // Stored keys count from 1 while entries count from 0. The 4000 is the width the fake window
    // starts with.
    EXPECT_EQ(stored("Startup", "Width"), "4000");
}

TEST_F(RecentFiles, AnEntryKeepsTheShortTextItWasAddedWith) {
    // This path has 31 characters: the new-path rule cuts it, while the stored rule would show it
    // whole. The captions below thus tell which rule made them.
    const std::string p = "/models/area-one/basin20245.qx1";
    Update_Recent_Files(p);
    Update_Recent_Files("/m/x.qx1");
    EXPECT_EQ(w.entry(1).caption, "&2 /models/area.../basin20245.qx1");
    Update_Recent_Files(p);
    EXPECT_EQ(w.entry(0).caption, "&1 /models/area.../basin20245.qx1");
}

// Two models of one name in different folders read the same by the rule of a new path: each shows
// as many of its last names as tell them apart; an entry that reads as no other keeps its text.
TEST_F(RecentFiles, ModelsOfOneNameInDifferentFoldersShowWhatTellsThemApart) {
    const std::string alpha = "/media/stick/projects/alpha/model/demo.qx1",
                      beta = "/media/stick/projects/beta/model/demo.qx1",
                      gamma = "/media/stick/projects/gamma/model/demo.qx1";
    // The rest of the test needs this clash: with nine characters for /demo.qx1, both paths start
    // with the same 18 characters.
    ASSERT_EQ(Recent_Text_For_New_Path(alpha), Recent_Text_For_New_Path(beta));
    Update_Recent_Files(alpha);
    Update_Recent_Files("/m/x.qx1");
    EXPECT_EQ(w.entry(1).caption, "&2 /media/stick/proje.../demo.qx1"); // alone: the rule's text
    // Adding beta also changes the caption of alpha, which only moves down. Both end in
    // model/demo.qx1, so three names are needed to tell them apart. The limit stays 30:
    // /beta/model/demo.qx1 takes 20 and leaves seven for the start, /alpha/model/demo.qx1 takes 21
    // and leaves six.
    Update_Recent_Files(beta);
    EXPECT_EQ(w.entry(0).caption, "&1 /media/.../beta/model/demo.qx1");
    EXPECT_EQ(w.entry(1).caption, "&2 /m/x.qx1");
    EXPECT_EQ(w.entry(2).caption, "&3 /media.../alpha/model/demo.qx1");

    // A third reads as the others would: all three show their folders.
    Update_Recent_Files(gamma);
    EXPECT_EQ(w.entry(0).caption, "&1 /media.../gamma/model/demo.qx1");
    EXPECT_EQ(w.entry(1).caption, "&2 /media/.../beta/model/demo.qx1");
    EXPECT_EQ(w.entry(2).caption, "&3 /m/x.qx1");
    EXPECT_EQ(w.entry(3).caption, "&4 /media.../alpha/model/demo.qx1");
    // Moving one up keeps the texts.
    Update_Recent_Files(alpha);
    EXPECT_EQ(w.entry(0).caption, "&1 /media.../alpha/model/demo.qx1");
    EXPECT_EQ(w.entry(1).caption, "&2 /media.../gamma/model/demo.qx1");
    EXPECT_EQ(w.entry(2).caption, "&3 /media/.../beta/model/demo.qx1");
    EXPECT_EQ(w.entry(3).caption, "&4 /m/x.qx1");
}

// Read back at the next start, paths that read the same by the stored rule are told apart too.
TEST_F(RecentFiles, StoredPathsThatReadTheSameAreToldApart) {
    // The paths differ only in one and two, which lie in the middle that the stored rule leaves
    // out; the first 18 and last 19 characters agree.
    const auto folder = dir / "same-first-eighteen-characters";
    const std::string one = (folder / "one/a-model-with-its-long-name.qx1").string(),
                      two = (folder / "two/a-model-with-its-long-name.qx1").string();
    ASSERT_EQ(Recent_Text_For_Stored_Path(one), Recent_Text_For_Stored_Path(two));
    for (const auto& p : {one, two}) {
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        // The files have to exist, because loading skips stored paths without a file.
        qx::test::write_bytes(p, "");
    }
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#1", one);
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#3", two);
    Load_Window_Settings(-1);
    // The folder and the name already take 35 characters, so only the minimum of three is kept
    // from the start and the text reaches 41.
    EXPECT_EQ(w.entry(0).caption, "&1 " + one.substr(0, 3) + ".../one/a-model-with-its-long-name.qx1");
    EXPECT_EQ(w.entry(2).caption, "&3 " + two.substr(0, 3) + ".../two/a-model-with-its-long-name.qx1");
}

TEST(RecentFileTexts, MoreOfAPathShowsItsLastNamesWhole) {
    const std::string p = "/media/stick/projects/alpha/model/demo.qx1";
    EXPECT_EQ(Recent_Text_Showing(p, 1), Recent_Text_For_New_Path(p));
    // The second argument is how many last names stay whole. Two take 15 characters with their
    // slashes, leaving 12 for the start within the limit of 30. Four take all 30, so the
    // three-character minimum brings the text to 36.
    EXPECT_EQ(Recent_Text_Showing(p, 2), "/media/stick.../model/demo.qx1");
    EXPECT_EQ(Recent_Text_Showing(p, 3), "/media.../alpha/model/demo.qx1");
    EXPECT_EQ(Recent_Text_Showing(p, 4), "/me.../projects/alpha/model/demo.qx1");
    EXPECT_EQ(Recent_Text_Showing(p, 5), p); // ".../" would leave out no more than itself
    EXPECT_EQ(Recent_Text_Showing(p, 6), p);
    // Asking for more names than the path has gives the whole path.
    EXPECT_EQ(Recent_Text_Showing(p, 9), p);
    EXPECT_EQ(Recent_Text_Showing("demo.qx1", 2), "demo.qx1");
    EXPECT_EQ(Recent_Text_Showing("/a/b/c.qx1", 2), "/a/b/c.qx1");
}

TEST_F(RecentFiles, LoadShowsOnlyStoredFilesThatExist) {
    const auto a = (dir / "a.qx1").string(), b = (dir / "b.qx1").string(), c = (dir / "c.qx1").string();
    qx::test::write_bytes(a, "");
    qx::test::write_bytes(c, "");
    // Blanks around a stored path are dropped before it is looked up and shown.
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#1", "  " + a + " ");
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#2", b); // deleted since
    qx::SaveSetting("KD5.0", "Recent Used Files", "File#3", c);
    Load_Window_Settings(-1);
    EXPECT_TRUE(w.entry(0).visible);
    EXPECT_EQ(w.entry(0).tag, a);
    EXPECT_EQ(w.entry(0).caption, "&1 " + Recent_Text_For_Stored_Path(a));
    EXPECT_FALSE(w.entry(1).visible);
    // A path whose file is gone leaves its place hidden and empty; later entries do not move up,
    // so c stays third and keeps its &3.
    EXPECT_EQ(w.entry(1).tag, "");
    EXPECT_TRUE(w.entry(2).visible);
    EXPECT_EQ(w.entry(2).caption.substr(0, 3), "&3 ");
    EXPECT_FALSE(w.entry(3).visible);
    EXPECT_TRUE(w.items["RSS"].visible);

    // Only the shown entries carry paths at the next write.
    Save_Window_Settings(-1);
    // The key is still written, with an empty value, which replaces the path of the deleted file.
    EXPECT_EQ(stored("Recent Used Files", "File#2"), "");
    EXPECT_EQ(stored("Recent Used Files", "File#3"), c);
}

TEST_F(RecentFiles, AFirstRunGivesANormalWindowAsLargeAsTheScreen) {
    // Starts as maximized to show that loading from an empty store sets the state back to normal.
    w.state = 2;
    Load_Window_Settings(-1);
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.rect.Top, 0);
    EXPECT_EQ(w.rect.Left, 0);
    EXPECT_EQ(w.rect.Height, 16200);
    EXPECT_EQ(w.rect.Width, 28800);
    EXPECT_FALSE(w.items["RSS"].visible);
    Load_Window_Settings(0); // the flag off does nothing at all
    // Still 1 from the first load, so the second call did not set the placement even to the same
    // values.
    EXPECT_EQ(w.rect_sets, 1);
}

TEST_F(RecentFiles, PlacementRoundTripsLocaleFreeAndReadsCommas) {
    w.rect = {1234.5, 600, 9000, 12000};
    Save_Window_Settings(-1);
    EXPECT_EQ(stored("Startup", "WindowState"), "0");
    EXPECT_EQ(stored("Startup", "Top"), "1234.5");
    // Cleared so that the values checked below can only come from the store.
    w.rect = {};
    Load_Window_Settings(-1);
    EXPECT_EQ(w.rect.Top, 1234.5);
    EXPECT_EQ(w.rect.Width, 12000);

    // The decimal mark is written as a point but also read as a comma.
    qx::SaveSetting("KD5.0", "Startup", "Top", "2345,5");
    qx::SaveSetting("KD5.0", "Startup", "Left", "wide"); // not a number: the window keeps its value
    w.rect.Left = 777;
    Load_Window_Settings(-1);
    EXPECT_EQ(w.rect.Top, 2345.5);
    EXPECT_EQ(w.rect.Left, 777);
}

TEST_F(RecentFiles, MaximizedKeepsItsStateMinimizedComesBackNormal) {
    // State 2 is maximized, 1 minimized and 0 normal.
    qx::SaveSetting("KD5.0", "Startup", "WindowState", "2");
    qx::SaveSetting("KD5.0", "Startup", "Top", "1500");
    Load_Window_Settings(-1);
    EXPECT_EQ(w.state, 2);
    EXPECT_EQ(w.rect_sets, 0); // a maximized window is not moved

    w.state = 2;
    Save_Window_Settings(-1);
    EXPECT_EQ(stored("Startup", "WindowState"), "2");

    qx::SaveSetting("KD5.0", "Startup", "Top", "1500");
    qx::SaveSetting("KD5.0", "Startup", "WindowState", "1");
    Load_Window_Settings(-1);
    // Coming back as normal, the window gets its stored placement as well, unlike the maximized
    // one above.
    EXPECT_EQ(w.state, 0);
    EXPECT_EQ(w.rect.Top, 1500);
}

TEST_F(RecentFiles, AWindowOffEveryScreenIsMovedOntoTheNearest) {
    // The second screen covers Left 28800 to 57600. A window at 40000 with width 12000 ends at
    // 52000, so only Top has to change.
    w.screens = {{0, 0, 16200, 28800}, {0, 28800, 16200, 28800}}; // two screens side by side
    qx::SaveSetting("KD5.0", "Startup", "Top", "90000");
    qx::SaveSetting("KD5.0", "Startup", "Left", "40000");
    qx::SaveSetting("KD5.0", "Startup", "Height", "9000");
    qx::SaveSetting("KD5.0", "Startup", "Width", "12000");
    Load_Window_Settings(-1);
    EXPECT_EQ(w.rect.Left, 40000); // already within the second screen's columns
    // Moved no further than needed: the bottom edge meets the screen's, at Top 7200.
    EXPECT_EQ(w.rect.Top, 16200 - 9000);
    EXPECT_EQ(w.rect.Height, 9000);
}

TEST(WindowPlacement, PlaceOnScreens) {
    using R = Window_Rect;
    const std::vector<R> one{{0, 0, 1000, 2000}};
    struct Case {
        R in, out;
    };
    // A window that shares some area with the screen stays where it is. Otherwise it moves just
    // inside: Top 5000 with height 300 becomes 1000 - 300 = 700. Touching the edge shares no area,
    // so Top 1000 becomes 990, and a window larger than the screen is also reduced to its size.
    const Case cases[] = {
        {{100, 100, 500, 500}, {100, 100, 500, 500}},    // inside
        {{900, 1900, 500, 500}, {900, 1900, 500, 500}},  // partly on the screen
        {{-800, -800, 500, 500}, {0, 0, 500, 500}},      // above and left of it
        {{5000, 5000, 300, 400}, {700, 1600, 300, 400}}, // below and right of it
        {{-5000, 100, 3000, 3000}, {0, 0, 1000, 2000}},  // larger than the screen
        {{1000, 0, 10, 10}, {990, 0, 10, 10}},           // touching the edge only
    };
    for (const Case& c : cases) {
        const R r = Place_On_Screens(c.in, one);
        EXPECT_EQ(r.Top, c.out.Top);
        EXPECT_EQ(r.Left, c.out.Left);
        EXPECT_EQ(r.Height, c.out.Height);
        EXPECT_EQ(r.Width, c.out.Width);
    }
    // With no screens to go by, the rectangle is left where it was.
    const R r = Place_On_Screens({-5000, -5000, 10, 10}, {});
    EXPECT_EQ(r.Top, -5000);
}

TEST(WindowPlacement, StoredMeasures) {
    // The whole text must be a number, apart from blanks around it. A lone comma is a decimal
    // mark, but a comma together with a point is refused, as is 1E400, which a double cannot hold.
    // An empty result lets the window keep its own value when settings are loaded.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1234", 1234.0},          {" -15 ", -15.0},        {"1234.5", 1234.5},
        {"1234,5", 1234.5},        {"1.2E+04", 12000.0},    {",5", 0.5},
        {"", std::nullopt},        {"abc", std::nullopt},   {"12px", std::nullopt},
        {"1,234.5", std::nullopt}, {"1E400", std::nullopt}, {"-", std::nullopt}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Parse_Stored_Measure(text), value) << text;
}

} // namespace
