// Commands of the table killed at every step with the model on a FUSE mount that is remounted before
// the next opening: on disks that make inode numbers up, refuse links or show every file 0777, the
// opening finds each command's files all old or all new.

#include "command_changes_fixture.h"
#include "common/fuse_mount.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

using namespace qx;
using qx::test::Command;
using qx::test::command_named;
using qx::test::CommandChanges;
using qx::test::model_names;

namespace fs = std::filesystem;

namespace {

// Commands of one file and of many, an editor's among them, and one whose files trade names.
const char* const kDiskRows[] = {"layer type", "stress periods", "rock composition individually",
                                 "mesh size"};

// A model on a FUSE mount, remounted between the kill and the opening (new made-up inode numbers
// for every file and folder, and a new device): the opening finds each command's files all old or
// all new, on a disk that makes numbers up, one that refuses links (where no name of a file the
// change keeps is ever without it) and one that shows every file 0777.
TEST_F(CommandChanges, AKilledCommandOnADiskThatMakesNumbersUpLeavesItsFilesAllOldOrAllNew) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Disk {
        const char* name;
        test::FuseOptions options;
    };
    const Disk disks[] = {
        {"made-up numbers", {}}, {"no links", {false, true}}, {"all modes", {false, false, true}}};
    int row = 0;
    for (const char* name : kDiskRows) {
        const Command& c = command_named(name);
        SCOPED_TRACE(c.name);
        const std::string stem = "d" + std::to_string(++row);
        const Outcomes o = outcomes(c, stem);
        ASSERT_FALSE(HasFatalFailure());
        // The names a change keeps: none of them may be without its file at any step where links
        // are refused.
        std::set<std::string> kept;
        const std::set<std::string> after = model_names(o.new_files);
        for (const std::string& n : model_names(o.old_files))
            if (after.contains(n)) kept.insert(n);
        for (const Disk& disk : disks) {
            SCOPED_TRACE(disk.name);
            const std::string tag = stem + (disk.options.no_link ? "n" : disk.options.all_modes ? "m" : "p");
            const fs::path source = models / ("src_" + tag);
            fs::create_directories(source);
            test::FuseMount mount(source, models / ("mnt_" + tag), disk.options);
            ASSERT_EQ(mount.failure, "");
            KillSetUp at{[&](int step) {
                             const std::string folder = "src_" + tag + "/s" + std::to_string(step);
                             const fs::path model = prepared_copy(c, folder);
                             return mount.point / ("s" + std::to_string(step)) / model.filename();
                         },
                         [&] { ASSERT_TRUE(mount.remount()) << mount.failure; }};
            if (disk.options.no_link)
                at.in_child = [&kept](const fs::path& model) {
                    std::string missing;
                    for (const std::string& n : kept) {
                        struct stat st {};
                        if (::lstat((model.parent_path() / n).c_str(), &st) != 0) missing += " " + n;
                    }
                    return missing.empty() ? missing : "without their files:" + missing;
                };
            const KillCounts n = kill_at_every_step(c, o, at);
            std::printf("%s on a disk with %s: %d kills, %d opened old, %d opened new, %d refused\n", c.name,
                        disk.name, n.kills, n.old_seen, n.new_seen, n.refused);
            EXPECT_EQ(n.refused, 0);
            EXPECT_GE(n.old_seen, 2);
            EXPECT_GE(n.new_seen, 1);
        }
    }
#endif
}

} // namespace
