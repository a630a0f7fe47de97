// The backups of an editing kept with Leave Editor > Yes: a record that the editing was kept lets
// the next opening remove the backups left without a question, when the record is the user's own
// and binds each backup as it stands.

#include "command_changes_fixture.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/arrays/found_backups.h"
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
#include <utility>
#include <vector>

using namespace qx;
using qx::test::CommandChanges;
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

    // A record that is not ours removes nothing, and the backup is asked about: one whose lines
    // are none of ours, and one without our code (what an earlier version, a copy or an archive
    // left), though it binds the backup as it stands.
    write_bytes(folder / "demo.T10", heads);
    for (const auto& [record, why] : std::vector<std::pair<std::string, std::string>>{
             {ours("kept\r\n10\r\n../x\r\n"), "it is not a record of this program; it is kept."},
             {"kept\r\n" + bound(10), "it was not written by this program under your key"},
             {"kept\r\n" + bound(10) + "end\r\n", "it was not written by this program under your key"}}) {
        write_bytes(folder / "demo.T10", heads);
        write_bytes(folder / "demo.{K}", record);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1) << record;
        EXPECT_EQ(said(why), 1) << record;
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads) << record;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record);
    }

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

    // Only the user's own record decides: one that others may write, or another user's, binding
    // the backup as it stands, removes nothing, and the backup is asked about.
    struct Foreign {
        const char* what;
        std::function<bool(const fs::path&)> make; // false: it cannot be made here
    };
    const Foreign foreign[] = {
        {"group-writable", [](const fs::path& r) { return ::chmod(r.c_str(), 0664) == 0; }},
        {"another user's",
         [](const fs::path& r) { return ::geteuid() == 0 && ::chown(r.c_str(), 65534, 65534) == 0; }},
    };
    for (const Foreign& f : foreign) {
        write_bytes(folder / "demo.T10", heads);
        const std::string record = ours("kept\r\n" + bound(10));
        write_bytes(folder / "demo.{K}", record);
        if (!f.make(folder / "demo.{K}")) continue; // another user's needs root
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::Cancel);
        w().click("file_open_model");
        EXPECT_EQ(said("did not end, or its backups"), 1) << f.what;
        EXPECT_EQ(said("it is not this user's own; it is kept."), 1) << f.what;
        EXPECT_EQ(read_bytes(folder / "demo.T10"), heads) << f.what;
        EXPECT_EQ(read_bytes(folder / "demo.{K}"), record) << f.what;
        fs::remove(folder / "demo.{K}");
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

// Property Zones, a cell changed, Leave Editor > Yes cut short once its change ended (its earlier
// versions' second names gone, its journal then lost as a copy loses it): "demo.{K}" and
// "demo.T1403" are left. The folder
// is opened under another settings folder (another machine of the user, a zip copy): the record's
// code does not check under this key, so it decides nothing and is named, and the backup is asked
// about as one no record of ours binds, Cancel the default. Yes puts the old zone map back and keeps
// the saved one as "demo.mds.kept"; No removes the backup; Cancel and the default change nothing.
// Each time no version the folder held is lost but the backup No removes.
TEST_F(CommandChanges, AKeptEditingOpenedUnderAnotherKeyKeepsTheSavedZoneMapOnYes) {
    const test::Command& c = test::command_named("property zones");
    struct SettingsAt {
        std::string saved;
        explicit SettingsAt(const fs::path& folder) {
            saved = std::getenv("XDG_CONFIG_HOME");
            fs::create_directories(folder);
            ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        }
        ~SettingsAt() { ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1); }
    };
    for (const std::optional<MsgAnswer> answer :
         {std::optional(MsgAnswer::Yes), std::optional(MsgAnswer::No), std::optional(MsgAnswer::Cancel),
          std::optional<MsgAnswer>()}) {
        const bool yes = answer == MsgAnswer::Yes, no = answer == MsgAnswer::No;
        const std::string name = !answer ? "default" : yes ? "yes" : no ? "no" : "cancel";
        SCOPED_TRACE(name);
        const fs::path model = prepared_copy(c, "k" + name);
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
        ASSERT_TRUE(fs::exists(folder / "demo.T1403"));
        const std::string saved = read_bytes(folder / "demo.mds"),
                          earlier = read_bytes(folder / "demo.T1403");
        ASSERT_NE(saved, earlier);
        Tree before = files_of(model);
        test::VersionCensus census;
        for (const auto& [file, bytes] : before)
            if (!file.ends_with("/")) census.add(bytes, file);
        if (no) census.allow(earlier); // the backup the user's No removes

        const SettingsAt elsewhere(models / ("settings_" + name));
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
        ASSERT_EQ(core::state().Model_Path_Name, model.string()) << testing::PrintToString(ui_.messages());
        EXPECT_EQ(census.lost(folder), "");
        const auto m = ui_.of_kind("message");
        const auto q = std::find_if(m.begin(), m.end(),
                                    [](const auto& call) { return call.buttons == MsgButtons::YesNoCancel; });
        ASSERT_NE(q, m.end()) << testing::PrintToString(ui_.messages());
        EXPECT_NE(q->text.find((folder / "demo.{K}").string() +
                               " records an editing that was saved, but it was not written by this program "
                               "under your key"),
                  std::string::npos)
            << q->text;
        EXPECT_NE(q->text.find((folder / "demo.T1403").string() + " (last written 2"), std::string::npos)
            << q->text;
        EXPECT_NE(q->text.find("No record of this program binds this backup"), std::string::npos) << q->text;
        EXPECT_EQ(read_bytes(folder / "demo.mds"), yes ? earlier : saved);
        EXPECT_EQ(fs::exists(folder / "demo.T1403"), !yes && !no);
        EXPECT_TRUE(fs::exists(folder / "demo.{K}")); // not ours: it decides nothing
        if (yes) {
            EXPECT_EQ(read_bytes(folder / "demo.mds.kept"), saved);
            EXPECT_EQ(said("The present values were kept under names of their own:\n" +
                           (folder / "demo.mds").string() + " as " + (folder / "demo.mds.kept").string()),
                      1);
        } else if (!no) {
            EXPECT_EQ(files_of(model), before);
        }
    }
}

} // namespace
