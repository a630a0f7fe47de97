// The answer to the question about backups found at Open Model is about the files as they were
// found: a zone working copy or a backup that changes while the question is open, or between the
// answer's looks at it, is kept and named.

#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "common/version_census.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/change/steps.h"
#include "platform/runtime_error.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using ModelRecovery = test::ModelRecoveryTest;

// A zone working copy that the model holds anyway goes with the answer about the backups found at
// Open Model, but only while it still is one and is the very file seen before the question: a copy
// changed meanwhile (other zones, another file of the same bytes) or one the model no longer holds
// (its zone file saved anew) is left for the next opening.
TEST_F(ModelRecovery, AZoneCopyChangedWhileTheBackupsAreAskedAboutIsKept) {
    const fs::path demo = demo_copy("m");
    const fs::path folder = demo.parent_path();
    open(demo);
    const fs::path zone_file = folder / ("demo" + state().Array_Extension(110));
    const fs::path copy = folder / "demo.{Z}";
    const std::string heads = read_bytes(folder / "demo.hea");
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        const char* left; // the copy's bytes after the answer; nullptr: removed
    } rows[] = {
        {"unchanged", [] {}, nullptr},
        {"other zones", [&] { write_bytes(copy, "zones drawn meanwhile"); }, "zones drawn meanwhile"},
        {"the zone file saved anew", [&] { write_bytes(zone_file, "zones saved meanwhile"); },
         "zones of the heads"},
        {"another file of the same bytes",
         [&] {
             write_bytes(folder / "other", "zones of the heads");
             fs::rename(folder / "other", copy);
         },
         "zones of the heads"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        write_bytes(zone_file, "zones of the heads");
        write_bytes(copy, "zones of the heads");
        write_bytes(folder / "demo.T10", heads);
        ui_.answers.clear();
        ui_.calls.clear();
        ui_.answer(demo.string()).answer(MsgAnswer::No);
        ui_.while_asked = [&](const ScriptedUi::Call&) { row.meanwhile(); };
        w().click("file_open_model");
        ui_.while_asked = nullptr;
        EXPECT_EQ(state().Model_Path_Name, demo.string());
        ASSERT_EQ(ui_.of_kind("message").size(), 1u);
        EXPECT_FALSE(fs::exists(folder / "demo.T10"));
        if (row.left)
            EXPECT_EQ(read_bytes(copy), row.left);
        else
            EXPECT_FALSE(fs::exists(copy));
        fs::remove(copy);
    }
    fs::remove(zone_file);
}

// The answer to the opening's question is about the backups as they were found: a backup put in
// the place of one while the question is open (another editing's, of the same size), or after the
// answer's first look at it, between that look and the read, is neither put back nor removed, and
// is named. A backup whose look fails is named with the look's failure and kept. One replaced as it
// is first looked at is judged as the file that look found: of another size, it is not asked about.
TEST_F(ModelRecovery, ABackupReplacedWhileItIsAskedAboutIsKept) {
    const fs::path demo = demo_copy("m");
    const fs::path folder = demo.parent_path();
    const std::string heads = read_bytes(folder / "demo.hea");
    std::string other = heads, third = heads;
    other.back() = static_cast<char>(other.back() ^ 1);
    third.back() = static_cast<char>(third.back() ^ 2);
    enum When { Never, WhileAsked, AfterTheFirstLook, LookFails, AtTheFirstSight };
    static fs::path backup;
    static int looks_after_answer = -1; // -1: not answered yet
    static std::function<void()> at_second_look;
    static bool look_fails = false;
    static std::string at_first_sight; // what takes the backup's place as it is first looked at
    backup = folder / "demo.T10";
    struct Unhook {
        ~Unhook() {
            File_Look_Hook = nullptr;
            at_second_look = nullptr;
        }
    } unhook;
    File_Look_Hook = [](const fs::path& p) {
        if (p != backup) return 0;
        if (looks_after_answer < 0) {
            if (!at_first_sight.empty()) {
                write_bytes(backup.parent_path() / "later", at_first_sight);
                fs::rename(backup.parent_path() / "later", backup);
                at_first_sight.clear();
            }
            return 0;
        }
        if (look_fails) return EIO;
        if (++looks_after_answer == 2 && at_second_look) at_second_look();
        return 0;
    };
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        for (const When when : {Never, WhileAsked, AfterTheFirstLook, LookFails, AtTheFirstSight}) {
            // No makes one look only, just before the removal.
            if (answer == MsgAnswer::No && (when == AfterTheFirstLook || when == AtTheFirstSight)) continue;
            SCOPED_TRACE(std::string(answer == MsgAnswer::Yes ? "Yes" : "No") + ", case " +
                         std::to_string(when));
            write_bytes(folder / "demo.T10", heads);
            write_bytes(folder / "demo.hea", other);
            const std::string replacement = when == AfterTheFirstLook ? third : other;
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(demo.string())
                .answer(when == AtTheFirstSight ? MsgAnswer::OK : answer)
                .answer(MsgAnswer::OK);
            look_fails = when == LookFails;
            const std::string unfitting = heads + std::string(16, '\7'); // not whole blocks of this grid
            // Every version must stand somewhere after the answer, the test's own replacements too,
            // but the backup that No removes or the test replaces.
            test::VersionCensus census;
            for (const auto& [name, bytes] : without_locks(tree_bytes(folder)))
                if (name != "error.log" && !name.ends_with("/")) census.add(bytes, name);
            census.add(when == AtTheFirstSight ? unfitting : replacement, "the replacement");
            if (answer == MsgAnswer::No || (when != Never && when != LookFails)) census.allow(heads);
            if (when == AtTheFirstSight) at_first_sight = unfitting;
            at_second_look = [&] {
                if (when != AfterTheFirstLook) return;
                write_bytes(folder / "later", third);
                fs::rename(folder / "later", folder / "demo.T10");
            };
            looks_after_answer = -1;
            ui_.while_asked = [&](const ScriptedUi::Call& c) {
                if (c.text.find("did not end") == std::string::npos) return;
                looks_after_answer = 0;
                if (when != WhileAsked) return;
                write_bytes(folder / "later", other);
                fs::rename(folder / "later", folder / "demo.T10");
            };
            w().click("file_open_model");
            ui_.while_asked = nullptr;
            looks_after_answer = -1;
            const auto messages = ui_.of_kind("message");
            if (when == AtTheFirstSight) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_NE(
                    messages[0].text.find("demo.T10 does not fit the grid of this model; it is not put back "
                                          "and is kept."),
                    std::string::npos)
                    << messages[0].text;
                EXPECT_EQ(read_bytes(folder / "demo.T10"), unfitting);
                EXPECT_EQ(read_bytes(folder / "demo.hea"), other);
            } else if (when == LookFails) {
                ASSERT_EQ(messages.size(), 2u);
                EXPECT_NE(messages[1].text.find(std::string(error_text(75)) + ": " +
                                                (folder / "demo.T10").string()),
                          std::string::npos)
                    << messages[1].text;
                EXPECT_EQ(messages[1].text.find("changed"), std::string::npos) << messages[1].text;
                EXPECT_EQ(read_bytes(folder / "demo.T10"), heads);
                EXPECT_EQ(read_bytes(folder / "demo.hea"), other);
            } else if (when != Never) {
                ASSERT_EQ(messages.size(), 2u);
                EXPECT_NE(messages[1].text.find("demo.T10 changed while the question was open; it is kept."),
                          std::string::npos)
                    << messages[1].text;
                EXPECT_EQ(read_bytes(folder / "demo.T10"), replacement);
                EXPECT_EQ(read_bytes(folder / "demo.hea"), other);
            } else {
                // Yes keeps the heads it replaces, and says so.
                EXPECT_EQ(messages.size(), answer == MsgAnswer::Yes ? 2u : 1u);
                EXPECT_FALSE(fs::exists(folder / "demo.T10"));
                EXPECT_EQ(read_bytes(folder / "demo.hea"), answer == MsgAnswer::Yes ? heads : other);
            }
            EXPECT_EQ(census.lost(folder), "");
            // Nothing is kept where nothing was written over.
            EXPECT_EQ(fs::exists(folder / "demo.hea.kept"), answer == MsgAnswer::Yes && when == Never);
            if (fs::exists(folder / "demo.hea.kept")) {
                EXPECT_EQ(read_bytes(folder / "demo.hea.kept"), other);
            }
            fs::remove(folder / "demo.T10");
            fs::remove(folder / "demo.hea.kept");
        }
    }
}

// On a disk that makes inode numbers up (a stick through its FUSE driver) looks cannot tell a
// backup from another file of its size and time: the answer to the question at Open Model is about
// the bytes seen before it as well. Such a file put in the backup's place while the question is
// open is neither put back nor removed, and is named; the backup itself, unchanged, is put back
// (Yes) or removed (No).
TEST_F(ModelRecovery, ABackupReplacedByAFileThatLooksAlikeIsKeptWhereLooksCannotTell) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const fs::path source = models / "stick_src";
    fs::create_directories(source);
    test::FuseMount stick(source, models / "stick", test::FuseOptions::exfat_stick());
    ASSERT_EQ(stick.failure, "");
    const fs::path folder = stick.point / "m", below = source / "m", demo = folder / "demo.qx1";
    copy_demo(folder);
    const std::string heads = read_bytes(folder / "demo.hea");
    std::string other = heads, edited = heads;
    other.back() = static_cast<char>(other.back() ^ 1);
    edited.back() = static_cast<char>(edited.back() ^ 2);
    // Given beneath the mount, which keeps it: the stick shows it in whole seconds.
    const auto at_one_time = [](const fs::path& p) {
        const timespec t[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
    };
    for (const MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No})
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(answer == MsgAnswer::Yes ? "Yes" : "No") +
                         (replaced ? ", replaced" : ""));
            write_bytes(folder / "demo.hea", edited);
            write_bytes(below / "demo.T10", heads);
            at_one_time(below / "demo.T10");
            ui_.answers.clear();
            ui_.calls.clear();
            ui_.answer(demo.string()).answer(answer).answer(MsgAnswer::OK);
            ui_.while_asked = [&](const ScriptedUi::Call& c) {
                if (!replaced || c.text.find("did not end") == std::string::npos) return;
                write_bytes(below / "later", other);
                at_one_time(below / "later");
                fs::rename(below / "later", below / "demo.T10");
            };
            w().click("file_open_model");
            ui_.while_asked = nullptr;
            ASSERT_EQ(state().Model_Path_Name, demo.string());
            const auto messages = ui_.messages();
            if (replaced) {
                ASSERT_EQ(messages.size(), 2u) << testing::PrintToString(messages);
                EXPECT_NE(messages[1].find("demo.T10 changed while the question was open; it is kept."),
                          std::string::npos)
                    << messages[1];
                EXPECT_EQ(read_bytes(folder / "demo.T10"), other);
                EXPECT_EQ(read_bytes(folder / "demo.hea"), edited);
                fs::remove(below / "demo.T10");
            } else {
                // Yes keeps the edited heads (moved, where the disk takes no links), and says so.
                EXPECT_EQ(messages.size(), answer == MsgAnswer::Yes ? 2u : 1u)
                    << testing::PrintToString(messages);
                EXPECT_FALSE(fs::exists(folder / "demo.T10"));
                EXPECT_EQ(read_bytes(folder / "demo.hea"), answer == MsgAnswer::Yes ? heads : edited);
                if (answer == MsgAnswer::Yes) {
                    EXPECT_EQ(read_bytes(folder / "demo.hea.kept"), edited);
                }
                fs::remove(below / "demo.hea.kept");
            }
        }
#endif
}

} // namespace
