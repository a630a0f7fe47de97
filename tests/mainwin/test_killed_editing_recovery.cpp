// An editing that a killed program left, with its backups: the next Open Model asks whether to put
// the earlier values back, says when the model could not be locked, and puts a backup back without
// a special mode bit.

#include "common/test_support.h"
#include "common/version_census.h"
#include "core/state/state.h"
#include "mainwin/worksheet.h"
#include "model_recovery_fixture.h"
#include "other_user.h"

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
#include <optional>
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

// Every version of the files of `t` (a folder without its log and lock file) counted.
test::VersionCensus census_of(const ModelRecovery::Tree& t) {
    test::VersionCensus census;
    for (const auto& [name, bytes] : t)
        if (!name.ends_with("/") && !bytes.starts_with("-> ")) census.add(bytes, name);
    return census;
}

// The words of the question about backups after the names of the files and backups.
// The likeliest cause comes first (an editing cut short here), and nothing calls the user's own
// backup another user's.
const char* const kQuestionEnd =
    ") holds the values from before it. No record of this program binds this backup: most likely the editing "
    "was cut short here (the program stopped, or the session was logged out, while the editor was open); it "
    "may also have come with a copy or an archive. Put them back?\nYes puts the earlier values back and "
    "keeps "
    "each present file as <file>.kept, unless its values are kept already (in a .kept, .earlier, .newer or "
    ".moved file). No removes the backups for good and keeps the present values. Cancel changes nothing and "
    "asks again at the next opening.";

// An editor of a program that was killed (SIGKILL, in a process of its own) after Reset Array and
// PageDown left the heads edited, their backup and the working copies: the next Open Model asks
// one question naming the dataset and its backup, saying that no record of this program binds it
// and what each answer does (the working copies, byte for byte the zone file and the parameter
// list, are not named). Cancel is its default. Yes gives back the earlier bytes and keeps the
// edited heads as "demo.hea.kept", and says so; No keeps the present ones and removes the backup,
// each with the working copies; Cancel changes nothing and the next opening asks again. No version
// the folder held is lost but the backup No removes.
TEST_F(ModelRecovery, AnEditingOfAKilledProgramIsPutBackOrKeptAtTheNextOpening) {
    for (const std::optional<MsgAnswer> answer :
         {std::optional(MsgAnswer::Yes), std::optional(MsgAnswer::No), std::optional(MsgAnswer::Cancel),
          std::optional<MsgAnswer>()}) {
        const std::string name = !answer                     ? "default"
                                 : *answer == MsgAnswer::Yes ? "yes"
                                 : *answer == MsgAnswer::No  ? "no"
                                                             : "cancel";
        SCOPED_TRACE(name);
        const bool yes = answer == MsgAnswer::Yes, no = answer == MsgAnswer::No, nothing = !yes && !no;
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
        test::VersionCensus census = census_of(left);
        if (no) census.allow(heads); // the backup the user's No removes

        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string());
        if (answer) ui_.answer(*answer);
        w().click("file_open_model");
        EXPECT_EQ(state().Model_Path_Name, demo.string());
        EXPECT_EQ(census.lost(folder), "");
        auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), yes ? 2u : 1u);
        EXPECT_EQ(m[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(m[0].default_button, 3);
        EXPECT_EQ(m[0].text.rfind("An editing of " + (folder / "demo.hea").string() + " (last written 2", 0),
                  0u)
            << m[0].text;
        EXPECT_NE(m[0].text.find(") did not end, or its backups could not be removed. " +
                                 (folder / "demo.T10").string() + " (last written 2"),
                  std::string::npos)
            << m[0].text;
        EXPECT_TRUE(m[0].text.ends_with(kQuestionEnd)) << m[0].text;
        EXPECT_EQ(m[0].text.find("another user's"), std::string::npos) << m[0].text;
        if (yes) {
            EXPECT_EQ(m[1].text, "The present values were kept under names of their own:\n" +
                                     (folder / "demo.hea").string() + " as " +
                                     (folder / "demo.hea.kept").string());
            EXPECT_EQ(read_bytes(folder / "demo.hea.kept"), edited);
        }
        EXPECT_EQ(fs::exists(folder / "demo.{Z}") && fs::exists(folder / "demo.{P}"), nothing);
        if (nothing) {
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
            ASSERT_EQ(m.size(), 2u);
            EXPECT_NE(m[0].text.find("Put them back?"), std::string::npos);
            EXPECT_EQ(read_bytes(folder / "demo.hea.kept"), edited);
            EXPECT_EQ(census.lost(folder), "");
        }
        EXPECT_EQ(read_bytes(folder / "demo.hea"), no ? edited : heads);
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
// Cancel, its default, keeps everything. A model with its lock file is asked as usual, with the
// same default.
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
        EXPECT_EQ(m[0].default_button, 3);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);
        // The same at an editor's opening, which does not open.
        ui_.calls.clear();
        w().click("Parameters_Starting_heads");
        m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text.ends_with(note), !locked) << m[0].text;
        EXPECT_EQ(m[0].default_button, 3);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_NE(state().Editor_State, 1);
    }
}

// A backup that came alone (from an archive, say) and another user's backup in a folder open to
// all: the question says that no record of this program binds what it asks about, names another
// user's backup with its owner and leaves it as it is (neither put back nor removed, whatever the
// answer; alone it is only named, and an editor's opening does not open over it). Yes puts the
// user's own backup back and keeps the present file as "<file>.kept"; No removes only the user's
// own; Cancel, the default, changes nothing. No version the folder held is lost but the user's own
// backup No removes.
TEST_F(ModelRecovery, ABackupNoRecordBindsIsPutBackOnlyWhereItIsTheUsersOwnKeepingThePresentFile) {
    constexpr uid_t kOther = 65534;
    const std::string other_words = test::user_words(kOther);
    enum Backups { Alone, OthersOnly, OthersBesideOwn };
    int i = 0;
    for (const Backups backups : {Alone, OthersOnly, OthersBesideOwn})
        for (const std::optional<MsgAnswer> answer :
             {std::optional(MsgAnswer::Yes), std::optional(MsgAnswer::No), std::optional(MsgAnswer::Cancel),
              std::optional<MsgAnswer>()}) {
            if (backups != Alone && ::geteuid() != 0) continue; // another user's file needs root
            if (backups == OthersOnly && answer) continue;      // nothing is asked
            const bool yes = answer == MsgAnswer::Yes, no = answer == MsgAnswer::No;
            SCOPED_TRACE(std::to_string(backups) + ", " +
                         (!answer ? "default"
                          : yes   ? "Yes"
                          : no    ? "No"
                                  : "Cancel"));
            const fs::path demo = demo_copy("n" + std::to_string(++i));
            const fs::path folder = demo.parent_path();
            // The user's own backup: of the heads (alone) or of the permeabilities (beside another
            // user's backup of the heads); values other than the file's own.
            const fs::path own_file = folder / (backups == Alone ? "demo.hea" : "demo.per");
            const fs::path own_backup = folder / (backups == Alone ? "demo.T10" : "demo.T1401");
            const std::string present = read_bytes(own_file);
            std::string earlier = present;
            earlier.back() = static_cast<char>(earlier.back() ^ 1);
            if (backups != OthersOnly) write_bytes(own_backup, earlier);
            std::string theirs = read_bytes(folder / "demo.hea");
            theirs.back() = static_cast<char>(theirs.back() ^ 2);
            if (backups != Alone) {
                fs::permissions(folder, fs::perms(01777));
                write_bytes(folder / "demo.T10", theirs);
                ASSERT_EQ(::chown((folder / "demo.T10").c_str(), kOther, kOther), 0);
            }
            const std::string theirs_named =
                (folder / "demo.T10").string() + " belongs to " + other_words +
                ": no record of this program binds it, so it is neither put back nor removed; it is kept.";
            Tree before = without_locks(tree_bytes(folder));
            before.erase("error.log");
            test::VersionCensus census = census_of(before);
            if (no) census.allow(earlier); // the user's own backup that No removes

            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(demo.string());
            if (answer) ui_.answer(*answer);
            w().click("file_open_model");
            ASSERT_EQ(state().Model_Path_Name, demo.string());
            EXPECT_EQ(census.lost(folder), "");
            const auto m = ui_.of_kind("message");
            if (backups != Alone) {
                EXPECT_EQ(read_bytes(folder / "demo.T10"), theirs);
            }
            if (backups == OthersOnly) {
                ASSERT_EQ(m.size(), 1u);
                EXPECT_EQ(m[0].text, theirs_named);
                EXPECT_EQ(m[0].buttons, MsgButtons::OK);
                // An editor's opening names it too, and does not open over it.
                ui_.calls.clear();
                w().click("Parameters_Starting_heads");
                const auto e = ui_.messages();
                ASSERT_EQ(e.size(), 1u);
                EXPECT_EQ(e[0].rfind(theirs_named + "\nThe editor of ", 0), 0u) << e[0];
                EXPECT_TRUE(e[0].ends_with(" does not open, so that nothing is written over " +
                                           (folder / "demo.T10").string() + "."))
                    << e[0];
                EXPECT_NE(state().Editor_State, 1);
                Tree after = without_locks(tree_bytes(folder));
                after.erase("error.log");
                EXPECT_EQ(after, before);
                continue;
            }
            ASSERT_EQ(m.size(), yes ? 2u : 1u);
            EXPECT_EQ(m[0].buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(m[0].default_button, 3);
            EXPECT_EQ(
                m[0].text.rfind(backups == Alone ? "An editing of " : theirs_named + "\nAn editing of ", 0),
                0u)
                << m[0].text;
            EXPECT_TRUE(m[0].text.ends_with(kQuestionEnd)) << m[0].text;
            // "Another user's" is said of another user's backup only.
            EXPECT_EQ(m[0].text.find("another user's"), std::string::npos) << m[0].text;
            EXPECT_EQ(m[0].text.find(" belongs to "),
                      backups == Alone ? std::string::npos : (folder / "demo.T10").string().size())
                << m[0].text;
            EXPECT_EQ(read_bytes(own_file), yes ? earlier : present);
            EXPECT_EQ(fs::exists(own_backup), !yes && !no);
            if (yes) {
                EXPECT_EQ(read_bytes(own_file.string() + ".kept"), present);
                EXPECT_EQ(m[1].text, "The present values were kept under names of their own:\n" +
                                         own_file.string() + " as " + own_file.string() + ".kept");
            } else if (!no) {
                Tree after = without_locks(tree_bytes(folder));
                after.erase("error.log");
                EXPECT_EQ(after, before);
            }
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
        // The heads are kept as "demo.hea.kept" the first time, and stand there the second.
        ASSERT_EQ(ui_.of_kind("message").size(), before == 04777 ? 2u : 1u) << before;
        EXPECT_EQ(read_bytes(folder / "demo.hea.kept"), heads) << before;
        EXPECT_EQ(read_bytes(folder / "demo.hea"), backup) << before;
        EXPECT_FALSE(fs::exists(folder / "demo.T10")) << before;
        struct stat st {};
        ASSERT_EQ(::stat((folder / "demo.hea").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, after) << before;
    }
}

} // namespace
