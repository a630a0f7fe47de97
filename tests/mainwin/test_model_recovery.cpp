#include "common/test_support.h"
#include "core/arrays/dataset_numbers.h"
#include "core/services/file_dialogs.h"
#include "core/services/hooks.h"
#include "core/startup/recent_files.h"
#include "core/state/state.h"
#include "model_recovery_fixture.h"
#include "platform/process.h"
#include "platform/work_names.h"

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

TEST_F(ModelRecovery, SaveAsKilledAtAnyStepOpensAsTheOldOrTheNewModel) {
    // What Open Model shows of the older model, and of the copy once Save As has ended.
    make_models(models / "old_ref");
    const Tree old_copy = opened_copy(models / "old_ref");
    EXPECT_EQ(state().Model_Header.NCOL, 9);
    make_models(models / "new_ref");
    ASSERT_FALSE(test::killed_at_step(1000, [&] { save_as(models / "new_ref"); }));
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
            // Put back when anything had moved (step 1 names the journal, step 2 the first move).
            EXPECT_EQ(recovery_message(), step > 2) << step;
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
    ASSERT_FALSE(test::killed_at_step(1000, [&] { new_model(new_ref); }));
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
            // Put back when anything had moved (step 1 names the journal, step 2 the first move).
            EXPECT_EQ(recovery_message(), step > 2) << step;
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
        Tree before = tree_bytes(models / "demo");
        before.erase("error.log");
        {
            test::ChangeStepFaults fail(step);
            new_model(demo);
        }
        const auto m = ui_.of_kind("message");
        ASSERT_EQ(m.size(), 2u); // the question whether to replace the model, and the error
        EXPECT_EQ(m[1].title, "Application Error");
        EXPECT_NE(m[1].text.find("function: file_new_model"), std::string::npos) << m[1].text;
        // The new model's log was started before the change; everything else is as it was.
        Tree after = tree_bytes(models / "demo");
        after.erase("error.log");
        EXPECT_EQ(after, before);
        EXPECT_EQ(state().Model_Path_Name, (models / "other" / "Other.qx1").string());
        EXPECT_EQ(state().Model_Header.NCOL, 7);
        EXPECT_EQ(w().windowTitle().toStdString(), caption);
        EXPECT_EQ(hooks().menu_tag(Recent_Item_Name(0)), (models / "other" / "Other.qx1").string());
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

} // namespace
