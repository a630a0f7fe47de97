// Commands of one file and of many, ones whose files trade names, the grid refinement and Save As
// onto an older model, killed at every step of their change (the halves of the copies that keep the
// old files included) on the stand-ins of an exFAT and a FAT32 stick, every file of the model alike
// in its second: with the stick put back, the model opens all old or all new, without a refusal
// and with no work file.

#include "stick_commands_fixture.h"

#include "core/arrays/dataset_layout.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

using namespace qx;
using qx::test::Command;
using qx::test::kStickDisks;
using qx::test::read_bytes;
using qx::test::StickCommands;
using qx::test::StickDisk;
using qx::test::write_bytes;

namespace {

const std::string kKilledCommands[] = {"layer type", "stress periods", "rock composition individually",
                                       "rock composition, a mineral removed"};

// The name of a test of `name` on `disk`, in the letters a test's name takes.
std::string row_name(const std::string& name, const StickDisk& disk) {
    std::string row = name + "_on_" + disk.tag;
    for (char& ch : row)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return row;
}

void print_counts(const char* what, const StickDisk& disk, const std::string& steps,
                  const StickCommands::StickKills& n) {
    std::printf("%s on %s%s: %d kills, %d opened old, %d opened new, %d refused", what, disk.name,
                steps.c_str(), n.kills, n.old_seen, n.new_seen, n.refused);
    if (n.ended) std::printf("; %d files of the run that ended shown as their old versions", n.alike);
    std::printf("\n");
}

struct StickCommandKills : StickCommands,
                           ::testing::WithParamInterface<std::tuple<std::string, StickDisk>> {};

TEST_P(StickCommandKills, OpenAllOldOrAllNew) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [name, disk] = GetParam();
    const Command& c = test::stick_command(name);
    const Outcomes o = stick_outcomes(c, "ref");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(o.changed.size(), c.files);
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const StickKills n = kill_on_stick(c, o);
    print_counts(c.name, disk, "", n);
    EXPECT_EQ(n.refused, 0);
    EXPECT_TRUE(n.ended);
    EXPECT_GE(n.old_seen, 2);
    EXPECT_GE(n.new_seen, 1);
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickCommandKills,
                         ::testing::Combine(::testing::ValuesIn(kKilledCommands),
                                            ::testing::ValuesIn(kStickDisks)),
                         [](const auto& info) {
                             return row_name(std::get<0>(info.param), std::get<1>(info.param));
                         });

// The refinement builds its datasets through the stick for seconds before its change begins: its
// table runs in parts of kRefinementPart steps, the last part to the end of the change.
constexpr int kRefinementPart = 10;
constexpr int kRefinementParts = 10;

struct StickRefinementKills : StickCommands, ::testing::WithParamInterface<std::tuple<StickDisk, int>> {};

TEST_P(StickRefinementKills, OpenAllOldOrAllNew) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [disk, part] = GetParam();
    const Command& c = test::stick_command("grid refinement");
    const Outcomes o = stick_outcomes(c, "ref");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(o.changed.size(), 10u);
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const test::TablePart p = test::table_part(part, kRefinementPart, kRefinementParts);
    const StickKills n = kill_on_stick(c, o, p.first, p.last);
    print_counts(c.name, disk, p.words, n);
    EXPECT_EQ(n.refused, 0);
    if (part == 0) {
        EXPECT_GE(n.old_seen, 2);
    }
    if (p.last == 0) {
        EXPECT_TRUE(n.ended);
        EXPECT_GE(n.new_seen, 1);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickRefinementKills,
                         ::testing::Combine(::testing::ValuesIn(kStickDisks),
                                            ::testing::Range(0, kRefinementParts)),
                         [](const auto& info) {
                             return row_name("part " + std::to_string(std::get<1>(info.param)),
                                             std::get<0>(info.param));
                         });

// Save As of the demo model (on a local disk) onto an older model of the name "Copy" in a folder
// of the stick: the older model's files of one size with the new ones and of one second, two of
// its datasets of other values, and a file of its stem that the demo model has not, which goes.
struct StickSaveAsKills : StickCommands, ::testing::WithParamInterface<std::tuple<StickDisk, int>> {
    // The older model "Copy" in `folder`.
    static void older_copy(const fs::path& folder) {
        copy_demo(folder, "Copy");
        for (const char* extension : {".por", ".hea"}) {
            const fs::path file = folder / ("Copy" + std::string(extension));
            std::string bytes = read_bytes(file);
            const float other = 0.125f;
            std::memcpy(bytes.data() + core::dataset::kHeadBytes, &other, sizeof other);
            write_bytes(file, bytes);
        }
        write_bytes(folder / "Copy.sip", "settings of the older copy");
    }
    // Opens `source` and saves it as the model "Copy" of `folder`, replacing the older one.
    void save_as_copy(const fs::path& source, const fs::path& folder, bool opened = false) {
        if (!opened) open(source);
        ui_.answer((folder / "Copy").string());
        ui_.answer(MsgAnswer::Yes); // replace the older model
        w().click("file_save_model_as");
    }
    // What the next opening finds of the older model, and of it once Save As has ended.
    Outcomes save_as_outcomes() {
        Outcomes o;
        older_copy(models / "sa_old");
        o.old_files = opened_tree(models / "sa_old" / "Copy.qx1");
        older_copy(models / "sa_new");
        save_as_copy(demo_copy("sa_src"), models / "sa_new");
        o.new_files = opened_tree(models / "sa_new" / "Copy.qx1");
        for (const auto& [name, bytes] : o.new_files)
            if (!o.old_files.contains(name) || o.old_files.at(name) != bytes) o.changed.push_back(name);
        for (const auto& [name, bytes] : o.old_files)
            if (!o.new_files.contains(name)) o.changed.push_back(name);
        return o;
    }
    // Save As killed before each step of its change from `first` to `last` (0: to the end), each
    // time onto a fresh older model on the stick; the model "Copy" opened with the stick put back.
    StickKills kill_save_as(const Outcomes& o, int first, int last) {
        StickKills n;
        const test::KillCounts runs = test::kill_at_every_step(
            o.old_files, o.new_files, {.first = first, .last = last, .most = 1000},
            [&](int step, test::KillRun<Tree>& r) {
                const std::string name = "s" + std::to_string(step);
                const fs::path source = demo_copy("src" + std::to_string(step));
                older_copy(stick_source / name);
                same_time_on_stick(stick_source / name);
                const fs::path target = stick->point / name / "Copy.qx1";
                r.killed = test::killed_at_step_after(
                    step, [&] { open(source); }, [&] { save_as_copy(source, target.parent_path(), true); });
                replug();
                if (HasFatalFailure()) return;
                const Tree got = opened_tree(target);
                if (opening_refused(target)) {
                    ++n.refused;
                    ADD_FAILURE() << "killed at step " << step << ", the opening refused the model:\n"
                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                } else {
                    r.files = got;
                    EXPECT_EQ(leftovers(got), "") << "killed at step " << step << ", the opening said "
                                                  << testing::PrintToString(ui_.messages());
                }
                if (!r.killed) {
                    n.alike = alike(target, o);
                    EXPECT_NE(got, o.old_files) << "not killed at step " << step;
                }
            });
        n.kills = runs.kills;
        n.old_seen = runs.old_killed;
        n.new_seen = runs.new_killed;
        n.ended = runs.ended;
        return n;
    }
};

constexpr int kSaveAsPart = 40;
constexpr int kSaveAsParts = 4;

TEST_P(StickSaveAsKills, TheTargetOpensAsTheOldOrTheNewModel) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [disk, part] = GetParam();
    const Outcomes o = save_as_outcomes();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(o.old_files, o.new_files);
    ASSERT_TRUE(o.old_files.contains("Copy.sip"));
    ASSERT_FALSE(o.new_files.contains("Copy.sip"));
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const test::TablePart p = test::table_part(part, kSaveAsPart, kSaveAsParts);
    const StickKills n = kill_save_as(o, p.first, p.last);
    print_counts("Save As onto an older model", disk, p.words, n);
    EXPECT_EQ(n.refused, 0);
    if (part == 0) {
        EXPECT_GE(n.old_seen, 2);
    }
    if (p.last == 0) {
        EXPECT_TRUE(n.ended);
        EXPECT_GE(n.new_seen, 1);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickSaveAsKills,
                         ::testing::Combine(::testing::ValuesIn(kStickDisks),
                                            ::testing::Range(0, kSaveAsParts)),
                         [](const auto& info) {
                             return row_name("part " + std::to_string(std::get<1>(info.param)),
                                             std::get<0>(info.param));
                         });

} // namespace
