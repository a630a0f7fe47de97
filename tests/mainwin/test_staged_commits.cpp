// The staged commit of a new model (Save As, New Model, Import): the names it refuses, the order in
// which it flushes its folder, the names it never takes from a file put there meanwhile, and two
// commits of one model started together.

#include "common/call_recorder.h"
#include "common/kill_loop.h"
#include "common/test_support.h"
#include "common/two_changes.h"
#include "mainwin/staged_model.h"
#include "platform/change/recovery.h"
#include "platform/change/steps.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::kUnderWay;
using test::read_bytes;
using test::TempDir;
using test::tree_bytes;
using test::write_bytes;

// A staged commit refuses two entries that change one file before its journal: a name of the
// model linked to another of its files inside the folder.
TEST_F(RecoveryJournals, AStagedCommitOfTwoNamesOfOneFileIsRefused) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "old model");
    write_bytes(dir / "m.typ", "old typ");
    fs::create_symlink("m.typ", dir / "m.mco");
    const Tree before = tree_bytes(dir.path());
    int error = 0;
    {
        mainwin::Staged_Model staged(dir / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.mco"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        error = test::error_of([&] { staged.commit({}); });
    }
    EXPECT_EQ(error, 75);
    EXPECT_EQ(tree_bytes(dir.path()), before);

    // A link to a file of the same name in a subfolder: each file gets its own new version, the
    // link stays, and a kill at any step gives the old or the new files at the next opening.
    TempDir sub_dir;
    const auto make = [](const fs::path& d) {
        fs::create_directory(d / "sub");
        write_bytes(d / "m.qx1", "old model");
        write_bytes(d / "m.typ", "old typ");
        write_bytes(d / "sub" / "m.typ", "old mco");
        fs::create_symlink("sub/m.typ", d / "m.mco");
    };
    const auto commit = [](const fs::path& d) {
        mainwin::Staged_Model staged(d / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.mco"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        staged.commit({});
    };
    make(sub_dir.path());
    const Tree old_files = tree_bytes(sub_dir.path());
    commit(sub_dir.path());
    const Tree new_files = tree_bytes(sub_dir.path());
    EXPECT_EQ(new_files, (Tree{{"m.qx1", "new m.qx1"},
                               {"m.typ", "new m.typ"},
                               {"m.mco", "-> sub/m.typ"},
                               {"sub/", ""},
                               {"sub/m.typ", "new m.mco"}}));
    test::kill_at_every_step(old_files, new_files, {.most = 40}, [&](int step, test::KillRun<Tree>& r) {
        TempDir run;
        make(run.path());
        r.killed = test::killed_at_step(step, [&] { commit(run.path()); });
        const RecoveryReport report = recover_model_files(run / "m.qx1");
        r.files = tree_bytes(run.path());
        EXPECT_TRUE(report.left.empty()) << step;
    });
}

// The staged commit: asides made and flushed before the first rename, everything flushed after the
// last, and after a failed step the put-backs flushed before the journal goes.
TEST_F(RecoveryJournals, TheStagedCommitFlushesItsFoldersInOrder) {
    const auto make = [](const fs::path& d) {
        write_bytes(d / "m.qx1", "old model");
        write_bytes(d / "m.typ", "old typ");
        write_bytes(d / "m.mco", "old mco");
    };
    // New Model's form: the older ".mco" goes, the ".typ" and the model file are replaced, ".pol"
    // is new.
    const auto commit = [](const fs::path& d) {
        mainwin::Staged_Model staged(d / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ", "m.pol"})
            write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
        staged.commit({d / "m.mco"});
    };
    std::vector<std::string> calls;
    {
        TempDir dir;
        make(dir.path());
        test::recording = &calls;
        commit(dir.path());
        test::recording = nullptr;
        EXPECT_EQ(read_bytes(dir / "m.pol"), "new m.pol");
        const std::ptrdiff_t last_link = test::call_at(calls, "link ", true),
                             first_move = test::call_at(calls, "rename m."),
                             last_move = test::call_at(calls, "rename m.qx1", true),
                             removal = test::call_at(calls, "unlink .m.qx1.journal.");
        ASSERT_GE(last_link, 0) << testing::PrintToString(calls);
        EXPECT_LT(last_link, first_move) << testing::PrintToString(calls);
        EXPECT_TRUE(test::flushed_between(calls, last_link, first_move, dir.path().filename().string()))
            << testing::PrintToString(calls);
        EXPECT_TRUE(test::flushed_between(calls, last_move, removal, dir.path().filename().string()))
            << testing::PrintToString(calls);
    }
    // The failed step: the ".typ" (steps: the journal, two links, the ".mco" moved aside, the ".pol").
    TempDir dir;
    make(dir.path());
    const Tree before = tree_bytes(dir.path());
    calls.clear();
    {
        test::ChangeStepFaults fail(6);
        test::recording = &calls;
        EXPECT_EQ(test::error_of([&] { commit(dir.path()); }), 57);
        test::recording = nullptr;
    }
    EXPECT_EQ(tree_bytes(dir.path()), before);
    const std::ptrdiff_t put_back = test::call_at(calls, "rename m.mco", true),
                         removal = test::call_at(calls, "unlink .m.qx1.journal.");
    ASSERT_GT(put_back, test::call_at(calls, "rename .m.mco.old.")) << testing::PrintToString(calls);
    EXPECT_TRUE(test::flushed_between(calls, put_back, removal, dir.path().filename().string()))
        << testing::PrintToString(calls);
}

// A staged commit never takes a name it found free (a file the model did not have, the aside of
// an older file that goes) from a file put there once the commit has looked: it fails, that file
// stays as it is and every file of the model is the old one.
TEST_F(RecoveryJournals, AStagedCommitNeverReplacesAFilePutAtANameItFoundFree) {
    static fs::path folder, planted;
    static bool at_new_file = false;
    for (const bool new_file : {true, false}) {
        SCOPED_TRACE(new_file ? "a new file's name" : "an aside");
        TempDir dir;
        write_bytes(dir / "m.qx1", "old model");
        write_bytes(dir / "m.mco", "old mco");
        const Tree before = tree_bytes(dir.path());
        folder = dir.path();
        planted.clear();
        at_new_file = new_file;
        int error = 0;
        {
            mainwin::Staged_Model staged(dir / "m.qx1");
            for (const char* name : {"m.qx1", "m.pol"})
                write_bytes(staged.staged_model().parent_path() / name, std::string("new ") + name);
            // Put there before the first step after the journal's (the first old file's aside made).
            test::ChangeStepFaults faults(0, 0);
            static int (*counted)(ChangeStep) = nullptr;
            static int count = 0;
            counted = Replace_Step_Hook;
            count = 0;
            Replace_Step_Hook = [](ChangeStep step) {
                if (++count == 2) {
                    planted = folder / "m.pol";
                    if (!at_new_file) {
                        const std::string id =
                            parse_work_name(entry_of(folder, ".m.qx1.new.").filename().string())->id;
                        planted = work_path(folder / "m.mco", WorkKind::Aside, id);
                    }
                    write_bytes(planted, "put there meanwhile");
                }
                return counted(step);
            };
            error = test::error_of([&] { staged.commit({dir / "m.mco"}); });
        }
        EXPECT_NE(error, 0);
        ASSERT_FALSE(planted.empty());
        EXPECT_EQ(read_bytes(planted), "put there meanwhile");
        Tree after = tree_bytes(dir.path());
        for (const auto& [name, bytes] : before)
            EXPECT_EQ(after[name], bytes) << name;
    }
}

// Two staged commits of one model started together: this one passes its first look, then a second
// process names its journal, looks, finds none and stops before its first move; this one names its
// own, looks again and refuses. The second then ends its change.
TEST_F(RecoveryJournals, TwoStagedCommitsStartedTogetherNeverBothGoAhead) {
    TempDir dir;
    write_bytes(dir / "m.qx1", "old model");
    write_bytes(dir / "m.typ", "old typ");
    const auto commit = [&](const std::string& by) {
        mainwin::Staged_Model staged(dir / "m.qx1");
        for (const char* name : {"m.qx1", "m.typ"})
            write_bytes(staged.staged_model().parent_path() / name, by + " " + name);
        staged.commit({});
    };
    const auto r = test::run_two_changes_together(
        dir.path(), [&] { commit("first"); }, [&] { commit("second"); });
    EXPECT_TRUE(r.first_error.starts_with(kUnderWay)) << r.first_error;
    EXPECT_TRUE(r.second_done);
    EXPECT_EQ(tree_bytes(dir.path()), (Tree{{"m.qx1", "second m.qx1"}, {"m.typ", "second m.typ"}}));
}

} // namespace
