// Save As over an older model and New Model over a model, killed at any step of their change, open
// as the old or the new model; a change or a building that fails leaves the folder and the open
// model as they were.

#include "common/kill_loop.h"
#include "common/test_support.h"
#include "core/errors/qt/error_reporting.h"
#include "core/services/hooks.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/change/steps.h"
#include "platform/error_scope.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace qx;
using namespace qx::core;
using qx::test::read_bytes;
using qx::test::tree_bytes;
using qx::test::write_bytes;

namespace fs = std::filesystem;

namespace {

using ModelRecovery = test::ModelRecoveryTest;

// The step of the first move of a file that `change` makes (the first rename after its journal's
// naming): a change killed at it or before has moved nothing.
int first_move_step(const std::function<void()>& change) {
    const int step = test::nth_rename(test::change_steps(change), 2);
    if (step == 0) ADD_FAILURE() << "no move";
    return step;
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

    const test::KillCounts n =
        test::kill_at_every_step(old_copy, new_copy, {.most = 60}, [&](int step, test::KillRun<Tree>& r) {
            const fs::path root = models / ("run" + std::to_string(step));
            make_models(root);
            r.killed = test::killed_at_step(step, [&] { save_as(root); });
            r.files = opened_copy(root);
            if (*r.files == old_copy) {
                EXPECT_EQ(state().Model_Header.NCOL, 9) << step;
                // Put back when anything had moved (step 1 names the journal, the links come next).
                EXPECT_EQ(recovery_message(), step > first_move) << step;
            } else {
                EXPECT_EQ(state().Model_Header.NCOL, 4) << step;
                EXPECT_FALSE(recovery_message()) << step;
            }
            EXPECT_EQ(state().Model_Path_Name, (root / "new" / "Copy.qx1").string());
            // The open model's own folder is as Open Model left it.
            EXPECT_EQ(read_bytes(root / "old" / "Aq.nml"), "input of Aq");
        });
    EXPECT_GE(n.old_seen, 8); // the older model's three files, the copy's five, the journal
    EXPECT_GE(n.new_seen, 2);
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

    const test::KillCounts n = test::kill_at_every_step(
        old_model, new_model_files, {.most = 200}, [&](int step, test::KillRun<Tree>& r) {
            const fs::path model = demo_copy("run" + std::to_string(step));
            r.killed = test::killed_at_step(step, [&] { new_model(model); });
            r.files = opened(model);
            if (*r.files == old_model) {
                EXPECT_EQ(state().Model_Header.NCOL, 20) << step;
                // Put back when anything had moved (step 1 names the journal, the links come next).
                EXPECT_EQ(recovery_message(), step > first_move) << step;
            } else {
                EXPECT_EQ(state().Model_Header.NCOL, new_columns) << step;
                EXPECT_FALSE(recovery_message()) << step;
            }
            EXPECT_EQ(state().Model_Path_Name, model.string());
        });
    RecordProperty("kills", n.kills);
    RecordProperty("old_model", n.old_seen);
    RecordProperty("new_model", n.new_seen - 1); // the last run was not killed
    EXPECT_GE(n.old_seen, 20); // up to the new model file's rename and the journal's removal
    EXPECT_GE(n.new_seen, 2);
}

TEST_F(ModelRecovery, ANewModelWhoseChangeFailsLeavesTheFolderAndTheOpenModel) {
    const fs::path demo = demo_copy("demo");
    // How many steps the change takes, and at which its end begins (its asides go, while its journal
    // stands, once every file is in place).
    static std::vector<ChangeStep> kinds;
    kinds.clear();
    {
        const fs::path scratch = demo_copy("scratch");
        Replace_Step_Hook = [](ChangeStep step) {
            kinds.push_back(step);
            return 0;
        };
        new_model(scratch);
        Replace_Step_Hook = nullptr;
        ASSERT_EQ(state().Model_Path_Name, scratch.string());
    }
    const int end_begins = test::end_begins(kinds);
    ASSERT_GT(end_begins, 3);
    fs::create_directories(models / "other");
    write_bytes(models / "other" / "Other.qx1", model_text(7));
    // The journal's naming, the first second name, one half-way, and the first of its end: nothing of
    // the end made, the change is undone as at any other failed step.
    for (const int step : {1, 2, end_begins / 2, end_begins}) {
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
        // After the journal, the first step links an old file to its aside: its failure says so.
        if (step == 2) {
            EXPECT_NE(m[1].text.find("Could not keep the old file "), std::string::npos) << m[1].text;
        }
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

} // namespace
