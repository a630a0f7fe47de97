// A model is open in one program at a time: another program that has it open refuses its opening
// here, whichever way it is opened, until it lets it go; one program opens its own model again,
// two models of one folder open side by side, and a lock file that can only be read is held shared.

#include "common/test_support.h"
#include "core/services/hooks.h"
#include "core/startup/command_line.h"
#include "core/startup/open_model.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "mainwin/file_commands.h"
#include "platform/model_lock.h"
#include "platform/runtime_error.h"
#include "recovery_journals_fixture.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::differing;
using test::lock_record;
using test::OtherProgram;
using test::read_bytes;
using test::tree_bytes;
using test::write_bytes;

// A model is open in one program at a time. Another program (a real second process) that has it
// open, by any spelling, refuses its opening here by the dialog, a recent-files entry and the
// command line, and Save As and New Model onto it: the message names that process, both folders
// stay byte for byte as they were (the error log too), and the model open before stays with its
// recent files. Once the other program has ended, opened another model or been killed, the same
// command goes ahead.
TEST_F(RecoveryJournals, AModelOpenInAnotherProgramIsRefusedUntilThatProgramLetsItGo) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path alias = models / "alias"; // the folder w by another spelling
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    write_bytes(models / "w" / "other.qx1", read_bytes(wm));
    fs::create_directory_symlink("w", alias);
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    enum class Then { End, OpensAnother, Killed };
    const struct Row {
        const char* what;
        fs::path spelled; // the path this program uses
        std::function<void(const fs::path&)> run;
        Then then;
    } rows[] = {
        {"Open Model, the same path", wm, [&](const fs::path& p) { open(p); }, Then::End},
        {"Open Model through a link", alias / "demo.qx1", [&](const fs::path& p) { open(p); },
         Then::OpensAnother},
        {"the command line, another case", alias / "Demo.qx1",
         [&](const fs::path& p) {
             ui_.calls.clear();
             core::Open_Command_Line_Model({p.string()}, "");
         },
         Then::Killed},
        {"a recent-files entry", wm,
         [&](const fs::path& p) {
             ui_.calls.clear();
             core::Update_Recent_Files(p.string());
             core::Update_Recent_Files(mine.string());
             mainwin::RecentUsed_Click(1);
         },
         Then::End},
        {"Save As onto it", wm,
         [&](const fs::path& p) {
             ui_.calls.clear();
             ui_.answer((p.parent_path() / p.stem()).string());
             ui_.answer(MsgAnswer::Yes);
             w().click("file_save_model_as");
         },
         Then::OpensAnother},
        {"New Model onto it", alias / "demo.qx1", [&](const fs::path& p) { new_model(p); }, Then::End},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        open(mine);
        ASSERT_EQ(core::state().Model_File, mine.string());
        OtherProgram other(
            models / "ctl", [&] { open(wm); }, [&] { open(models / "w" / "other.qx1"); });
        ASSERT_EQ(other.opened(), wm.string());
        EXPECT_EQ(read_bytes(lock), lock_record(other.pid));
        std::vector<std::string> recent;
        for (std::int16_t i = 0; i < 4; ++i)
            recent.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
        if (std::string(r.what) == "a recent-files entry") {
            core::Update_Recent_Files(wm.string());
            core::Update_Recent_Files(mine.string());
            recent.clear();
            for (std::int16_t i = 0; i < 4; ++i)
                recent.push_back(hooks().menu_tag(core::Recent_Item_Name(i)));
        }
        const Tree w_before = tree_bytes(wm.parent_path()), mine_before = tree_bytes(mine.parent_path());
        r.run(r.spelled);
        const std::string refusal = r.spelled.string() + " is open in another program (process " +
                                    std::to_string(other.pid) + " of this machine); close it there first.";
        EXPECT_EQ(messages_with(refusal), 1) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
            << differing(tree_bytes(wm.parent_path()), w_before);
        EXPECT_EQ(tree_bytes(mine.parent_path()), mine_before)
            << differing(tree_bytes(mine.parent_path()), mine_before);
        EXPECT_EQ(core::state().Model_File, mine.string());
        for (std::int16_t i = 0; i < 4; ++i)
            EXPECT_EQ(hooks().menu_tag(core::Recent_Item_Name(i)), recent[static_cast<std::size_t>(i)]);

        switch (r.then) {
        case Then::End:
            EXPECT_TRUE(other.end());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed at its end
            break;
        case Then::OpensAnother:
            EXPECT_EQ(other.next(), (models / "w" / "other.qx1").string());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed as its model closed
            break;
        case Then::Killed:
            other.kill();
            EXPECT_TRUE(fs::exists(fs::symlink_status(lock))); // left, and taken over
            break;
        }
        ui_.calls.clear();
        ui_.answers.clear();
        if (std::string(r.what) == "a recent-files entry") {
            core::Update_Recent_Files(wm.string());
            core::Update_Recent_Files(mine.string());
            mainwin::RecentUsed_Click(1);
        } else {
            r.run(r.spelled);
        }
        EXPECT_EQ(messages_with(r.spelled.string() + " is open in another program"), 0)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(core::state().Model_Path_Name, r.spelled.string())
            << testing::PrintToString(ui_.messages());
        // This program holds the model's lock now, and its record names this process.
        EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
        EXPECT_EQ(held_model_lock().filename(), lock.filename());
    }
    // The lock goes with the model: another model opened, the lock file removed.
    open(mine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
}

// The same program opens its own model again by another spelling, and two models of one folder
// open side by side in two programs; the lock file is no model file: Save As copies none, and
// every spelling of a stem, ".kd5" and ".qx1" alike, meets one lock file.
TEST_F(RecoveryJournals, OneProgramReopensItsModelAndTwoModelsOfOneFolderOpenSideBySide) {
    EXPECT_EQ(model_lock_path("a/Demo.KD5"), fs::path("a/.demo.qx1.lock"));
    EXPECT_EQ(model_lock_path("a/DEMO.qx1"), fs::path("a/.demo.qx1.lock"));
    const fs::path long_lock = model_lock_path("a/" + std::string(250, 'x') + ".qx1");
    EXPECT_LE(long_lock.filename().string().size(), 255u);
    EXPECT_TRUE(long_lock.filename().string().ends_with(".lock"));

    const fs::path wm = models / "w" / "demo.qx1";
    copy_demo(wm.parent_path());
    copy_demo(wm.parent_path(), "second");
    fs::create_directory_symlink("w", models / "alias");
    open(wm);
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    struct stat first {};
    ASSERT_EQ(::stat(lock.c_str(), &first), 0);
    EXPECT_EQ(::stat(lock.c_str(), &first) == 0 ? first.st_mode & 07777 : 0, 0644u);
    open(models / "alias" / "demo.qx1");
    EXPECT_EQ(messages_with(wm.string()), 0) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(core::state().Model_File, (models / "alias" / "demo.qx1").string());
    struct stat again {};
    ASSERT_EQ(::stat(lock.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, first.st_ino); // the one descriptor kept
    // Save As into another folder takes no lock file along.
    fs::create_directory(models / "copy");
    ui_.calls.clear();
    ui_.answer((models / "copy" / "copy").string());
    w().click("file_save_model_as");
    ASSERT_EQ(core::state().Model_File, (models / "copy" / "copy.qx1").string())
        << testing::PrintToString(ui_.messages());
    for (const auto& e : fs::directory_iterator(models / "copy"))
        EXPECT_FALSE(e.path().filename().string().ends_with(".lock") &&
                     e.path().filename() != ".copy.qx1.lock")
            << e.path();
    EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // released with the model it was

    // Two models of one folder in two programs.
    OtherProgram other(models / "ctl", [&] { open(wm); });
    ASSERT_EQ(other.opened(), wm.string());
    open(models / "w" / "second.qx1");
    EXPECT_EQ(core::state().Model_File, (models / "w" / "second.qx1").string())
        << testing::PrintToString(ui_.messages());
    EXPECT_TRUE(fs::exists(models / "w" / ".second.qx1.lock"));
    // A holder on another machine is named without a process.
    std::ofstream(lock, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc)
        << "host elsewhere\nprocess 12\n";
    open(wm);
    EXPECT_EQ(messages_with(wm.string() + " is open in another program; close it there first."), 1)
        << testing::PrintToString(ui_.messages());
    EXPECT_EQ(core::state().Model_File, (models / "w" / "second.qx1").string());
    EXPECT_TRUE(other.end());

    // The lock file removed by its holder between this program's open of it and its lock: the lock
    // is taken again on the file the name now names, so that a second program meets it.
    bool removed = false;
    Model_Lock_Open_Hook = [&](const fs::path& opened) {
        if (!removed) removed = fs::remove(opened);
    };
    open(wm);
    Model_Lock_Open_Hook = nullptr;
    ASSERT_EQ(core::state().Model_File, wm.string()) << testing::PrintToString(ui_.messages());
    EXPECT_TRUE(removed);
    OtherProgram second(models / "ctl", [&] {
        open(models / "w" / "second.qx1");
        open(wm);
    });
    EXPECT_EQ(second.opened(), (models / "w" / "second.qx1").string()); // refused: the model before stays
    EXPECT_TRUE(second.end());
}

// An opening that a caller gives its own words for a folder that is no longer the one found (Save
// As: the copy is made, the folder changed since) uses them for that refusal alone: the model open
// in another program, or any other refusal, keeps its own words.
TEST_F(RecoveryJournals, OnlyTheFolderRefusalOfAnOpeningTakesTheCallersWords) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    open(mine);
    const std::string words = "The caller's words.";
    const auto opening_says = [&](const fs::path& model, UniqueFd folder) {
        ui_.calls.clear();
        core::Model_Opening opening(model.string(), "Open Model", std::move(folder), words);
        EXPECT_TRUE(opening.refused());
        return ui_.messages();
    };
    {
        OtherProgram other(models / "ctl", [&] { open(wm); });
        ASSERT_EQ(other.opened(), wm.string());
        const std::string held = wm.string() + " is open in another program (process " +
                                 std::to_string(other.pid) + " of this machine); close it there first.";
        EXPECT_EQ(opening_says(wm, UniqueFd(::open(wm.parent_path().c_str(), O_PATH | O_DIRECTORY))),
                  std::vector<std::string>{held});
        // Save As onto it says so after its question, and nothing else.
        ui_.calls.clear();
        ui_.answer((models / "w" / "demo").string());
        ui_.answer(MsgAnswer::Yes); // replace the existing model
        w().click("file_save_model_as");
        EXPECT_EQ(ui_.messages(), (std::vector<std::string>{
                                      wm.string() + " already exists.\r\nDo you want to replace it?", held}));
        EXPECT_TRUE(other.end());
    }
    Model_Lock_Open_Hook = [](const fs::path&) { throw Refusal(75, "Another refusal."); };
    EXPECT_EQ(opening_says(wm, {}), std::vector<std::string>{"Another refusal."});
    Model_Lock_Open_Hook = nullptr;
    // The folder found, then another put at its path: the caller's words.
    UniqueFd found(::open(wm.parent_path().c_str(), O_PATH | O_DIRECTORY));
    fs::rename(models / "w", models / "w2");
    copy_demo(models / "w");
    EXPECT_EQ(opening_says(wm, std::move(found)), std::vector<std::string>{words});
    EXPECT_EQ(core::state().Model_File, mine.string());
}

// Another user who may only read the model's folder opens the model without a lock file where
// none is there, and holds one he can only read with a shared lock, which stops this program's
// exclusive one.
TEST_F(RecoveryJournals, ALockFileThatCanOnlyBeReadIsHeldShared) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    const fs::path ro = models / "ro" / "demo.qx1", lock = models / "ro" / ".demo.qx1.lock";
    copy_demo(ro.parent_path());
    fs::permissions(models.path(), fs::perms(0755));
    fs::permissions(ro.parent_path(), fs::perms(0755));
    fs::create_directory(models / "ctl");
    fs::permissions(models / "ctl", fs::perms(0777));
    const auto as_another_user = [&] {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            throw std::runtime_error("no other user");
        open(ro);
    };
    {
        OtherProgram reader(models / "ctl", as_another_user);
        EXPECT_EQ(reader.opened(), ro.string());
        EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // none could be made
        EXPECT_TRUE(reader.end());
    }
    // Left by a program of another user on this machine that ended: its process is named by no
    // refusal, as the programs holding the file now never wrote it.
    write_bytes(lock, "host " + work_host() + "\nprocess " + std::to_string(test::dead_pid()) + "\n");
    fs::permissions(lock, fs::perms(0644));
    fs::create_directory(models / "ctl");
    fs::permissions(models / "ctl", fs::perms(0777));
    OtherProgram reader(models / "ctl", as_another_user);
    EXPECT_EQ(reader.opened(), ro.string());
    // A second program that can only read the lock file is refused too: one program at a time.
    {
        fs::create_directory(models / "ctl2");
        fs::permissions(models / "ctl2", fs::perms(0777));
        OtherProgram second(models / "ctl2", as_another_user);
        EXPECT_NE(second.opened(), ro.string());
        EXPECT_TRUE(second.end());
    }
    open(ro);
    EXPECT_EQ(messages_with(ro.string() + " is open in another program; close it there first."), 1)
        << testing::PrintToString(ui_.messages());
    EXPECT_NE(core::state().Model_File, ro.string());
    EXPECT_TRUE(reader.end());
    EXPECT_TRUE(fs::exists(lock)); // a shared lock's file stays
    open(ro);
    EXPECT_EQ(core::state().Model_File, ro.string()) << testing::PrintToString(ui_.messages());
}

} // namespace
