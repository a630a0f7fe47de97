/*
 * Tests file lookup, the open and save dialogs and window centring without showing a real file
 * dialog. RequestUi records each request and passes on answers queued beforehand: a test queues an
 * answer, calls Show_Open_Dialog or Show_Save_Dialog, then compares the out parameters and the
 * request. The folder of the file chosen last and the one-time offer of the preferences outlive a
 * call, so tests that need a fresh start within one run call Reset_File_Dialog first.
 */
#include "core/services/file_dialogs.h"
#include "core/services/file_services.h"
#include "core/services/qt/center_window.h"

#include "core/core_fixture.h"
#include "core/services/settings_files.h"
#include "core/state/state.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace qx::core {
namespace {

using test::write_bytes;

// The empty name and an existing folder have to answer false just as a missing file does. One file
// is written, as Model.QX1, and must also be found as model.qx1 where the file system itself tells
// letter case apart.
TEST(FileExists, OnlyReadableFiles) {
    test::TempDir dir;
    write_bytes(dir / "Model.QX1", "x");
    struct Case {
        std::string name;
        bool exists;
    } cases[] = {
        {"", false},
        {dir.path().string(), false},
        {(dir / "missing.qx1").string(), false},
        {(dir / "Model.QX1").string(), true},
        {(dir / "model.qx1").string(), true}, // companion files are found in any case
    };
    for (const Case& c : cases)
        EXPECT_EQ(File_Exists(c.name), c.exists) << c.name;
}

// A Ui that also keeps the file-dialog requests.
struct RequestUi : ScriptedUi {
    std::vector<FileDialogRequest> requests;
    // The request is stored before the answer is given, so a cancelled dialog leaves its request
    // behind too.
    std::optional<std::string> open_file(const FileDialogRequest& r) override {
        requests.push_back(r);
        return ScriptedUi::open_file(r);
    }
    std::optional<std::string> save_file(const FileDialogRequest& r) override {
        requests.push_back(r);
        // Plays a user who picks the second filter. The choice travels back through a pointer in
        // the request, which may be null.
        if (r.selected_filter_index) *r.selected_filter_index = 2;
        return ScriptedUi::save_file(r);
    }
};

struct FileDialogTest : test::CoreFixture {
    RequestUi files;
    // Declared after files, so it is built from a live object and destroyed before it.
    ScriptedUi::Install files_installed{files};
    // Counts how often the preferences were offered; this hook writes no qx.ini, which to the
    // dialog code looks like a cancel.
    int browse_shown = 0;
    // Pairs of description and pattern. Filter indexes count from 1, so 1 is *.qx1 and 2 is *.kd5.
    const std::string filter = "QX models (*.qx1)|*.qx1|KD models (*.kd5)|*.kd5";

    void SetUp() override {
        CoreFixture::SetUp();
        hooks().Show_Browse = [this] { ++browse_shown; };
    }
};

TEST_F(FileDialogTest, OpenReturnsThePathAsChosen) {
    const std::string models = (dir / "Models").string();
    std::filesystem::create_directories(models);
    // An existing qx.ini keeps the preferences from being offered, and its MODELPATH becomes the
    // start folder because that folder was created above.
    write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + models + "\r\n");
    files.answer(std::string("/data/Models/Big Case/Model.QX1"));
    std::string name = "keep", title = "keep";
    bool chosen = false;
    std::int16_t index = 0;
    Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(name, "/data/Models/Big Case/Model.QX1");
    EXPECT_EQ(title, "Model.QX1");
    // RequestUi::open_file reports no filter, so the change from 0 to 1 comes from the dialog
    // code, which falls back to the first filter.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(browse_shown, 0);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].initial_folder, models);
    EXPECT_EQ(files.requests[0].title, "Open Model");
    EXPECT_EQ(files.requests[0].filter, filter);
}

TEST_F(FileDialogTest, WithoutAnyQxIniThePreferencesComeFirst) {
    // An empty answer stands for a cancelled dialog. The variables below start with values a
    // cancel must leave alone, except chosen, which starts as true so that its change to false can
    // be seen.
    files.answer(std::string(""));
    std::string name = "keep", title = "keep";
    bool chosen = true;
    std::int16_t index = 7;
    Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    EXPECT_EQ(browse_shown, 1);
    EXPECT_EQ(files.requests.size(), 1u);
    // Cancel keeps the caller's values.
    EXPECT_FALSE(chosen);
    EXPECT_EQ(name, "keep");
    EXPECT_EQ(title, "keep");
    EXPECT_EQ(index, 7);

    // A per-user qx.ini is a qx.ini too.
    std::filesystem::create_directories(user_config_folder());
    write_bytes(user_config_folder() / "qx.ini", "[PATH]\r\nMODELPATH=" + dir.path().string() + "\r\n");
    Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    EXPECT_EQ(browse_shown, 1);
    EXPECT_EQ(files.requests.back().initial_folder, dir.path().string());
}

TEST_F(FileDialogTest, AFirstDialogStartsInTheFolderJustSavedOrTheHomeFolder) {
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 0;
    // Preferences cancelled: no qx.ini, so the home folder (never the current folder).
    Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].initial_folder, user_home_folder().string());

    // Preferences saved a folder: the dialog starts there.
    Reset_File_Dialog();
    const std::string ini = (program / "qx.ini").string();
    const std::string chosen_folder = (dir / "Chosen").string();
    std::filesystem::create_directories(chosen_folder);
    // Acts as a user who saves a folder in the preferences. The start folder must therefore be
    // read after this hook returns. The lambda refers to locals, so it may run only within this
    // test.
    hooks().Show_Browse = [&] { SaveModelPath(chosen_folder, ini); };
    Show_Save_Dialog(name, title, "qx1", "New Model", filter, chosen, index);
    EXPECT_EQ(files.requests.back().initial_folder, chosen_folder);

    // A qx.ini without a folder: home.
    Reset_File_Dialog();
    // The file exists, so the hook above, which would save chosen_folder again, must not run. With
    // no PATH section and no file chosen before, the home folder is what remains.
    write_bytes(program / "qx.ini", "[HELP]\r\nFORMAT=Html\r\n");
    Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    EXPECT_EQ(files.requests.back().initial_folder, user_home_folder().string());
}

// The first folder that exists of: the model folder of qx.ini, the open model's folder, the folder
// of the file chosen last, the home folder.
TEST_F(FileDialogTest, DialogsStartWhereTheModelIs) {
    namespace fs = std::filesystem;
    const fs::path models = dir / "Models", open = dir / "Open", last = dir / "Last";
    for (const fs::path& f : {models, open, last})
        fs::create_directories(f);
    const std::string home = user_home_folder().string();
    // Paths are compared as text, and the sources differ in form: the open model's folder is
    // expected with a trailing slash, the other folders without one.
    struct Case {
        const char* what;
        std::string model_path; // MODELPATH of qx.ini; "-": no qx.ini
        std::string open_model; // the open model's file; empty: none
        std::string last_chosen;
        std::string expected;
    } cases[] = {
        {"the model folder", models.string(), (open / "a.qx1").string(), (last / "b.qx1").string(),
         models.string()},
        {"a model folder that is gone", (dir / "Gone").string(), (open / "a.qx1").string(), "",
         open.string() + "/"},
        {"no model folder", "", "", (last / "b.qx1").string(), last.string()},
        {"no qx.ini", "-", (open / "a.qx1").string(), "", open.string() + "/"},
        {"nothing at all", "", "", "", home},
        {"a last folder that is gone", "", "", (dir / "Gone" / "b.qx1").string(), home},
    };
    for (const Case& c : cases) {
        // Clears what the row before left in the dialog code, in the shared state and on disk; a
        // remembered folder would otherwise decide the next row.
        Reset_File_Dialog();
        core::reset_state();
        fs::remove(program / "qx.ini");
        if (c.model_path != "-")
            write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + c.model_path + "\r\n");
        std::string name, title;
        bool chosen = false;
        std::int16_t index = 0;
        // The folder chosen last can only be set by going through a dialog, so one is answered
        // with the file first. In the last row that folder does not exist, and the start falls
        // through to the home folder.
        if (!c.last_chosen.empty()) {
            files.answer(c.last_chosen);
            Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
            ASSERT_TRUE(chosen) << c.what;
        }
        if (!c.open_model.empty()) Set_Model_Paths(c.open_model);
        // The save is cancelled, as only the start folder in its request matters here.
        files.answer(std::string(""));
        Show_Save_Dialog(name, title, "qx1", "New Model", filter, chosen, index);
        EXPECT_EQ(files.requests.back().initial_folder, c.expected) << c.what;
    }
}

TEST_F(FileDialogTest, ACancelledPreferencesDialogIsNotOfferedAgainInTheRun) {
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 0;
    // No qx.ini ever appears, so the reason to offer the preferences holds at each of the four
    // calls; only a remembered offer keeps browse_shown at 1.
    for (int i = 0; i < 3; ++i) {
        files.answer(std::string(""));
        Show_Open_Dialog(name, title, "qx1", "Open Model", filter, chosen, index);
    }
    Show_Save_Dialog(name, title, "qx1", "New Model", filter, chosen, index);
    EXPECT_EQ(browse_shown, 1);           // cancelled: no qx.ini, yet asked only once
    EXPECT_EQ(files.requests.size(), 4u); // every file dialog was shown
    EXPECT_FALSE(std::filesystem::exists(program / "qx.ini"));
}

TEST_F(FileDialogTest, SaveEndsInTheDefaultExtension) {
    write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + dir.path().string() + "\r\n");
    write_bytes(dir / "taken.v2.qx1", "x");
    // Only the default extension counts, in any letter case: Model.QX1 stays as typed, while
    // model.v2 becomes model.v2.qx1 because .v2 is taken as part of the name.
    struct Case {
        std::string typed, returned;
        bool chosen;
        MsgAnswer overwrite = MsgAnswer::Yes;
    } cases[] = {
        {"/d/model", "/d/model.qx1", true},
        {"/d/Model.QX1", "/d/Model.QX1", true},
        {"/d/model.v2", "/d/model.v2.qx1", true},
        {(dir / "taken.v2").string(), (dir / "taken.v2.qx1").string(), true, MsgAnswer::Yes},
        {(dir / "taken.v2").string(), "", false, MsgAnswer::No},
        {"", "", false},
    };
    for (const Case& c : cases) {
        files.calls.clear();
        files.answer(c.typed);
        // The question arises for the name after the extension is added: taken.v2 itself does not
        // exist, taken.v2.qx1 does.
        if (c.typed.find("taken") != std::string::npos) files.answer(c.overwrite);
        std::string name = "old", title = "old";
        // Starts as the opposite of the expected result, so a call that left it untouched would
        // fail.
        bool chosen = !c.chosen;
        std::int16_t index = 0;
        Show_Save_Dialog(name, title, "qx1", "Save Model", filter, chosen, index);
        EXPECT_EQ(chosen, c.chosen) << c.typed;
        // Unlike a cancelled open, a cancelled or refused save empties name and title instead of
        // keeping "old".
        EXPECT_EQ(name, c.returned) << c.typed;
        EXPECT_EQ(title, std::filesystem::path(c.returned).filename().string()) << c.typed;
        EXPECT_EQ(files.messages().size(), c.typed.find("taken") != std::string::npos ? 1u : 0u) << c.typed;
    }
}

// A file of the chosen name in any spelling is confirmed, the exact name too: the dialog itself asks
// nothing, as the folder it listed may lead elsewhere once it returns.
TEST_F(FileDialogTest, AnExistingFileInAnySpellingIsConfirmed) {
    write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=" + dir.path().string() + "\r\n");
    // Twin.qx1 and TWIN.QX1 are two files only where the file system tells letter case apart.
    for (const char* n : {"COPY.QX1", "Twin.qx1", "TWIN.QX1"})
        write_bytes(dir / n, n);
    const std::string question = " already exists.\r\nDo you want to replace it?";
    // The typed twin.qx1 matches two files, yet just one question is expected, and it names
    // TWIN.QX1. In the last row an existing file is found but nothing is asked, because the caller
    // passed false.
    const struct {
        const char* typed;
        bool confirm;      // ConfirmOverwrite
        const char* named; // the file the question names; nullptr: no question here
        MsgAnswer answer;
        const char* returned; // nullptr: nothing chosen
    } cases[] = {
        {"copy.qx1", true, "COPY.QX1", MsgAnswer::Yes, "copy.qx1"},
        {"copy.qx1", true, "COPY.QX1", MsgAnswer::No, nullptr},
        {"copy", true, "COPY.QX1", MsgAnswer::Yes, "copy.qx1"},     // the extension appended
        {"COPY.QX1", true, "COPY.QX1", MsgAnswer::Yes, "COPY.QX1"}, // the exact name: asked here too
        {"twin.qx1", true, "TWIN.QX1", MsgAnswer::No, nullptr},     // several spellings
        {"fresh.qx1", true, nullptr, MsgAnswer::Yes, "fresh.qx1"},
        {"copy.qx1", false, nullptr, MsgAnswer::Yes, "copy.qx1"}, // the caller asks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        files.calls.clear();
        files.answer((dir / c.typed).string());
        // The path is queued before the answer to the question, in the order in which the code
        // asks for them.
        if (c.named) files.answer(c.answer);
        std::string name, title;
        bool chosen = false;
        std::int16_t index = 0;
        Show_Save_Dialog(name, title, "qx1", "Save Model", filter, chosen, index, c.confirm);
        // Holds for the row with confirm = false as well: the flag governs the question of the
        // save code, not the dialog's own.
        EXPECT_FALSE(files.requests.back().confirm_overwrite);
        const auto m = files.of_kind("message");
        if (c.named) {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0].text, (dir / c.named).string() + question);
            EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(m[0].title, "Save Model");
        } else {
            EXPECT_TRUE(m.empty());
        }
        EXPECT_EQ(chosen, c.returned != nullptr);
        // The typed spelling is returned, not that of the file found: copy.qx1 is the result
        // although COPY.QX1 was confirmed.
        EXPECT_EQ(name, c.returned ? (dir / c.returned).string() : "");
    }
}

TEST_F(FileDialogTest, SaveStartsWithTheFirstFilterAndOpenKeepsTheLastChoice) {
    write_bytes(program / "qx.ini", "[PATH]\r\nMODELPATH=/d\r\n");
    files.answer(std::string("/d/m.kd5"));
    std::string name, title;
    bool chosen = false;
    std::int16_t index = 0;
    Show_Save_Dialog(name, title, "kd5", "Save", filter, chosen, index);
    // Save offers filter 1 first; RequestUi then reports 2, which comes back in index and is what
    // the following open offers.
    EXPECT_EQ(files.requests.back().filter_index, 1);
    EXPECT_EQ(index, 2);
    files.answer(std::string("/d/m.kd5"));
    Show_Open_Dialog(name, title, "kd5", "Open", filter, chosen, index);
    EXPECT_EQ(files.requests.back().filter_index, 2);
}

TEST(CenterWindow, OverTheParentOrTheScreen) {
    QWidget parent;
    parent.setGeometry(100, 80, 600, 400);
    parent.show();
    QDialog child(&parent);
    child.resize(200, 100);
    Center_Window(&child);
    const QRect p = parent.frameGeometry();
    // Halving allows for rounding to whole pixels: 398 and 399 both give 199. It does not forgive
    // each difference of one, as 399 and 400 give 199 and 200.
    EXPECT_EQ(child.frameGeometry().center().x() / 2, p.center().x() / 2);
    EXPECT_EQ(child.frameGeometry().center().y() / 2, p.center().y() / 2);

    QDialog alone;
    alone.resize(200, 100);
    Center_Window(&alone);
    // Without a parent the primary screen is the reference, and of it only the area that task bars
    // and the like leave free.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(alone.frameGeometry().center().x() / 2, screen.center().x() / 2);
}

} // namespace
} // namespace qx::core
