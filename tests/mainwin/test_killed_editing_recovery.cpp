// An editing that a killed program left, with its backups: the next Open Model asks whether to put
// the earlier values back, says when the model could not be locked, and puts a backup back without
// a special mode bit.

#include "common/test_support.h"
#include "core/state/state.h"
#include "mainwin/worksheet.h"
#include "model_recovery_fixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using ModelRecovery = test::ModelRecoveryTest;

// An editor of a program that was killed (SIGKILL, in a process of its own) after Reset Array and
// PageDown left the heads edited, their backup and the working copies: the next Open Model asks
// one question naming the dataset and its backup, and saying what each answer does (the working
// copies, byte for byte the zone file and the parameter list, are not named). Yes gives back the
// earlier bytes, No keeps the present ones and removes the backup, each with the working copies;
// Cancel changes nothing and the next opening asks again.
TEST_F(ModelRecovery, AnEditingOfAKilledProgramIsPutBackOrKeptAtTheNextOpening) {
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::Cancel}) {
        const std::string name = answer == MsgAnswer::Yes ? "yes" : answer == MsgAnswer::No ? "no" : "cancel";
        SCOPED_TRACE(name);
        const fs::path demo = demo_copy(name);
        const fs::path folder = demo.parent_path();
        const std::string heads = read_bytes(folder / "demo.hea");
        ASSERT_TRUE(test::killed_in_child([&] {
            open(demo);
            set_modal_handler([](QDialog& d) {
                d.findChild<QLineEdit*>("ValueEdit_0")->setText("77");
                d.findChild<QPushButton*>("OK")->click();
                return d.result();
            });
            w().click("Parameters_Starting_heads");
            w().click("value_matrix_reset");
            QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QCoreApplication::sendEvent(w().model_worksheet(), &down);
            ::kill(::getpid(), SIGKILL);
        }));
        const std::string edited = read_bytes(folder / "demo.hea");
        ASSERT_NE(edited, heads); // layer 1 holds 77
        ASSERT_EQ(read_bytes(folder / "demo.T10"), heads);
        ASSERT_TRUE(fs::exists(folder / "demo.{Z}") && fs::exists(folder / "demo.{P}"));
        Tree left = tree_bytes(folder);
        left.erase("error.log");
        // The killed program's lock file is left; the opening takes it over without a word.
        ASSERT_EQ(left.erase(".demo.qx1.lock"), 1u);

        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(answer);
        w().click("file_open_model");
        EXPECT_EQ(state().Model_Path_Name, demo.string());
        auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(m[0].text.rfind("An editing of " + (folder / "demo.hea").string() + " (last written 2", 0),
                  0u)
            << m[0].text;
        EXPECT_NE(m[0].text.find(") did not end, or its backups could not be removed. " +
                                 (folder / "demo.T10").string() + " (last written 2"),
                  std::string::npos)
            << m[0].text;
        EXPECT_TRUE(m[0].text.ends_with(
            ") holds the values from before it. Put them back?\nYes puts the earlier values back. No "
            "removes the backups for good and keeps the present values. Cancel changes nothing and asks "
            "again at the next opening."))
            << m[0].text;
        EXPECT_EQ(fs::exists(folder / "demo.{Z}") && fs::exists(folder / "demo.{P}"),
                  answer == MsgAnswer::Cancel);
        if (answer == MsgAnswer::Cancel) {
            Tree now = tree_bytes(folder);
            now.erase("error.log");
            now.erase(".demo.qx1.lock"); // now this program's
            EXPECT_EQ(now, left);
            // Asked again at the next opening.
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(demo.string()).answer(MsgAnswer::Yes);
            w().click("file_open_model");
            m = ui_.of_kind("message");
            ASSERT_EQ(m.size(), 1u);
            EXPECT_NE(m[0].text.find("Put them back?"), std::string::npos);
        }
        EXPECT_EQ(read_bytes(folder / "demo.hea"), answer == MsgAnswer::No ? edited : heads);
        EXPECT_FALSE(fs::exists(folder / "demo.T10"));
        // The model opens as usual afterwards, and without a word the next time.
        for (const char* copy : {"demo.{Z}", "demo.{P}"})
            EXPECT_FALSE(fs::exists(folder / copy)) << copy;
        open(demo);
        EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message")[0].text;
    }
}

// Where no lock file can be had (a folder, a FIFO or a link at its name), another program may have
// the model open and the editing found be its own: the question about backups, at Open Model and
// at an editor's opening, says that the model could not be locked against other programs, and
// Cancel, its default, keeps everything. A model with its lock file is asked as usual, Yes first.
TEST_F(ModelRecovery, TheQuestionAboutBackupsSaysWhenTheModelCouldNotBeLocked) {
    const std::string note = " This model could not be locked against other programs, so the editing may be "
                             "another program's that is still open: Cancel keeps everything.";
    const struct {
        const char* name;
        std::function<void(const fs::path&)> at_lock_name; // what is put at the lock file's name
    } rows[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link", [](const fs::path& p) { fs::create_symlink("demo.hea", p); }},
        {"the lock file", [](const fs::path&) {}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.name);
        const bool locked = std::string(r.name) == "the lock file";
        const fs::path demo = demo_copy("m" + std::to_string(i));
        const fs::path folder = demo.parent_path();
        r.at_lock_name(folder / ".demo.qx1.lock");
        const std::string heads = read_bytes(folder / "demo.hea");
        write_bytes(folder / "demo.T10", heads);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()); // the question answered by its default button
        w().click("file_open_model");
        ASSERT_EQ(state().Model_Path_Name, demo.string());
        auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text.ends_with(note), !locked) << m[0].text;
        EXPECT_EQ(m[0].text.find("could not be locked") == std::string::npos, locked) << m[0].text;
        EXPECT_EQ(m[0].default_button, locked ? 1 : 3);
        if (locked) {
            EXPECT_FALSE(fs::exists(folder / "demo.T10")); // put back
            continue;
        }
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);
        // The same at an editor's opening, which does not open.
        ui_.calls.clear();
        w().click("Parameters_Starting_heads");
        m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_TRUE(m[0].text.ends_with(note)) << m[0].text;
        EXPECT_EQ(m[0].default_button, 3);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_NE(state().Editor_State, 1);
    }
}

// Yes at the opening puts a backup back as a file of the user's own with the permission bits of
// the file it replaces and never a set-user-ID, set-group-ID or sticky bit: a "demo.hea" that
// someone left 04777 in a shared folder does not become a set-user-ID program of the user's.
TEST_F(ModelRecovery, YesAtTheOpeningPutsABackupBackWithoutASpecialModeBit) {
    const fs::path demo = demo_copy("m");
    const fs::path folder = demo.parent_path();
    const std::string heads = read_bytes(folder / "demo.hea");
    std::string backup = heads;
    backup.back() = static_cast<char>(backup.back() ^ 1);
    for (const auto& [before, after] : {std::pair<mode_t, mode_t>{04777, 0777}, {02775, 0775}}) {
        write_bytes(folder / "demo.hea", heads);
        ASSERT_EQ(::chmod((folder / "demo.hea").c_str(), before), 0);
        write_bytes(folder / "demo.T10", backup);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Yes);
        w().click("file_open_model");
        ASSERT_EQ(ui_.of_kind("message").size(), 1u) << before;
        EXPECT_EQ(read_bytes(folder / "demo.hea"), backup) << before;
        EXPECT_FALSE(fs::exists(folder / "demo.T10")) << before;
        struct stat st {};
        ASSERT_EQ(::stat((folder / "demo.hea").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, after) << before;
    }
}

} // namespace
