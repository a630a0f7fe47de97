// The backups of an editing kept with Leave Editor > Yes: a record that the editing was kept lets
// the next opening remove the backups left without a question, when the record is the user's own
// and binds each backup as it stands.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/arrays/found_backups.h"
#include "other_user.h"
#include "platform/change/journal_format.h"
#include "platform/scripted_ui.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace qx;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

// Leave Editor > Yes leaves a record that its editing was kept before the first backup goes: a
// program stopped between two removals leaves the record and the backups not yet removed, and the
// next opening removes them without a question, the record last. A backup that no record names is
// asked about as before.
TEST_F(CommandChanges, BackupsOfAKeptEditingGoWithoutAQuestion) {
    const fs::path demo = demo_copy("kept");
    const fs::path folder = demo.parent_path();
    const std::string heads = read_bytes(folder / "demo.hea");
    // The record's line of a backup as Leave Editor > Yes binds it.
    const auto bound = [&](int n) {
        struct stat st {};
        EXPECT_EQ(::lstat((folder / ("demo.T" + std::to_string(n))).c_str(), &st), 0);
        return std::to_string(n) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
               std::to_string(st.st_mtim.tv_sec) + " " + std::to_string(st.st_mtim.tv_nsec) + "\r\n";
    };
    // The record as this user's program writes it: "end" and its code under the user's key.
    const auto ours = [](const std::string& body) {
        return test::signed_record(body + "end\r\n", "demo.{K}", "\r\n");
    };
    write_bytes(folder / "demo.T10", heads);
    write_bytes(folder / "demo.{K}", ours("kept\r\n" + bound(10)));
    open(demo);
    EXPECT_EQ(said("did not end, or its backups"), 0);
    EXPECT_FALSE(fs::exists(folder / "demo.T10"));
    EXPECT_FALSE(fs::exists(folder / "demo.{K}"));
    EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);

    // A record of ours whose lines are none of ours removes nothing and says nothing of the
    // backup, which is asked about.
    write_bytes(folder / "demo.T10", heads);
    {
        const std::string record = ours("kept\r\n10\r\n../x\r\n");
        write_bytes(folder / "demo.{K}", record);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1);
        EXPECT_EQ(said("it is not a record of this program; it is kept."), 1);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
    }

    // A record of the user's own that binds the backup as it stands but is not ours (without our
    // code: what an earlier version, a copy or an archive left; or one others may write) removes
    // nothing, yet says that the editing was saved: the backup is never offered for a put-back over
    // the saved values, only a name of its own or its removal, Cancel the default.
    const std::string saved_words = (folder / "demo.{K}").string() + " records that an editing of " +
                                    (folder / "demo.hea").string() + " was saved; ";
    write_bytes(folder / "demo.T10", heads); // bound as it stands below; Cancel leaves it
    for (const auto& [record, why, mode] : std::vector<std::tuple<std::string, std::string, mode_t>>{
             {"kept\r\n" + bound(10), "it was not written by this program under your key", 0644},
             {"kept\r\n" + bound(10) + "end\r\n", "it was not written by this program under your key", 0644},
             {ours("kept\r\n" + bound(10)), "it may be written by other users", 0664}}) {
        write_bytes(folder / "demo.{K}", record);
        ASSERT_EQ(::chmod((folder / "demo.{K}").c_str(), mode), 0);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 0) << record;
        EXPECT_EQ(said("Put them back?"), 0) << record;
        EXPECT_EQ(said(saved_words + why), 1) << testing::PrintToString(ui_.messages());
        const auto q = ui_.of_kind("message");
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(q[0].default_button, 3);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads) << record;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
    }
    fs::remove(folder / "demo.{K}");

    // A record that names a backup by its number only, or binds another file under its name (a
    // backup of a later editing, the same inode number handed out again with another size or
    // time), removes nothing: the backup is the last copy of an editing that did not end.
    std::string other = heads; // written again later, of the same size
    other.back() = static_cast<char>(other.back() ^ 1);
    const std::string planted = ours("kept\r\n" + bound(10));
    for (const auto& [record, backup] : std::vector<std::pair<std::string, std::string>>{
             {ours("kept\r\n10\r\n"), heads},            // the number only
             {planted, other},                           // rewritten after it was bound
             {ours("kept\r\n10 1 2 3 4\r\n"), heads}}) { // another file
        write_bytes(folder / "demo.T10", backup);
        write_bytes(folder / "demo.{K}", record);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1) << record;
        EXPECT_EQ(said("records an editing that was saved"), 1) << record;
        EXPECT_EQ(read_bytes(folder / "demo.T10"), backup) << record;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
    }

    // Another user's record, binding the backup as it stands, decides nothing here: it is named
    // with whose program ends it, and the user's own backup is asked about as one no record binds.
    if (::geteuid() == 0) {
        write_bytes(folder / "demo.T10", heads);
        const std::string record = ours("kept\r\n" + bound(10));
        write_bytes(folder / "demo.{K}", record);
        ASSERT_EQ(::chown((folder / "demo.{K}").c_str(), 65534, 65534), 0);
        const std::string owner = test::user_words(65534);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1);
        EXPECT_EQ(said((folder / "demo.{K}").string() +
                       " records an editing that was saved, but it belongs to " + owner +
                       ": the program of " + owner + " ends it when that user opens the model; it is kept."),
                  1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
        fs::remove(folder / "demo.{K}");

        // Another user's journal that names the user's record, its change not running, decides
        // nothing of it: the record's saved editing is asked about as before (never held as a
        // change's that has not been settled), and the journal is named with whose it is.
        write_bytes(folder / "demo.T10", heads);
        const std::string unkeyed = "kept\r\n" + bound(10);
        write_bytes(folder / "demo.{K}", unkeyed);
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        const fs::path journal = folder / (".demo.qx1.journal." + id);
        const JournalEntry names_record =
            test::recorded_entry(folder / "demo.{K}", work_path(folder / "demo.{K}", WorkKind::Aside, id), {},
                                 folder / "demo.{K}");
        write_bytes(journal, journal_bytes(test::recorded_journal(demo, id, {names_record}), folder));
        ASSERT_EQ(::chown(journal.c_str(), 65534, 65534), 0);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("has not been settled"), 0) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(said(saved_words + "it was not written by this program under your key"), 1)
            << testing::PrintToString(ui_.messages());
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), unkeyed);
        EXPECT_EQ(said(journal.string() + " of a change to the files of the model " + demo.string() +
                       " belongs to " + owner),
                  1)
            << testing::PrintToString(ui_.messages());
        fs::remove(journal);
    }

    // A record binds each backup's bytes as well: a backup rewritten in place with every look as it
    // was (its inode number, its size, its time set back) is not the one kept, and is asked about.
    write_bytes(folder / "demo.T10", heads);
    write_bytes(folder / "demo.{K}", core::Kept_Record_Bytes({10}));
    {
        struct stat was {};
        ASSERT_EQ(::stat((folder / "demo.T10").c_str(), &was), 0);
        write_bytes(folder / "demo.T10", other);
        const timespec times[2] = {was.st_atim, was.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "demo.T10").c_str(), times, 0), 0);
        struct stat now {};
        ASSERT_EQ(::stat((folder / "demo.T10").c_str(), &now), 0);
        ASSERT_EQ(now.st_ino, was.st_ino);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1);
        EXPECT_EQ(read_bytes(folder / "demo.T10"), other);
    }

    // The program's own record counts whatever the umask it was written under.
    fs::remove(folder / "demo.{K}");
    write_bytes(folder / "demo.T10", heads);
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(demo.string()).answer(MsgAnswer::Yes); // the backup put back: the heads as they are
    w().click("file_open_model");
    write_bytes(folder / "demo.T10", heads);
    const mode_t umask_before = ::umask(002);
    core::Write_Kept_Record({10});
    ::umask(umask_before);
    struct stat st {};
    ASSERT_EQ(::stat((folder / "demo.{K}").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ui_.answers.clear();
    ui_.calls.clear();
    ui_.answer(demo.string());
    w().click("file_open_model");
    EXPECT_EQ(said("did not end, or its backups"), 0);
    EXPECT_FALSE(fs::exists(folder / "demo.T10"));
    EXPECT_FALSE(fs::exists(folder / "demo.{K}"));
}

using qx::test::Editing;
using qx::test::kEditings;
using qx::test::SettingsAt;

// `t` without the names the backups of a saved editing were given ("<file>.earlier").
CommandChanges::Tree without_earlier(CommandChanges::Tree t) {
    std::erase_if(t, [](const auto& e) { return e.first.ends_with(".earlier"); });
    return t;
}

// Property Zones and Flow Boundaries, a cell changed, Leave Editor > Yes cut short once its change
// ended (its earlier versions' second names gone, its journal then lost as a copy loses it):
// "demo.{K}" and the editing's backup are left, every file of the Yes new. The folder is opened
// under another settings folder (another machine of the user, a zip copy): the record's code does
// not check under this key, so it removes nothing, yet it says that the editing was saved. The
// backup is never offered for a put-back over the saved values: Yes gives it a name of its own
// ("<file>.earlier"), No removes it, Cancel, the default, changes nothing; an answer that leaves no
// backup of the editing removes the record too and says so, and the next opening says nothing.
// Each time the saved values stay at their names and no version of a file the folder held is lost
// but the backup No removes.
TEST_F(CommandChanges, AKeptEditingOpenedUnderAnotherKeyKeepsItsSavedValues) {
    for (const Editing& ed : kEditings) {
        const test::Command& c = test::command_named(ed.command);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, 4);
        const Outcomes o = outcomes(c, "k" + stem);
        ASSERT_FALSE(HasFatalFailure());
        for (const std::optional<MsgAnswer> answer :
             {std::optional(MsgAnswer::Yes), std::optional(MsgAnswer::No), std::optional(MsgAnswer::Cancel),
              std::optional<MsgAnswer>()}) {
            const bool yes = answer == MsgAnswer::Yes, no = answer == MsgAnswer::No;
            const std::string name = !answer ? "default" : yes ? "yes" : no ? "no" : "cancel";
            SCOPED_TRACE(name);
            const fs::path model = prepared_copy(c, "k" + stem + name);
            const fs::path folder = model.parent_path();
            // Killed once its change ended (every earlier version's second name gone), at the removal of
            // its journal; the journal then goes as a copy without it loses it.
            bool armed = false;
            ASSERT_TRUE(test::killed_when(
                [&] {
                    if (!armed || !fs::exists(folder / "demo.{K}")) return false;
                    bool journal = false;
                    for (const auto& e : fs::directory_iterator(folder)) {
                        const std::string n = e.path().filename().string();
                        if (n.find(".old.") != std::string::npos) return false;
                        journal = journal || n.starts_with(".demo.qx1.journal.");
                    }
                    return journal;
                },
                [&] {
                    // A program of another machine of the user's: what it left is not this host's.
                    Work_Host_Override = "another_machine";
                    open(model);
                    armed = true;
                    run(c);
                }));
            for (const auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string().starts_with(".demo.qx1.journal.")) fs::remove(e.path());
            ASSERT_TRUE(fs::exists(folder / ed.backup));
            const std::string saved = read_bytes(folder / ed.file), earlier = read_bytes(folder / ed.backup);
            ASSERT_TRUE(saved != earlier);
            ASSERT_TRUE(saved == o.new_files.at(ed.file));
            Tree before = files_of(model);
            test::VersionCensus census;
            for (const auto& [file, bytes] : before)
                if (!file.ends_with("/") && !file.ends_with(".{K}")) census.add(bytes, file);
            if (no) census.allow(earlier); // the backup the user's No removes

            const SettingsAt elsewhere(models / ("settings_" + stem + name));
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(model.string());
            if (answer) ui_.answer(*answer);
            // The model left open on that machine is taken over, and each notice read.
            ui_.while_asked = [&](const ScriptedUi::Call& call) {
                if (call.text.find(" was opened in the program on host ") != std::string::npos)
                    ui_.answers.push_front(MsgAnswer::Yes);
                else if (call.buttons == MsgButtons::OK)
                    ui_.answers.push_front(MsgAnswer::OK);
            };
            w().click("file_open_model");
            ui_.while_asked = nullptr;
            ASSERT_EQ(core::state().Model_Path_Name, model.string())
                << testing::PrintToString(ui_.messages());
            EXPECT_EQ(census.lost(folder), "");
            const auto m = ui_.of_kind("message");
            const auto q = std::find_if(
                m.begin(), m.end(), [](const auto& call) { return call.buttons == MsgButtons::YesNoCancel; });
            ASSERT_NE(q, m.end()) << testing::PrintToString(ui_.messages());
            const std::string record = (folder / "demo.{K}").string();
            EXPECT_EQ(q->text.rfind(record + " records that an editing of " + (folder / ed.file).string() +
                                        " was saved; it was not written by this program under your key",
                                    0),
                      0u)
                << q->text;
            EXPECT_NE(q->text.find((folder / ed.backup).string() + " (last written 2"), std::string::npos)
                << q->text;
            EXPECT_NE(
                q->text.find(" holds the values from before that editing, which are not put back over the "
                             "saved values. Give it a name of its own?\nYes names it <file>.earlier, where "
                             "the earlier values stay for you, and removes " +
                             record + ". No removes the backup for good, and " + record +
                             " with it. Cancel changes nothing and asks again at the next opening."),
                std::string::npos)
                << q->text;
            EXPECT_EQ(q->default_button, 3);
            EXPECT_EQ(said("did not end, or its backups"), 0);
            // All new, the saved values at their names: the backup is never put back.
            const Tree after = files_of(model);
            EXPECT_TRUE(read_bytes(folder / ed.file) == saved) << ed.file << " is not saved";
            EXPECT_EQ(fs::exists(folder / ed.backup), !yes && !no);
            EXPECT_EQ(fs::exists(folder / "demo.{K}"), !yes && !no);
            const std::string ended =
                record +
                ", the record that the editing was saved, was removed: no backup of that editing is left.";
            if (yes) {
                const fs::path named = folder / (std::string(ed.file) + ".earlier");
                EXPECT_TRUE(read_bytes(named) == earlier) << named;
                EXPECT_EQ(said("The values from before the saved editing were given names of their own:\n" +
                               (folder / ed.backup).string() + " as " + named.string() + "\n" + ended),
                          1)
                    << testing::PrintToString(ui_.messages());
            } else if (no) {
                EXPECT_EQ(said(ended), 1) << testing::PrintToString(ui_.messages());
            } else {
                EXPECT_EQ(after, before);
                continue;
            }
            EXPECT_EQ(differing(without_earlier(after), without_locks(o.new_files)), "");
            // The record went with the answer: the next opening says nothing.
            open(model);
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
            EXPECT_EQ(files_of(model), after);
        }
    }
}

// Property Zones and Flow Boundaries, Leave Editor > Yes killed before each step of its change's
// end (an earlier version's second name gone while every file holds its new version), the journal
// standing, and the folder opened under another settings folder, every question answered Yes: the
// change only goes forward, whatever record the opening meets, and its editing's backup is never
// put back beside the record that says the editing was saved. Every file is new, the saved values
// at their names (the edited values stand in some file); the next opening says nothing. So too
// where the change's journal outlived the editing's end.
TEST_F(CommandChanges, AKeptEditingStoppedInItsEndUnderAnotherKeyStaysSaved) {
    for (const Editing& ed : kEditings) {
        const test::Command& c = test::command_named(ed.command);
        SCOPED_TRACE(c.name);
        const std::string stem = std::string(c.name).substr(0, 4);
        const Outcomes o = outcomes(c, "e" + stem);
        ASSERT_FALSE(HasFatalFailure());
        const fs::path counted = prepared_copy(c, "e" + stem + "_steps");
        open(counted);
        const std::vector<ChangeStep> kinds = test::change_steps([&] { run(c); });
        const int end = test::end_begins(kinds), last = static_cast<int>(kinds.size());
        ASSERT_GT(end, 1);
        int kills = 0;
        for (int step = end + 1;; ++step) {
            ASSERT_LT(step, 200) << "no end of the change's steps";
            SCOPED_TRACE("killed at step " + std::to_string(step));
            const fs::path model = prepared_copy(c, "e" + stem + std::to_string(step));
            const fs::path folder = model.parent_path();
            if (!test::killed_at_step_after(
                    step, [&] { open(model); }, [&] { run(c); }))
                break;
            ++kills;
            // The edited values must stand in some file after the opening.
            const test::VersionCensus census = edited_values(model);
            const SettingsAt elsewhere(models / ("settings_e" + stem + std::to_string(step)));
            ui_.while_asked = [&](const ScriptedUi::Call& call) {
                ui_.answers.push_front(call.buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Yes);
            };
            const Tree got = opened(model);
            ui_.while_asked = nullptr;
            ASSERT_EQ(core::state().Model_Path_Name, model.string())
                << testing::PrintToString(ui_.messages());
            EXPECT_EQ(census.lost(folder), "") << testing::PrintToString(ui_.messages());
            EXPECT_EQ(said("did not end, or its backups"), 0) << testing::PrintToString(ui_.messages());
            EXPECT_TRUE(read_bytes(folder / ed.file) == o.new_files.at(ed.file))
                << ed.file << " is not saved";
            EXPECT_EQ(differing(without_earlier(without_locks(got)), without_locks(o.new_files)), "")
                << testing::PrintToString(ui_.messages());
            open(model);
            EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
        }
        EXPECT_GE(kills, 1);
        // The end's last step, the journal's removal, fails: the save is reported as made, and the
        // editing's end then removes its backup and its record. The next opening, under this key,
        // finishes the change without a word: the record the editing's end removed was in place.
        SCOPED_TRACE("the journal's removal failing");
        const fs::path model = prepared_copy(c, "e" + stem + "_journal");
        const fs::path folder = model.parent_path();
        open(model);
        {
            test::ChangeStepFaults fail(last);
            run(c);
        }
        const auto journals = [&] {
            int n = 0;
            for (const auto& e : fs::directory_iterator(folder))
                if (const auto w = parse_work_name(e.path().filename().string());
                    w && w->kind == WorkKind::Journal)
                    ++n;
            return n;
        };
        ASSERT_EQ(journals(), 1) << "the journal's removal did not fail";
        EXPECT_FALSE(fs::exists(folder / "demo.{K}"));
        EXPECT_FALSE(fs::exists(folder / ed.backup));
        const Tree got = opened(model);
        ASSERT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
        EXPECT_EQ(differing(without_locks(got), without_locks(o.new_files)), "");
        EXPECT_EQ(journals(), 0);
    }
}

} // namespace
