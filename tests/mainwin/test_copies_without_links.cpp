// A change killed at each of its steps, the model's folder then copied onto a disk that takes no
// hard links: as `cp -a` copies there, keeping times, every file once, under whichever of its names
// it meets first (each of them in turn here), and as `cp -r` copies, every name a file of its own
// and no time kept. Each opening of a copy opens the old or the new model whole, or is refused, and
// then the way out its message gives, followed word by word, opens the old model whole, with every
// earlier version's bytes in some file and no work name left.

#include "command_changes_fixture.h"
#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "core/state/state.h"
#include "mainwin/cell_editor.h"
#include "structure/grid_refinement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace qx;
using qx::test::Command;
using qx::test::command_named;
using qx::test::CommandChanges;
using qx::test::differing;
using qx::test::model_names;
using qx::test::read_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

// `t` without the names that are no model's files (work files, locks, the log, the scratch files
// of a refinement's transfer).
Tree model_files(const Tree& t) {
    Tree files;
    for (const std::string& n : model_names(t))
        if (n != "demo.ccc" && n != "demo.{T}" && n != "demo.TMP") files[n] = t.at(n);
    return files;
}

// The regular files below `folder`, each with its names (paths below the folder, in order).
std::vector<std::vector<std::string>> names_by_file(const fs::path& folder) {
    std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        files[{st.st_dev, st.st_ino}].push_back(e.path().lexically_relative(folder).string());
    }
    std::vector<std::vector<std::string>> out;
    for (auto& [id, names] : files) {
        std::sort(names.begin(), names.end());
        out.push_back(names);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Copies `folder` to `to` as `cp -a` does onto a disk that takes no hard links, each file once,
// under its name `keep(group, names)` picks (of the names of the `group`th file with more than one);
// its other names are dropped.
void copy_keeping(const fs::path& folder, const fs::path& to,
                  const std::function<std::size_t(std::size_t group, std::size_t names)>& keep) {
    std::set<std::string> dropped;
    std::size_t group = 0;
    for (const auto& names : names_by_file(folder)) {
        if (names.size() < 2) continue;
        const std::size_t kept = keep(group++, names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            if (i != kept) dropped.insert(names[i]);
    }
    ASSERT_TRUE(test::copy_folder_keeping_times(folder, to, dropped));
}

// The number of files of `folder` with more than one name.
std::size_t linked_files(const fs::path& folder) {
    std::size_t n = 0;
    for (const auto& names : names_by_file(folder))
        n += names.size() > 1;
    return n;
}

struct CopiesWithoutLinks : CommandChanges {
    struct Counts {
        int kills = 0, openings = 0, refusals = 0, ways_out = 0, whole = 0;
    };

    // Opens the copy `model`: the old or the new model whole, or a refusal whose way out, followed
    // word by word, gives the old model whole with every earlier version's bytes in some file and
    // no work name left. `what` names the copy in failures.
    void judge(const fs::path& model, const Tree& old_model, const Tree& new_model, const std::string& what,
               Counts& n) {
        SCOPED_TRACE(what);
        ++n.openings;
        const Tree before = files_of(model);
        const Tree got = model_files(opened(model));
        const std::string message = ui_.messages().empty() ? "" : ui_.messages().back();
        if (!opening_refused(model)) {
            EXPECT_TRUE(got == old_model || got == new_model)
                << "opened as a mix:" << differing(got, new_model) << "\n"
                << message;
            EXPECT_EQ(leftovers(files_of(model)), "") << message;
            n.whole += got == old_model || got == new_model;
            return;
        }
        ++n.refusals;
        EXPECT_EQ(differing(files_of(model), before), "") << "the refusal changed files\n" << message;
        // A record of ours whose files lost their times is asked about: its Yes puts it back as a
        // record not ours is, keeping what it replaces. Any other refusal names its way out.
        const bool on_word = put_back_on_word(model, message);
        if (on_word) {
            ++n.ways_out;
            EXPECT_EQ(core::state().Model_Path_Name, model.string()) << "after its Yes:\n" << message;
        } else {
            const std::vector<std::string> done = test::follow_way_out(message);
            EXPECT_FALSE(done.empty()) << message;
            bool failed = false;
            for (const std::string& d : done)
                if (d.starts_with("failed")) {
                    failed = true;
                    ADD_FAILURE() << d << "\n" << message;
                }
            n.ways_out += !failed;
            opened(model);
            EXPECT_FALSE(opening_refused(model))
                << "after the way out:\n"
                << (ui_.messages().empty() ? "" : ui_.messages().back()) << "\n"
                << message;
        }
        const Tree now = files_of(model);
        EXPECT_EQ(differing(model_files(without_own_names(now)), old_model), "") << "after the way out\n"
                                                                                 << message;
        EXPECT_EQ(leftovers(now), "") << "after the way out\n" << message;
        std::set<std::string> held;
        for (const auto& [name, bytes] : now)
            held.insert(bytes);
        bool all = true;
        for (const auto& [name, bytes] : old_model)
            if (!held.contains(bytes)) {
                all = false;
                ADD_FAILURE() << "the earlier version of " << name << " is in no file\n" << message;
            }
        n.whole += all && model_files(without_own_names(now)) == old_model &&
                   core::state().Model_Path_Name == model.string();
    }

    // Kills `c` before each of its steps in turn; each killed folder is copied onto a disk without
    // links, as `cp -a` copies there with each name of a linked file kept in turn, or with `cp -r`,
    // and each copy opened (judge).
    Counts kill_and_copy(const Command& c, const std::string& stem, bool cp_r) {
        Counts n;
#ifdef QX_PASSTHROUGH_FS
        const Outcomes o = outcomes(c, stem);
        if (HasFatalFailure()) return n;
        const Tree old_model = model_files(o.old_files), new_model = model_files(o.new_files);
        const fs::path source = models / (stem + "_disk");
        fs::create_directories(source);
        test::FuseMount mount(source, models / (stem + "_mnt"), test::FuseOptions{.no_link = true});
        EXPECT_EQ(mount.failure, "");
        if (!mount.failure.empty()) return n;
        for (int step = 1;; ++step) {
            if (step >= 150) {
                ADD_FAILURE() << "no end of the change's steps";
                break;
            }
            const fs::path model = prepared_copy(c, stem + std::to_string(step));
            const fs::path folder = model.parent_path();
            const bool killed = test::killed_at_step_after(
                step, [&] { open(model); }, [&] { run(c); });
            const std::string at = "killed at step " + std::to_string(step);
            if (cp_r) {
                const fs::path to = mount.point / ("r" + std::to_string(step));
                EXPECT_TRUE(test::copied_by_cp("-r", folder, to));
                judge(to / model.filename(), old_model, new_model, at + ", cp -r", n);
            } else {
                // Every file once under its first name, under its last, and each linked file in turn
                // under its last with the others under their first.
                const std::size_t linked = linked_files(folder);
                std::vector<std::function<std::size_t(std::size_t, std::size_t)>> picks{
                    [](std::size_t, std::size_t) { return std::size_t{0}; }};
                if (linked > 0) picks.push_back([](std::size_t, std::size_t names) { return names - 1; });
                for (std::size_t g = 0; linked > 1 && g < linked; ++g)
                    picks.push_back([g](std::size_t group, std::size_t names) {
                        return group == g ? names - 1 : std::size_t{0};
                    });
                for (std::size_t p = 0; p < picks.size(); ++p) {
                    const fs::path to = mount.point / ("a" + std::to_string(step) + "_" + std::to_string(p));
                    copy_keeping(folder, to, picks[p]);
                    judge(to / model.filename(), old_model, new_model,
                          at + ", cp -a, names kept by pick " + std::to_string(p) + " of " +
                              std::to_string(picks.size()),
                          n);
                }
            }
            if (!killed) break;
            ++n.kills;
        }
#else
        (void)c, (void)stem, (void)cp_r;
#endif
        return n;
    }
};

// The grid refinement of the mesh-size editor (column 1 and layer 1 split in two) as a command of
// the table's kind.
Command refinement() {
    Command c{"refinement", nullptr, nullptr, nullptr, nullptr};
    c.edit = test::refine_first_column_and_layer;
    return c;
}

void report(const char* table, const CopiesWithoutLinks::Counts& n) {
    std::printf("%s: %d kills, %d openings, %d refusals, %d ways out followed, %d whole\n", table, n.kills,
                n.openings, n.refusals, n.ways_out, n.whole);
}

TEST_F(CopiesWithoutLinks, SetIndividuallyKilledAndCopiedWithEachLinkedNameDropped) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Counts n = kill_and_copy(command_named("rock composition individually"), "ri", false);
    report("Set individually > Save, cp -a onto a disk without links", n);
    EXPECT_EQ(n.whole, n.openings);
    EXPECT_GE(n.kills, 5);
}

TEST_F(CopiesWithoutLinks, SetIndividuallyKilledAndCopiedWithoutTimes) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Counts n = kill_and_copy(command_named("rock composition individually"), "rr", true);
    report("Set individually > Save, cp -r onto a disk without links", n);
    EXPECT_EQ(n.whole, n.openings);
    EXPECT_GE(n.refusals, 1);
}

TEST_F(CopiesWithoutLinks, ARefinementKilledAndCopiedWithEachLinkedNameDropped) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Counts n = kill_and_copy(refinement(), "fi", false);
    report("refinement, cp -a onto a disk without links", n);
    EXPECT_EQ(n.whole, n.openings);
    EXPECT_GE(n.kills, 5);
}

TEST_F(CopiesWithoutLinks, ARefinementKilledAndCopiedWithoutTimes) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
    const Counts n = kill_and_copy(refinement(), "fr", true);
    report("refinement, cp -r onto a disk without links", n);
    EXPECT_EQ(n.whole, n.openings);
    EXPECT_GE(n.refusals, 1);
}

} // namespace
