#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "core/arrays/dataset_file.h"
#include "core/arrays/dataset_numbers.h"
#include "core/errors/qt/error_reporting.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "core/zones/zone_file.h"
#include "core/zones/zone_geometry.h"
#include "mainwin/cell_editor.h"
#include "mainwin/worksheet.h"
#include "model_recovery_fixture.h"
#include "platform/error_scope.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/replace_journal.h"
#include "platform/work_names.h"
#include "structure/grid_refinement.h"

#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::TempDir;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;

using ModelRecovery = test::ModelRecoveryTest;
using test::kRecovered;

// The step of the first move of a file that `change` makes (the first rename after its journal's
// naming): a change killed at it or before has moved nothing.
int first_move_step(const std::function<void()>& change) {
    static std::vector<ChangeStep> steps;
    steps.clear();
    Replace_Step_Hook = [](ChangeStep step) {
        if (step != ChangeStep::Probe) steps.push_back(step); // a look at the disk, no step
        return 0;
    };
    change();
    Replace_Step_Hook = nullptr;
    int renames = 0;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == ChangeStep::Rename && ++renames == 2) return static_cast<int>(i) + 1;
    ADD_FAILURE() << "no move";
    return 0;
}

TEST_F(ModelRecovery, SaveAsKilledAtAnyStepOpensAsTheOldOrTheNewModel) {
    // What Open Model shows of the older model, and of the copy once Save As has ended.
    make_models(models / "old_ref");
    const Tree old_copy = opened_copy(models / "old_ref");
    EXPECT_EQ(state().Model_Header.NCOL, 9);
    make_models(models / "new_ref");
    const int first_move = first_move_step([&] { save_as(models / "new_ref"); });
    const Tree new_copy = opened_copy(models / "new_ref");
    EXPECT_EQ(state().Model_Header.NCOL, 4);
    ASSERT_NE(old_copy, new_copy);

    int old_seen = 0, new_seen = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 60);
        const fs::path root = models / ("run" + std::to_string(step));
        make_models(root);
        const bool killed = test::killed_at_step(step, [&] { save_as(root); });
        const Tree got = opened_copy(root);
        if (got == old_copy) {
            ++old_seen;
            EXPECT_EQ(state().Model_Header.NCOL, 9) << step;
            // Put back when anything had moved (step 1 names the journal, the links come next).
            EXPECT_EQ(recovery_message(), step > first_move) << step;
        } else {
            ++new_seen;
            EXPECT_EQ(got, new_copy) << "killed at step " << step;
            EXPECT_EQ(state().Model_Header.NCOL, 4) << step;
            EXPECT_FALSE(recovery_message()) << step;
        }
        EXPECT_EQ(state().Model_Path_Name, (root / "new" / "Copy.qx1").string());
        // The open model's own folder is as Open Model left it.
        EXPECT_EQ(read_bytes(root / "old" / "Aq.nml"), "input of Aq");
        if (!killed) break;
    }
    EXPECT_GE(old_seen, 8); // the older model's three files, the copy's five, the journal
    EXPECT_GE(new_seen, 2);
}

TEST_F(ModelRecovery, NewModelOverAModelKilledAtAnyStepOpensAsTheOldOrTheNewModel) {
    const Tree old_model = opened(demo_copy("old_ref"));
    EXPECT_EQ(state().Model_Header.NCOL, 20);
    const fs::path new_ref = demo_copy("new_ref");
    const int first_move = first_move_step([&] { new_model(new_ref); });
    const Tree new_model_files = opened(new_ref);
    const auto new_columns = state().Model_Header.NCOL;
    ASSERT_NE(new_columns, 20);
    ASSERT_NE(old_model, new_model_files);
    // The record settings of the stem stay with the new model, which reads them.
    EXPECT_EQ(new_model_files.at("demo.upl"), old_model.at("demo.upl"));
    EXPECT_EQ(new_model_files.count("demo.per"), 0u);

    int old_seen = 0, new_seen = 0, steps = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 200);
        const fs::path model = demo_copy("run" + std::to_string(step));
        const bool killed = test::killed_at_step(step, [&] { new_model(model); });
        const Tree got = opened(model);
        if (got == old_model) {
            ++old_seen;
            EXPECT_EQ(state().Model_Header.NCOL, 20) << step;
            // Put back when anything had moved (step 1 names the journal, the links come next).
            EXPECT_EQ(recovery_message(), step > first_move) << step;
        } else {
            ++new_seen;
            EXPECT_EQ(got, new_model_files) << "killed at step " << step;
            EXPECT_EQ(state().Model_Header.NCOL, new_columns) << step;
            EXPECT_FALSE(recovery_message()) << step;
        }
        EXPECT_EQ(state().Model_Path_Name, model.string());
        if (!killed) break;
        ++steps;
    }
    RecordProperty("kills", steps);
    RecordProperty("old_model", old_seen);
    RecordProperty("new_model", new_seen - 1); // the last run was not killed
    EXPECT_GE(old_seen, 20);                   // up to the new model file's rename and the journal's removal
    EXPECT_GE(new_seen, 2);
}

TEST_F(ModelRecovery, ANewModelWhoseChangeFailsLeavesTheFolderAndTheOpenModel) {
    const fs::path demo = demo_copy("demo");
    // How many steps the change takes.
    int steps = 0;
    {
        const fs::path scratch = demo_copy("scratch");
        test::ChangeStepFaults count(0);
        new_model(scratch);
        steps = count.steps();
        ASSERT_EQ(state().Model_Path_Name, scratch.string());
    }
    ASSERT_GT(steps, 3);
    fs::create_directories(models / "other");
    write_bytes(models / "other" / "Other.qx1", model_text(7));
    // The first move, a link, one half-way, and the journal's removal (the last step but the
    // aside folder's, which comes after the change is done).
    for (const int step : {1, 2, steps / 2, steps - 1}) {
        SCOPED_TRACE(step);
        open(models / "other" / "Other.qx1");
        const std::string caption = w().windowTitle().toStdString();
        const Tree before = tree_bytes(models / "demo");
        {
            test::ChangeStepFaults fail(step);
            new_model(demo);
        }
        const auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 2u); // the question whether to replace the model, and the error
        EXPECT_EQ(m[1].title, "Application Error");
        EXPECT_NE(m[1].text.find("function: file_new_model"), std::string::npos) << m[1].text;
        // After the journal, the first step links an old file into the aside folder: its failure
        // says so.
        if (step == 2)
            EXPECT_NE(m[1].text.find("Could not keep the old file "), std::string::npos) << m[1].text;
        // Its error log included: the new model's log starts once the change is done.
        EXPECT_EQ(tree_bytes(models / "demo"), before);
        EXPECT_EQ(state().Model_Path_Name, (models / "other" / "Other.qx1").string());
        EXPECT_EQ(state().Model_Header.NCOL, 7);
        EXPECT_EQ(w().windowTitle().toStdString(), caption);
        EXPECT_EQ(hooks().menu_tag(Recent_Item_Name(0)), (models / "other" / "Other.qx1").string());
    }
}

TEST_F(ModelRecovery, ANewModelWhoseBuildingFailsLeavesTheFolderAndTheOpenModel) {
    // Errors go to the error log of the model folder, as in the program.
    Install_Error_Reporters();
    struct Reset {
        ~Reset() { reset_error_reporters(); }
    } reset;
    // The demo model's stem with its record settings, which the new model takes as they are, and
    // without them, which the new model writes.
    for (const bool upl : {true, false}) {
        SCOPED_TRACE(upl ? "with .upl" : "without .upl");
        const std::string name = upl ? "with" : "without";
        const fs::path demo = demo_copy(name);
        const fs::path scratch = demo_copy(name + "_scratch");
        if (!upl) {
            fs::remove(demo.parent_path() / "demo.upl");
            fs::remove(scratch.parent_path() / "demo.upl");
        }
        // How many files the building writes.
        int writes = 0;
        {
            test::StagedWriteFaults count(0);
            new_model(scratch);
            writes = count.writes();
            ASSERT_EQ(state().Model_Path_Name, scratch.string());
            // The new model's log starts with its opening.
            EXPECT_TRUE(read_bytes(scratch.parent_path() / "error.log").starts_with("Model opened: "));
        }
        ASSERT_GE(writes, upl ? 6 : 7);
        std::set<std::string> failed;
        // Each write failing once; then every write from the first on, of the building only and
        // (a full disk) of everything, the copy of the record settings included: a disk with no
        // room at all, and one with room for a small file only (as a full disk still has room
        // in the last block of a file, where the error log grows).
        struct Row {
            int fail_at;
            bool and_after;
            long disk_room; // -1: no limit
        };
        std::vector<Row> rows;
        for (int n = 1; n <= writes; ++n)
            rows.push_back({n, false, -1});
        rows.push_back({1, true, -1});
        rows.push_back({0, false, 0});
        rows.push_back({0, false, 4096});
        for (const Row& row : rows) {
            const bool disk_full = row.disk_room >= 0;
            SCOPED_TRACE(disk_full ? "disk full, room " + std::to_string(row.disk_room)
                                   : "write " + std::to_string(row.fail_at) + (row.and_after ? " on" : ""));
            open(demo);
            ASSERT_EQ(state().Model_Header.NCOL, 20);
            if (!upl) fs::remove(demo.parent_path() / "demo.upl"); // the opening wrote one
            const std::string caption = w().windowTitle().toStdString();
            const Tree before = tree_bytes(demo.parent_path());
            ASSERT_EQ(before.count("error.log"), 1u);
            std::string file; // the file whose write failed first
            {
                test::StagedWriteFaults fail(row.fail_at, row.and_after);
                std::optional<test::FileSizeLimit> full;
                if (disk_full) full.emplace(row.disk_room);
                new_model(demo);
                ASSERT_FALSE(fail.failed().empty() && !disk_full);
                if (!fail.failed().empty()) file = fail.failed()[0];
                if (!row.and_after && !disk_full) {
                    ASSERT_EQ(fail.failed().size(), 1u);
                    failed.insert(file);
                }
            }
            const auto m = ui_.of_kind("message");
            ASSERT_EQ(m.size(), 2u); // the question whether to replace the model, and the error
            EXPECT_EQ(m[1].title, "Application Error");
            if (!disk_full) {
                // A full disk, named with the file.
                EXPECT_NE(m[1].text.find("\r\n\r\n61: "), std::string::npos) << m[1].text;
                EXPECT_NE(m[1].text.find("/" + file), std::string::npos) << m[1].text;
                // The writer's own message where it shows one, else the command's.
                const std::string shows = file == "demo.typ"   ? "SIMULATION_TYPE_PARAMETER"
                                          : file == "demo.mco" ? "TERVAN_MIRTAL_INI"
                                                               : "file_new_model";
                EXPECT_NE(m[1].text.find("function: " + shows + "\r\n"), std::string::npos) << m[1].text;
            }
            const auto busy = ui_.of_kind("busy");
            EXPECT_TRUE(busy.empty() || busy.back().value == 0);
            // Its error log included, with no leftover of the building.
            EXPECT_EQ(tree_bytes(demo.parent_path()), before);
            EXPECT_EQ(state().Model_Path_Name, demo.string());
            EXPECT_EQ(state().Model_Header.NCOL, 20);
            EXPECT_EQ(w().windowTitle().toStdString(), caption);
            EXPECT_EQ(hooks().menu_tag(Recent_Item_Name(0)), demo.string());
        }
        std::set<std::string> built = {"demo.typ", "demo.mco", "demo.ppl",
                                       "demo.pol", "demo.TRN", "demo.qx1"};
        built.insert("demo.upl"); // written, or copied as it is
        EXPECT_EQ(failed, built);
    }
}

// The order of the change steps of `change`, recorded.
std::vector<ChangeStep> change_steps(const std::function<void()>& change) {
    static std::vector<ChangeStep> steps;
    steps.clear();
    Replace_Step_Hook = [](ChangeStep step) {
        if (step != ChangeStep::Probe) steps.push_back(step); // a look at the disk, no step
        return 0;
    };
    change();
    Replace_Step_Hook = nullptr;
    return steps;
}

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
        o.steps = change_steps([&] { refine(new_ref); });
        ASSERT_EQ(state().Model_Header.NCOL, 21);
        const auto first_rename = std::find(o.steps.begin(), o.steps.end(), ChangeStep::Rename);
        ASSERT_NE(first_rename, o.steps.end());
        o.first_move = static_cast<int>(std::find(first_rename + 1, o.steps.end(), ChangeStep::Rename) -
                                        o.steps.begin() + 1);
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
        const fs::path complaints = models / "killed_program_found.txt";
        for (int step = 1;; step += at.every) {
            ASSERT_LT(step, 200);
            const fs::path model = at.model(step);
            fs::remove(complaints);
            const auto check = [&] {
                if (!at.in_child) return;
                const std::string wrong = at.in_child(model);
                if (!wrong.empty()) std::ofstream(complaints, std::ios::app) << wrong << "\n";
            };
            int counted = 0;
            const bool killed = test::killed_when(
                [&] {
                    check();
                    return ++counted == step;
                },
                [&] {
                    refine(model);
                    check();
                });
            if (fs::exists(complaints))
                ADD_FAILURE() << "killed at step " << step << ":\n" << read_bytes(complaints);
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
                ++n.old_seen;
                EXPECT_EQ(state().Model_Header.NCOL, 20) << step;
                EXPECT_EQ(recovery_message(), moved) << step;
            } else {
                ++n.new_seen;
                EXPECT_EQ(got, o.new_model) << "killed at step " << step;
                EXPECT_EQ(state().Model_Header.NCOL, 21) << step;
                EXPECT_EQ(state().Model_Header.NLAY, 4) << step;
                EXPECT_FALSE(recovery_message()) << step;
            }
            EXPECT_TRUE(hidden_tree(model.parent_path()).empty()) << step;
            if (!killed) break;
            ++n.kills;
        }
        --n.new_seen; // the run that was not killed
    }
};

// Runs `body` in a child process that is killed (SIGKILL) as soon as a layer of the second
// dataset the refinement builds has been written. True when it was killed there.
bool killed_building_second_dataset(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        structure::Refinement_Build_Hook = [](std::int16_t n) {
            static std::int16_t first = 0;
            if (first == 0) first = n;
            if (n != first) ::kill(::getpid(), SIGKILL);
            return 0;
        };
        try {
            body();
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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
    const std::vector<ChangeStep> steps = change_steps([&] {
        ui_.answer(MsgAnswer::Yes);
        mainwin::File_Leave_Editor_Click();
    });
    Whole_File_Write_Hook = nullptr;
    ASSERT_EQ(state().Model_Header.NCOL, 21);
    // The change's own files are written once, as its new versions; nothing after the commit.
    for (const std::string& file : written)
        if (file != "demo.ccc" && file != "demo.tmp") {
            EXPECT_TRUE(file == "demo.l" || file == "demo.pol" || file == "demo.xy" || file == "demo.qx1")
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
                                  : at == At::Journal   ? (folder / ".demo.qx1.journal.").string()
                                                        : (folder / "demo.qre").string();
        EXPECT_NE(m[1].find(named), std::string::npos) << m[1];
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

TEST_F(ModelRecovery, OpenModelRemovesOnlyLeftoversOfItsOwnDeadProcesses) {
    const fs::path folder = models / "m";
    fs::create_directories(folder);
    write_bytes(folder / "M.qx1", model_text(4));
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string host = work_host(), dead = std::to_string(child);
    const struct {
        std::string name;
        bool goes;
    } cases[] = {
        {".M.nml.tmp." + host + "." + dead + ".1", true},
        {".M.nml.tmp." + host + ".1.2", false}, // its process runs
        {".M.nml.tmp.elsewhere." + dead + ".3", false},
    };
    for (const auto& c : cases)
        write_bytes(folder / c.name, "left over");
    open(folder / "M.qx1");
    EXPECT_EQ(state().Model_Path_Name, (folder / "M.qx1").string());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.goes) << c.name;
    EXPECT_FALSE(recovery_message());
}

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
        const pid_t child = ::fork();
        if (child == 0) {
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
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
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
                EXPECT_EQ(messages.size(), 1u);
                EXPECT_FALSE(fs::exists(folder / "demo.T10"));
                EXPECT_EQ(read_bytes(folder / "demo.hea"), answer == MsgAnswer::Yes ? heads : other);
            }
            fs::remove(folder / "demo.T10");
        }
    }
}

// A folder holding only what ordinary leaves keep (".{d}", ".{P}") opens without a word; a zone
// working copy that the model holds in a zone file, and a parameter list's copy that is the list,
// go without a word; other zones are named and kept. A backup of another grid is named as not
// fitting it, never put back, and kept.
TEST_F(ModelRecovery, OpenModelAsksNothingOfOrdinaryLeftoversAndKeepsABackupOfAnotherGrid) {
    const fs::path demo = demo_copy("m");
    const fs::path folder = demo.parent_path();
    write_bytes(folder / "demo.{d}", " 0 \r\n");
    write_bytes(folder / "demo.{P}", "list\r\n");
    open(demo);
    EXPECT_EQ(state().Model_Path_Name, demo.string());
    EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message")[0].text;
    EXPECT_TRUE(fs::exists(folder / "demo.{P}"));

    const fs::path zone_file = folder / ("demo" + state().Array_Extension(110));
    write_bytes(zone_file, "zones of the heads");
    write_bytes(folder / "demo.{Z}", "zones of the heads");
    write_bytes(folder / "demo.{P}", read_bytes(folder / "demo.ppl"));
    open(demo);
    EXPECT_TRUE(ui_.of_kind("message").empty()) << ui_.of_kind("message")[0].text;
    EXPECT_FALSE(fs::exists(folder / "demo.{Z}"));
    EXPECT_FALSE(fs::exists(folder / "demo.{P}"));
    EXPECT_EQ(read_bytes(zone_file), "zones of the heads");
    write_bytes(folder / "demo.{Z}", "zones drawn since");
    open(demo);
    ASSERT_EQ(ui_.of_kind("message").size(), 1u);
    EXPECT_EQ(ui_.of_kind("message")[0].text,
              (folder / "demo.{Z}").string() +
                  " holds zones of an editing that did not end or could not be saved; it is kept.");
    EXPECT_TRUE(fs::exists(folder / "demo.{Z}"));
    fs::remove(folder / "demo.{Z}");
    fs::remove(zone_file);

    const std::string heads = read_bytes(folder / "demo.hea");
    write_bytes(folder / "DEMO.t10", heads + std::string(16, '\7')); // not whole blocks of this grid
    write_bytes(folder / "demo.T6", heads.substr(0, 4000));          // the tables without a block
    write_bytes(folder / "demo.T101", heads);                        // no dataset of a data hundred
    write_bytes(folder / "demo.T010", heads);                        // no number as the editor writes it
    const Tree before = tree_bytes(folder);
    open(demo);
    const auto m = ui_.of_kind("message");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].buttons, MsgButtons::OK);
    EXPECT_EQ(m[0].text, (folder / "demo.T6").string() +
                             " does not fit the grid of this model; it is not put back and is kept.\n" +
                             (folder / "DEMO.t10").string() +
                             " does not fit the grid of this model; it is not put back and is kept.");
    Tree now = tree_bytes(folder);
    now.erase("error.log");
    Tree was = before;
    was.erase("error.log");
    EXPECT_EQ(now, was);

    // A backup that cannot be read is named with the reason, never taken for one of another grid.
    fs::remove(folder / "DEMO.t10");
    fs::remove(folder / "demo.T6");
    const fs::path outside = folder.parent_path() / "outside.T10";
    write_bytes(outside, heads);
    fs::create_symlink(outside, folder / "demo.T10");
    open(demo);
    const auto said = ui_.of_kind("message");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text,
              (folder / "demo.T10").string() +
                  " cannot be read: it leads out of the model folder; it is not put back and is "
                  "kept: remove the link or copy the file it leads to into the folder.");
    EXPECT_TRUE(fs::is_symlink(folder / "demo.T10"));
    EXPECT_EQ(read_bytes(outside), heads);
    EXPECT_EQ(read_bytes(folder / "demo.hea"), heads);
}

} // namespace
