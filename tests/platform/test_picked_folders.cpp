// A folder the user picks to write in, outside the model folder or with no model folder held, is
// held from the pick: every look and write into it goes beneath the folder picked, and once its
// path leads elsewhere (the folder renamed away and a link to another put in its place) each is
// refused, never answered or taken by the folder the path leads to now.

#include "common/test_support.h"
#include "platform/files.h"
#include "platform/folder_root.h"
#include "platform/model_lock.h"
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace {

namespace fs = std::filesystem;
using namespace qx;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::tree_bytes;
using qx::test::write_bytes;

// models/w the model folder, pick/t the folder picked, other the folder swapped in for it, with
// files of the same names.
struct PickedFolders : ::testing::Test {
    TempDir root;
    fs::path model = root / "w", picked = root / "pick" / "t", moved = root / "pick" / "t.moved",
             other = root / "other";

    void SetUp() override {
        fs::create_directories(model);
        fs::create_directories(picked);
        fs::create_directories(other);
        write_bytes(picked / "copy.qx1", "picked model");
        write_bytes(picked / "copy.hea", "picked heads");
        write_bytes(other / "copy.qx1", "other's model, longer");
        write_bytes(other / "copy.hea", "other's heads");
        write_bytes(other / "victim.dat", "other's data");
    }
    void TearDown() override { release_root(); }
    void swap() {
        fs::rename(picked, moved);
        fs::create_symlink(fs::absolute(other), picked);
    }
    std::string refusal() const {
        return "The folder " + picked.string() +
               " is no longer the folder that was picked; nothing was written.";
    }
};

// With the model folder held elsewhere and with none held: every look and write into the picked
// folder is refused once it is swapped; the undoing of a change made there (PickedAsHeld) stays in
// the folder picked; neither folder changes.
TEST_F(PickedFolders, EveryLookAndWriteInAFolderPickedOutsideIsRefusedOnceItIsSwapped) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "model folder held" : "none held");
        if (held) hold_root(model);
        const auto picked_before = tree_bytes(picked), other_before = tree_bytes(other);
        user_picked(picked / "copy.qx1");
        const fs::path work = picked / ".copy.qx1.new.1";
        ASSERT_EQ(root_mkdir(work, 0777), 0);
        swap();
        struct stat st {};
        const struct Act {
            const char* name;
            std::function<void()> act;
        } acts[] = {
            {"lstat", [&] { (void)root_lstat(picked / "copy.qx1", st); }},
            {"stat", [&] { (void)root_stat(picked / "copy.qx1", st); }},
            {"access", [&] { (void)root_access(picked / "copy.qx1", R_OK); }},
            {"whether a file is there", [&] { (void)file_exists(picked / "victim.dat"); }},
            {"a read", [&] { (void)UniqueFd(open_regular(picked / "copy.qx1", O_RDONLY)); }},
            {"the folder opened", [&] { (void)UniqueFd(root_open_folder(picked)); }},
            {"a listing", [&] { (void)root_list(picked); }},
            {"a work folder made", [&] { (void)root_mkdir(picked / ".copy.qx1.new.2", 0777); }},
            {"a whole-file write", [&] { atomic_write(picked / "copy.hea", "new heads"); }},
            {"the lock",
             [&] {
                 std::string said;
                 (void)take_model_lock(picked / "copy.qx1", said);
             }},
        };
        for (const Act& a : acts) {
            try {
                a.act();
                ADD_FAILURE() << a.name << ": not refused";
            } catch (const RuntimeError& e) {
                EXPECT_EQ(e.text(), refusal()) << a.name;
            }
        }
        // (A rename, as the steps of a change, fails so that the change is undone.)
        EXPECT_EQ(root_rename(picked / "copy.hea", picked / "copy.old"), -1);
        EXPECT_EQ(errno, EXDEV);
        {
            const PickedAsHeld as_made;
            ASSERT_EQ(root_lstat(picked / "copy.qx1", st), 0);
            EXPECT_EQ(st.st_size, 12); // "picked model"
            EXPECT_FALSE(file_exists(picked / "victim.dat"));
            EXPECT_TRUE(root_remove_all(work));
        }
        EXPECT_EQ(tree_bytes(other), other_before);
        EXPECT_EQ(tree_bytes(moved), picked_before);
        fs::remove(picked);
        fs::rename(moved, picked);
        release_root();
    }
}

// A pick of the same folder again holds the folder its path leads to then; a file picked to read
// there, a link out of it, is read by its path, with a model folder held or none; the per-user
// folders are never held.
TEST_F(PickedFolders, APickAgainHoldsWhatThePathLeadsToThen) {
    hold_root(model);
    user_picked(picked / "copy.qx1");
    swap();
    EXPECT_EQ(test::error_of([&] { (void)file_exists(picked / "copy.qx1"); }), 75);
    user_picked(picked / "copy.qx1");
    EXPECT_TRUE(file_exists(picked / "victim.dat"));
    atomic_write(picked / "copy.hea", "written");
    EXPECT_EQ(read_bytes(other / "copy.hea"), "written");

    write_bytes(root / "far.dat", "far data");
    fs::create_symlink(root / "far.dat", other / "far.dat");
    for (const bool held : {true, false}) {
        if (!held) {
            release_root();
            user_picked(picked / "copy.qx1");
        }
        EXPECT_THROW((void)UniqueFd(open_regular(picked / "far.dat", O_RDONLY)), RuntimeError) << held;
        user_picked_to_read(picked / "far.dat");
        EXPECT_TRUE(UniqueFd(open_regular(picked / "far.dat", O_RDONLY)).valid()) << held;
    }

    const fs::path config = user_config_folder();
    fs::create_directories(config);
    user_picked(config / "picked.ini");
    const fs::path aside = config.string() + ".aside";
    fs::rename(config, aside);
    fs::create_directories(config);
    atomic_write(config / "picked.ini", "settings");
    EXPECT_EQ(read_bytes(config / "picked.ini"), "settings");
    fs::remove_all(config);
    fs::rename(aside, config);
}

// Of a folder picked and a folder picked in it, the inner one decides for what lies in it: swapped
// for a link to a folder beside it, its writes are refused naming it, never taken beneath the outer.
TEST_F(PickedFolders, TheInnermostPickDecides) {
    fs::create_directories(picked / "runs");
    fs::create_directories(picked / "runs2");
    user_picked(picked / "copy.qx1");
    user_picked(picked / "runs" / "copy.zon");
    fs::rename(picked / "runs", picked / "runs.moved");
    fs::create_symlink("runs2", picked / "runs");
    try {
        atomic_write(picked / "runs" / "copy.zon", "zones");
        ADD_FAILURE() << "not refused";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.text(), "The folder " + (picked / "runs").string() +
                                " is no longer the folder that was picked; nothing was written.");
    }
    EXPECT_TRUE(fs::is_empty(picked / "runs2"));
    EXPECT_TRUE(fs::is_empty(picked / "runs.moved"));
}

// The picked folder held as the model folder with the descriptor checked in the pick (a new
// model's opening): its refusal names the pick until a model opens there, and the undoing of a
// change made in it stays beneath it; a folder held otherwise keeps the model's words.
TEST_F(PickedFolders, APickedFolderHeldAsTheModelFolderKeepsThePicksRules) {
    hold_root(model);
    user_picked(picked / "copy.qx1");
    const fs::path work = picked / ".copy.qx1.new.1";
    ASSERT_EQ(root_mkdir(work, 0777), 0);
    {
        RootSwitch opening(picked, UniqueFd(root_open_folder(picked)));
        swap();
        try {
            (void)file_exists(picked / "copy.qx1");
            ADD_FAILURE() << "not refused";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.text(), refusal());
        }
        {
            const PickedAsHeld as_made;
            EXPECT_TRUE(root_remove_all(work));
        }
        EXPECT_FALSE(fs::exists(moved / ".copy.qx1.new.1"));
        opening.keep();
        try {
            (void)file_exists(picked / "copy.qx1");
            ADD_FAILURE() << "not refused";
        } catch (const RuntimeError& e) {
            EXPECT_NE(e.text().find("is no longer the folder this model was opened from"), std::string::npos)
                << e.text();
        }
    }
    fs::remove(picked);
    fs::rename(moved, picked);
    // Held by its path (a model opened there), not handed over from the pick: the check is made
    // under PickedAsHeld too, and the refusal is the model's.
    hold_root(model);
    user_picked(picked / "copy.qx1");
    {
        const RootSwitch opening(picked);
        swap();
        const PickedAsHeld as_made;
        try {
            (void)file_exists(picked / "copy.qx1");
            ADD_FAILURE() << "not refused";
        } catch (const RuntimeError& e) {
            EXPECT_NE(e.text().find("is no longer the folder this model was opened from"), std::string::npos)
                << e.text();
        }
    }
    fs::remove(picked);
    fs::rename(moved, picked);
}

} // namespace
