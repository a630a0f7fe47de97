// The grid refinement of the mesh-size editor as one change: killed at any step, on a local disk
// or on FUSE disks that make inode numbers up or refuse links, it opens as the old or the refined
// model; a full disk refuses it whole and keeps the editor open.

#include "common/fuse_mount.h"
#include "common/kill_loop.h"
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "mainwin/cell_editor.h"
#include "model_recovery_fixture.h"
#include "platform/change/steps.h"
#include "platform/files.h"
#include "platform/vb_array.h"
#include "structure/grid_refinement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::tree_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

using ModelRecovery = test::ModelRecoveryTest;

// The model before and after the refinement as the opening shows them, and the change steps of a
// refinement counted from the opening of the model.
struct RefinementOutcomes {
    Tree old_model, new_model;
    std::vector<ChangeStep> steps;
    int first_move = 0; // the step of its first move: the first rename after the journal's naming
};

// Where a kill table runs: a fresh copy of the model for the kill before step `step` (its model
// file); what happens to the disk between the kill and the opening; what the killed program checks
// before each step of the change (what is wrong, empty when nothing); a kill before every step, or
// before every other one.
struct KillSetUp {
    std::function<fs::path(int step)> model;
    std::function<void()> after_kill = {};
    std::function<std::string(const fs::path& model)> in_child = {};
    int every = 1;
};
struct KillCounts {
    int kills = 0, old_seen = 0, new_seen = 0, refused = 0;
    int first_moved = 0; // the first step whose kill left a file of the model other than old
};

// The grid refinement of the mesh-size editor on the demo model with a time-dependent dataset
// (recharge, one layer a block) and a zone file of its heads beside its observation file: column 1
// and layer 1 split in two.
struct RefinementRecovery : ModelRecovery {
    fs::path prepared; // the folder of the model every run copies

    void SetUp() override {
        ModelRecovery::SetUp();
        mainwin::editor_stand_ins().Build_Grid_Refinement = [](bool showPanel) {
            return structure::Build_Grid_Refinement(showPanel);
        };
        const fs::path model = demo_copy("prepared");
        open(model);
        auto& s = state();
        VbArray<float, 3> layer({0, s.Model_Header.NCOL}, {0, s.Model_Header.NROW}, {1, 1});
        for (int j = 1; j <= s.Model_Header.NROW; ++j)
            for (int i = 1; i <= s.Model_Header.NCOL; ++i)
                layer(i, j, 1) = 0.001F * static_cast<float>(i + 100 * j);
        std::int16_t ok = 0;
        core::Copy_Array_Data(23, 1, 1, 1, layer, ok, 0);
        s.Edit_Integer_Values = -1;
        core::Create_Zone_File(10);
        for (std::int16_t k = 1; k <= 2; ++k) {
            core::Clear_Zones();
            auto& z = s.Zone_Table(1);
            z.Node_Count = 3;
            z.Node_X(2) = 300;
            z.Node_Y(3) = 200;
            z.Values(1) = 11.0F * k;
            s.Zone_Count = 1;
            core::Normalize_Zone(1);
            core::Save_Zones(1, k, 10);
        }
        core::Clear_Zones();
        s.Edit_Integer_Values = 0;
        prepared = model.parent_path();
    }
    // A copy of the prepared model in <models>/<name>; its model file.
    fs::path model_copy(const std::string& name) {
        const fs::path folder = models / name;
        fs::create_directories(folder);
        for (const auto& e : fs::directory_iterator(prepared)) {
            const std::string file = e.path().filename().string();
            if (e.is_regular_file() && file != "error.log" && !file.starts_with("."))
                fs::copy_file(e.path(), folder / file);
        }
        return folder / "demo.qx1";
    }
    // Grid > Mesh Size, column 1 and layer 1 by 2, Leave Editor > Yes.
    void refine(const fs::path& model) {
        open(model);
        start_refinement();
        ui_.answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
    }
    void start_refinement() {
        w().click("grid_mesh_size");
        ASSERT_EQ(state().Editor_State, 0);
        state().Refine_Col(1) = 2;
        state().Refine_Lay(1) = 2;
    }
    // The model's folder after Open Model of it, without its log and the scratch files of the
    // refinement's transfer.
    Tree opened_model(const fs::path& model) {
        Tree t = without_locks(opened(model));
        for (const char* scratch : {"demo.ccc", "demo.{T}", "demo.TMP"})
            t.erase(scratch);
        return t;
    }
    // The refinement run to its end on a copy of the model, and what the opening shows before it
    // and after it.
    void outcomes(RefinementOutcomes& o) {
        o.old_model = opened_model(model_copy("old_ref"));
        ASSERT_EQ(state().Model_Header.NCOL, 20);
        const fs::path new_ref = model_copy("new_ref");
        o.steps = test::change_steps([&] { refine(new_ref); });
        ASSERT_EQ(state().Model_Header.NCOL, 21);
        ASSERT_NE(test::nth_rename(o.steps, 1), 0);
        o.first_move = test::nth_rename(o.steps, 2);
        o.new_model = opened_model(new_ref);
        ASSERT_EQ(state().Model_Header.NCOL, 21);
        ASSERT_EQ(state().Model_Header.NLAY, 4);
        for (const char* name :
             {"demo.qx1", "demo.xy", "demo.l", "demo.pol", "demo.hea", "demo.wel", "demo.rch", "demo.hez"})
            EXPECT_NE(o.old_model.at(name), o.new_model.at(name)) << name;
        EXPECT_TRUE(hidden_tree(new_ref.parent_path()).empty());
    }
    // Whether the last opening of `model` refused it.
    bool opening_refused(const fs::path& model) {
        for (const std::string& m : ui_.messages())
            if (m.find("odel is not opened") != std::string::npos) return true;
        return state().Model_Path_Name != model.string();
    }
    // The model's files in `folder` as they are: no work file, lock, log or scratch file.
    static Tree model_files(const fs::path& folder) {
        Tree t = tree_bytes(folder);
        std::erase_if(t, [](const auto& e) {
            return e.first.starts_with(".") || e.first == "error.log" || e.first == "demo.ccc" ||
                   e.first == "demo.{T}" || e.first == "demo.TMP";
        });
        return t;
    }
    // Runs the refinement in a program killed before its first step, then before its second, and
    // so on until it ends before the step it would be killed at; each time opens the model in this
    // process and finds it whole, old or refined, with no work file left (the last run, not
    // killed, counts as refined). An opening that gives the old model says that it put files back
    // exactly when the kill left one of them other than old.
    void kill_at_every_step(const RefinementOutcomes& o, const KillSetUp& at, KillCounts& n) {
        const test::KillCounts runs = test::kill_at_every_step(
            o.old_model, o.new_model, {.every = at.every, .most = 200},
            [&](int step, test::KillRun<Tree>& r) {
                const fs::path model = at.model(step);
                std::string wrong;
                r.killed = test::killed_at_step_after(
                    step, [] {}, [&] { refine(model); },
                    at.in_child ? [&] { return at.in_child(model); } : std::function<std::string()>(),
                    &wrong);
                if (!wrong.empty()) ADD_FAILURE() << "killed at step " << step << ":\n" << wrong;
                if (at.after_kill) at.after_kill();
                const bool moved = model_files(model.parent_path()) != o.old_model;
                // Once a kill leaves a file moved, every later kill does too.
                EXPECT_TRUE(moved || n.first_moved == 0) << "killed at step " << step;
                if (moved && n.first_moved == 0) n.first_moved = step;
                const Tree got = opened_model(model);
                if (opening_refused(model)) {
                    ++n.refused;
                    ADD_FAILURE() << "killed at step " << step << ", the opening refused the model:\n"
                                  << (ui_.messages().empty() ? "" : ui_.messages().back());
                } else if (got == o.old_model) {
                    r.files = got;
                    EXPECT_EQ(state().Model_Header.NCOL, 20) << step;
                    EXPECT_EQ(recovery_message(), moved) << step;
                } else {
                    r.files = got;
                    EXPECT_EQ(state().Model_Header.NCOL, 21) << step;
                    EXPECT_EQ(state().Model_Header.NLAY, 4) << step;
                    EXPECT_FALSE(recovery_message()) << step;
                }
                EXPECT_TRUE(hidden_tree(model.parent_path()).empty()) << step;
            });
        n.kills += runs.kills;
        n.old_seen += runs.old_seen;
        n.new_seen += runs.new_seen - 1; // the run that was not killed
    }
};

// Runs `body` in a child process that is killed (SIGKILL) as soon as a layer of the second
// dataset the refinement builds has been written. True when it was killed there.
bool killed_building_second_dataset(const std::function<void()>& body) {
    return test::killed_in_child([&] {
        structure::Refinement_Build_Hook = [](std::int16_t n) {
            static std::int16_t first = 0;
            if (first == 0) first = n;
            if (n != first) ::kill(::getpid(), SIGKILL);
            return 0;
        };
        body();
    });
}

// Killed (SIGKILL, in a process of its own) before any step of its change, or while its second
// dataset is built, a refinement leaves the whole old model or the whole refined one at the next
// opening: every file, the datasets, the zone file and the observation file included, on one grid,
// and no work file left.
TEST_F(RefinementRecovery, ARefinementKilledAtAnyStepOpensAsTheOldOrTheRefinedModel) {
    RefinementOutcomes o;
    ASSERT_NO_FATAL_FAILURE(outcomes(o));
    KillCounts n;
    ASSERT_NO_FATAL_FAILURE(
        kill_at_every_step(o, {[&](int step) { return model_copy("run" + std::to_string(step)); }}, n));
    EXPECT_EQ(n.refused, 0);
    EXPECT_GE(n.kills, static_cast<int>(o.steps.size()));
    EXPECT_EQ(n.first_moved, o.first_move + 1);

    // While the second dataset is built, before the change has a journal.
    const fs::path model = model_copy("building");
    ASSERT_TRUE(killed_building_second_dataset([&] { refine(model); }));
    bool built_files = false; // the killed program's files of its change, which the opening removes
    for (const auto& [name, bytes] : hidden_tree(model.parent_path()))
        built_files |= name.find(".tmp.") != std::string::npos;
    EXPECT_TRUE(built_files);
    EXPECT_EQ(opened_model(model), o.old_model);
    EXPECT_EQ(state().Model_Header.NCOL, 20);
    EXPECT_FALSE(recovery_message());
    EXPECT_TRUE(hidden_tree(model.parent_path()).empty());
    ++n.kills;

    RecordProperty("steps", static_cast<int>(o.steps.size()));
    RecordProperty("kills", n.kills);
    RecordProperty("old_model", n.old_seen);
    RecordProperty("new_model", n.new_seen);
    EXPECT_GE(n.old_seen, static_cast<int>(o.steps.size()) / 2);
    EXPECT_GE(n.new_seen, 1);
}

// The same kills with the model's folder on a FUSE mount, remounted between the kill and the
// opening (every file and folder gets a new made-up inode number, and the mount a new device): on
// a disk that makes numbers up, and on one that refuses links, where no name the old and the
// refined model share is ever without its file while the refinement runs. Each step on the mount
// costs seconds, so the kills come before every other step.
TEST_F(RefinementRecovery, ARefinementKilledOnADiskThatMakesNumbersUpOpensAsTheOldOrTheRefinedModel) {
    if (const std::string why = test::fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    RefinementOutcomes o;
    ASSERT_NO_FATAL_FAILURE(outcomes(o));
    std::set<std::string> kept; // the model's names before the refinement and after it
    for (const auto& [name, bytes] : o.old_model)
        if (!name.starts_with(".") && name.find('/') == std::string::npos && o.new_model.contains(name))
            kept.insert(name);
    ASSERT_TRUE(kept.contains("demo.qx1") && kept.contains("demo.rch"));
    struct Disk {
        const char* name;
        const char* tag;
        test::FuseOptions options;
    };
    for (const Disk& disk : {Disk{"made-up numbers", "p", {}}, Disk{"no links", "n", {false, true}}}) {
        SCOPED_TRACE(disk.name);
        const std::string source = std::string("src_") + disk.tag;
        fs::create_directories(models / source);
        test::FuseMount mount(models / source, models / (std::string("mnt_") + disk.tag), disk.options);
        ASSERT_EQ(mount.failure, "");
        KillSetUp at{[&](int step) {
                         const std::string folder = "s" + std::to_string(step);
                         model_copy(source + "/" + folder);
                         return mount.point / folder / "demo.qx1";
                     },
                     [&] { ASSERT_TRUE(mount.remount()) << mount.failure; },
                     {},
                     2};
        if (disk.options.no_link)
            at.in_child = [&kept](const fs::path& model) {
                std::string missing;
                for (const std::string& n : kept) {
                    struct stat st {};
                    if (::lstat((model.parent_path() / n).c_str(), &st) != 0) missing += " " + n;
                }
                return missing.empty() ? missing : "without their files:" + missing;
            };
        KillCounts n;
        ASSERT_NO_FATAL_FAILURE(kill_at_every_step(o, at, n));
        std::printf("refinement on a disk with %s: %d kills, %d opened old, %d opened new, %d refused\n",
                    disk.name, n.kills, n.old_seen, n.new_seen, n.refused);
        EXPECT_EQ(n.refused, 0);
        EXPECT_GE(n.kills, static_cast<int>(o.steps.size()) / 2);
        EXPECT_GE(n.old_seen, static_cast<int>(o.steps.size()) / 4);
        EXPECT_GT(n.first_moved, 0); // some kills left files to put back
        EXPECT_GE(n.new_seen, 1);
    }
#endif
}

// A full disk while the last dataset is built, and at the commit (the journal's naming, and the
// last file's rename once every other is in place): the refinement is refused naming the file,
// every file is as it was before the Yes, memory too, and the mesh-size editor stays open with its
// widths and factors. Yes then refines; No gives the model as it was before the editing.
TEST_F(RefinementRecovery, AFullDiskRefusesTheWholeRefinementAndKeepsTheEditorOpen) {
    open(model_copy("reference"));
    start_refinement();
    // Nothing of the model is written outside the change: only the transfer's scratch files are
    // written whole.
    static std::vector<std::string> written;
    written.clear();
    Whole_File_Write_Hook = [](const fs::path& file) {
        written.push_back(file.filename().string());
        return 0;
    };
    const std::vector<ChangeStep> steps = test::change_steps([&] {
        ui_.answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
    });
    Whole_File_Write_Hook = nullptr;
    ASSERT_EQ(state().Model_Header.NCOL, 21);
    // The change's own files are written once, as its new versions; nothing after the commit.
    for (const std::string& file : written)
        if (file != "demo.ccc" && file != "demo.tmp") {
            EXPECT_TRUE(file == "demo.l" || file == "demo.pol" || file == "demo.xy" || file == "demo.grd" ||
                        file == "demo.qx1")
                << file;
            EXPECT_EQ(std::count(written.begin(), written.end(), file), 1) << file;
        }
    const int last_rename =
        static_cast<int>(std::find(steps.rbegin(), steps.rend(), ChangeStep::Rename).base() - steps.begin());
    enum class At { LastDataset, Journal, LastRename };
    for (const At at : {At::LastDataset, At::Journal, At::LastRename}) {
        SCOPED_TRACE(static_cast<int>(at));
        const fs::path model = model_copy("full" + std::to_string(static_cast<int>(at)));
        const fs::path folder = model.parent_path();
        open(model);
        auto& s = state();
        const double first_width = s.DELR(1);
        start_refinement();
        s.DELR(3) = 55; // a width the editing changed
        const core::Model_Header_Record header = s.Model_Header;
        const core::LayerTable layers = s;
        const std::int16_t bore_layer = s.Observation_Bores(1).layer;
        Tree before = without_locks(tree_bytes(folder));
        before.erase("error.log");
        ui_.calls.clear();
        ui_.answer(MsgAnswer::Yes);
        {
            std::optional<test::ChangeStepFaults> full;
            if (at == At::LastDataset)
                structure::Refinement_Build_Hook = [](std::int16_t n) { return n == 1407 ? ENOSPC : 0; };
            else
                full.emplace(at == At::Journal ? 1 : last_rename, ENOSPC);
            mainwin::File_Leave_Editor_Click();
            structure::Refinement_Build_Hook = nullptr;
        }
        const auto m = ui_.messages();
        ASSERT_EQ(m.size(), 2u); // the question and the refusal
        EXPECT_EQ(m[1].rfind("The grid refinement was not done: ", 0), 0u) << m[1];
        const std::string named = at == At::LastDataset ? (folder / "demo.qre").string() + ": Disk full"
                                  : at == At::Journal
                                      ? "Disk full: " + model.string() + "; nothing was changed."
                                      : (folder / "demo.qre").string();
        EXPECT_NE(m[1].find(named), std::string::npos) << m[1];
        if (at == At::Journal) {
            EXPECT_EQ(m[1].find(".journal."), std::string::npos) << m[1]; // no hidden file
        }
        EXPECT_NE(m[1].find("The mesh-size editor stays open"), std::string::npos) << m[1];
        Tree now = without_locks(tree_bytes(folder));
        now.erase("error.log");
        now.erase("demo.ccc");
        EXPECT_EQ(now, before);
        EXPECT_EQ(s.Editor_State, 0);
        EXPECT_EQ(s.Leave_Cancelled, -1);
        EXPECT_TRUE(w().item("File_Leave_Editor")->isVisible());
        EXPECT_TRUE(s.Model_Header == header);
        EXPECT_EQ(s.DELR.ubound(), 20);
        EXPECT_EQ(s.DELR(3), 55.0F);
        EXPECT_EQ(s.Refine_Col(1), 2);
        EXPECT_EQ(s.Refine_Lay(1), 2);
        EXPECT_EQ(s.Layer_Type_Array(3), layers.Layer_Type_Array(3));
        EXPECT_EQ(s.Observation_Bores(1).layer, bore_layer);
        EXPECT_EQ(structure::refinement_state().Refine_Old_NCOL, 20); // the reference run's

        ui_.calls.clear();
        if (at == At::LastRename) {
            ui_.answer(MsgAnswer::No);
            mainwin::File_Leave_Editor_Click();
            EXPECT_EQ(s.Editor_State, -1);
            EXPECT_EQ(s.Model_Header.NCOL, 20);
            EXPECT_EQ(s.DELR(1), first_width);
            EXPECT_NE(s.DELR(3), 55.0F);
        } else {
            ui_.answer(MsgAnswer::Yes);
            mainwin::File_Leave_Editor_Click();
            EXPECT_EQ(s.Editor_State, -1);
            EXPECT_EQ(s.Model_Header.NCOL, 21);
            EXPECT_EQ(s.Model_Header.NLAY, 4);
            EXPECT_EQ(s.DELR(4), 55.0F);
        }
        EXPECT_EQ(ui_.messages().size(), 1u) << ui_.messages().back();
    }
}

// A copy of the model's folder made by hard links elsewhere before the refinement (cp -al, a
// backup tool's snapshot) shares the old files: the refinement, which writes each file it changes
// as a new one, changes neither their bytes nor their times.
TEST_F(RefinementRecovery, ALinkedCopyOfTheFolderKeepsItsBytesAndTimes) {
    const fs::path model = model_copy("linked");
    const fs::path folder = model.parent_path();
    const fs::path snapshot = models / "snapshot";
    fs::create_directories(snapshot);
    struct Kept {
        std::string bytes;
        timespec time;
    };
    const auto looks = [](const fs::path& dir) {
        std::map<std::string, Kept> all;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            struct stat st {};
            EXPECT_EQ(::stat(e.path().c_str(), &st), 0) << e.path();
            all[e.path().filename().string()] = {read_bytes(e.path()), st.st_mtim};
        }
        return all;
    };
    // Times of whole seconds in the past, as a copy onto the disk leaves them.
    for (const auto& e : fs::directory_iterator(folder)) {
        const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, e.path().c_str(), times, 0), 0);
        fs::create_hard_link(e.path(), snapshot / e.path().filename());
    }
    const auto linked = looks(snapshot);
    refine(model);
    ASSERT_EQ(state().Model_Header.NCOL, 21);
    const auto same_time = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    for (const auto& [name, was] : looks(snapshot)) {
        EXPECT_EQ(was.bytes, linked.at(name).bytes) << name;
        EXPECT_TRUE(same_time(was.time, linked.at(name).time)) << name;
    }
}

} // namespace
