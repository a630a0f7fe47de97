// Commands of one file and of many, ones whose files trade names, the grid refinement and Save As
// onto an older model or a new name, killed at every step of their change (the halves of the copies
// that keep the old files included) on the stand-ins of an exFAT and a FAT32 stick, every file of
// the model alike in its second: with the stick put back, the model opens all old or all new,
// without a refusal and with no work file; a new name whose save was taken back opens no model.

#include "stick_commands_fixture.h"

#include "core/arrays/dataset_layout.h"
#include "platform/text_units.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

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

// Save As of the demo model (on a local disk) onto the model "Copy" in a folder of the stick: onto an
// older model of that name (its files of one size with the new ones and of one second, two of its
// datasets of other values, and a file of its stem that the demo model has not, which goes), or
// onto a new name in a folder that holds nothing. A table's row is a target and a part of the
// change's steps.
struct SaveAsRow {
    bool older; // onto an older model, else onto a new name
    int part;
};
void PrintTo(const SaveAsRow& r, std::ostream* os) {
    *os << (r.older ? "onto an older model" : "onto a new name") << ", part " << r.part;
}

constexpr int kSaveAsPart = 40;
constexpr int kSaveAsParts = 4;

// Onto an older model in kSaveAsParts parts; onto a new name, which has no older files to retire,
// in one.
std::vector<SaveAsRow> save_as_rows() {
    std::vector<SaveAsRow> rows;
    for (int part = 0; part < kSaveAsParts; ++part)
        rows.push_back({true, part});
    rows.push_back({false, 0});
    return rows;
}

// What an opening of the name says where the save that was making its model was taken back.
const std::string kNoCopy =
    "There is no model Copy.qx1: the save that was making it was interrupted and taken "
    "back; the model it was saved from is as it was.";

struct StickSaveAsKills : StickCommands, ::testing::WithParamInterface<std::tuple<StickDisk, SaveAsRow>> {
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
    // The folder `folder` as the save finds it: with the older model, or empty.
    static void target_folder(const fs::path& folder, bool older) {
        if (older)
            older_copy(folder);
        else
            fs::create_directories(folder);
    }
    // Opens `source` and saves it as the model "Copy" of `folder`, replacing the older one where
    // there is one.
    void save_as_copy(const fs::path& source, const fs::path& folder, bool older, bool opened = false) {
        if (!opened) open(source);
        ui_.answer((folder / "Copy").string());
        if (older) ui_.answer(MsgAnswer::Yes); // replace the older model
        w().click("file_save_model_as");
    }
    // What the next opening finds of the target before Save As (no file where there is no older
    // model), and once Save As has ended.
    Outcomes save_as_outcomes(bool older) {
        Outcomes o;
        if (older) {
            older_copy(models / "sa_old");
            o.old_files = opened_tree(models / "sa_old" / "Copy.qx1");
        }
        target_folder(models / "sa_new", older);
        save_as_copy(demo_copy("sa_src"), models / "sa_new", older);
        o.new_files = opened_tree(models / "sa_new" / "Copy.qx1");
        for (const auto& [name, bytes] : o.new_files)
            if (!o.old_files.contains(name) || o.old_files.at(name) != bytes) o.changed.push_back(name);
        for (const auto& [name, bytes] : o.old_files)
            if (!o.new_files.contains(name)) o.changed.push_back(name);
        return o;
    }
    struct SaveAsKillCounts : StickKills {
        int no_model = 0;      // openings of a new name that found its save taken back
        int nothing_shown = 0; // kills that left nothing of a new name's save at a name the folder shows
    };
    // Save As killed before each step of its change from `first` to `last` (0: to the end), each
    // time onto a fresh target on the stick; with the stick put back, the name saved to is opened
    // (File > Open Model of "Copy"). Onto an older model it opens as the older model or the new
    // one. Onto a new name it opens as the new model where the save stands; where the opening takes
    // the save back (its notice names the save), no model opens under the name, the opening says
    // so, and no file of the name is there (none written for a model made in its place). Where
    // nothing of the save stands at a name the folder shows, there is no file of the name to pick:
    // the folder shows what it showed before.
    SaveAsKillCounts kill_save_as(const Outcomes& o, bool older, int first, int last) {
        SaveAsKillCounts n;
        const test::KillCounts runs = test::kill_at_every_step(
            o.old_files, o.new_files, {.first = first, .last = last, .most = 1000},
            [&](int step, test::KillRun<Tree>& r) {
                const std::string name = "s" + std::to_string(step);
                const fs::path source = demo_copy("src" + std::to_string(step));
                target_folder(stick_source / name, older);
                same_time_on_stick(stick_source / name);
                const fs::path target = stick->point / name / "Copy.qx1";
                r.killed = test::killed_at_step_after(
                    step, [&] { open(source); },
                    [&] { save_as_copy(source, target.parent_path(), older, true); });
                replug();
                if (HasFatalFailure()) return;
                if (!older && visible_tree(target.parent_path()).empty()) {
                    EXPECT_TRUE(r.killed) << "not killed at step " << step;
                    ++n.nothing_shown;
                    r.files = Tree{};
                    return;
                }
                const Tree got = opened_tree(target);
                const std::string at = "killed at step " + std::to_string(step);
                if (!older && said(test::kSaveRecovered + target.string()) > 0) {
                    // The opening took the save back: there is no model of the name to open.
                    ++n.no_model;
                    r.files = got;
                    EXPECT_NE(core::state().Model_Path_Name, target.string()) << at << ": a model opened";
                    int told = 0;
                    for (const auto& c : ui_.calls)
                        if (c.kind == "message" && c.text == kNoCopy) {
                            ++told;
                            EXPECT_EQ(c.title, "Open Model") << at;
                        }
                    EXPECT_EQ(told, 1)
                        << at << ", the opening said " << testing::PrintToString(ui_.messages());
                    std::string written;
                    for (const auto& [file, bytes] : got)
                        if (fold_case(file).starts_with("copy.")) written += " " + file;
                    EXPECT_EQ(written, "") << at << ": files of the name after the opening";
                    EXPECT_EQ(leftovers(got), "")
                        << at << ", the opening said " << testing::PrintToString(ui_.messages());
                } else if (opening_refused(target)) {
                    ++n.refused;
                    ADD_FAILURE() << at << ", the opening refused the model:\n"
                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                } else {
                    r.files = got;
                    EXPECT_EQ(said(kNoCopy), 0) << at;
                    EXPECT_EQ(leftovers(got), "")
                        << at << ", the opening said " << testing::PrintToString(ui_.messages());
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

TEST_P(StickSaveAsKills, TheTargetOpensAsTheOldOrTheNewModel) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    const auto& [disk, row] = GetParam();
    const Outcomes o = save_as_outcomes(row.older);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(o.old_files, o.new_files);
    if (row.older) {
        ASSERT_TRUE(o.old_files.contains("Copy.sip"));
        ASSERT_FALSE(o.new_files.contains("Copy.sip"));
    } else {
        ASSERT_EQ(o.old_files, Tree{});
    }
    ASSERT_NO_FATAL_FAILURE(mount_stick(disk.options));
    const test::TablePart p = test::table_part(row.part, kSaveAsPart, row.older ? kSaveAsParts : 1);
    const SaveAsKillCounts n = kill_save_as(o, row.older, p.first, p.last);
    print_counts(row.older ? "Save As onto an older model" : "Save As onto a new name", disk, p.words, n);
    if (!row.older)
        std::printf("%d openings found the save taken back; %d kills left nothing of it at a name the folder "
                    "shows\n",
                    n.no_model, n.nothing_shown);
    EXPECT_EQ(n.refused, 0);
    if (row.part == 0) {
        EXPECT_GE(n.old_seen, 2);
    }
    if (p.last == 0) {
        EXPECT_TRUE(n.ended);
        // Onto an older model, a kill once the save's end has begun finds it gone forward; onto a new
        // name, every kill before its record goes finds it taken back, its files in place or not.
        if (row.older) {
            EXPECT_GE(n.new_seen, 1);
        } else {
            EXPECT_GE(n.no_model, 2);
        }
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickSaveAsKills,
                         ::testing::Combine(::testing::ValuesIn(kStickDisks),
                                            ::testing::ValuesIn(save_as_rows())),
                         [](const auto& info) {
                             const SaveAsRow& row = std::get<1>(info.param);
                             return row_name(row.older ? "part " + std::to_string(row.part) : "new name",
                                             std::get<0>(info.param));
                         });

} // namespace
