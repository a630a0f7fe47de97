// Another user of a shared folder and the journals of this user's changes: he sees a change under
// way by its journal's lock and changes nothing while it runs, and never acts on a journal that is
// not his own.

#include "common/test_support.h"
#include "core/state/state.h"
#include "mainwin/file_commands.h"
#include "mainwin/window_stand_ins.h"
#include "platform/change/journal_file.h"
#include "platform/change/recovery.h"
#include "platform/change/replace_together.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::differing;
using test::tree_bytes;
using test::write_bytes;

// Another user (the test drops to one in a child process; it needs root) sees a change of the
// user's under way by its journal's lock, which he may only read, and changes nothing while it
// runs; a journal that is not his own he never acts on, though he could.
// The journal and the lock file are written under the usual umask and under 077: they are
// readable by all whatever the umask, so that he can test their locks. The model open here is
// refused to him, naming this process.
TEST_F(RecoveryJournals, AnotherUserSeesAChangeUnderWayAndActsOnNoJournalNotHisOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    for (const mode_t writers_umask : {mode_t(022), mode_t(077)}) {
        SCOPED_TRACE("the writer's umask " + std::to_string(writers_umask));
        const std::string row = std::to_string(writers_umask);
        const fs::path root = models / ("shared" + row), folder = root / "new", others = root / "others";
        make_demo_models(root);
        copy_demo(others);
        // The model opened again under the writer's umask: its lock file made anew.
        open(others / "demo.qx1");
        mode_t umask_before = ::umask(writers_umask);
        open(root / "old" / "demo.qx1");
        ::umask(umask_before);
        write_bytes(models / "input.NML",
                    "# I0\r\n 3\r\n# J0\r\n 2\r\n# K0\r\n 4\r\n# IDIM\r\n3\r\n# JDIM\r\n2\r\n"
                    "# KDIM\r\n4\r\n# GEOLOGY\r\n24*1\r\n# DELX\r\n3*10.\r\n# DELY\r\n2*20.\r\n"
                    "# DELZ\r\n4*5.\r\n");
        const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
        // A change of the copy under way: its writer holds the journal's lock.
        const fs::path copy = folder / "copy.qx1",
                       per_aside = work_path(folder / "copy.per", WorkKind::Aside, id);
        write_bytes(per_aside, "older per");
        std::optional<ReplaceJournal> running;
        umask_before = ::umask(writers_umask);
        running.emplace(copy, test::recorded_journal(copy, id,
                                                     {test::recorded_entry(folder / "copy.per", per_aside,
                                                                           per_aside, folder / "copy.per")}));
        const fs::path journal = running->path();
        ::umask(umask_before);
        // A journal of this user's, writable by all and not locked, that would put a planted aside in
        // place of the other model's ".grd".
        const fs::path grd_aside = work_path(others / "demo.grd", WorkKind::Aside, id);
        write_bytes(grd_aside, "payload");
        {
            ReplaceJournal other(
                others / "demo.qx1",
                test::recorded_journal(
                    others / "demo.qx1", id,
                    {test::recorded_entry(others / "demo.grd", grd_aside, grd_aside, others / "demo.grd")}));
            fs::permissions(other.path(), fs::perms(0666));
        }
        // A journal he cannot open at all, of a process of this machine that runs (this one): only
        // its name tells that the change runs.
        const fs::path hidden = models / ("hidden" + row); // beside the folders compared, which he reads
        copy_demo(hidden);
        const fs::path unopenable =
            hidden / (".demo.qx1.journal." + work_host() + "." + std::to_string(::getpid()) + ".1");
        write_bytes(unopenable, "Quorvex file replacement journal\n");
        fs::permissions(unopenable, fs::perms(0600));
        // The file his grouped replace writes is his to write: only the change under way stops it.
        fs::permissions(folder / "copy.per", fs::perms(0666));
        // Every folder open to all, as a shared folder is.
        for (const fs::path& f : {models.path(), root, root / "old", folder, others, hidden})
            fs::permissions(f, fs::perms(0777));
        const Tree before = tree_bytes(root);
        const pid_t child = ::fork();
        if (child == 0) {
            int failed = 0, check = 0;
            const auto expect = [&](bool ok, const std::string& what) {
                ++check;
                if (ok) return;
                std::fprintf(stderr, "check %d failed: %s\n", check, what.c_str());
                if (!failed) failed = check;
            };
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(100);
            // The change is this test's, of user root: named as another user's.
            const std::string refusal = "Another program of " + user_text(0) +
                                        " is changing the files of this model: " + journal.string() + ".";
            const auto refused_once = [&](const char* what) {
                expect(messages_with(refusal) == 1,
                       std::string(what) + ": " + testing::PrintToString(ui_.messages()));
                expect(tree_bytes(root) == before,
                       std::string(what) + ":" + differing(tree_bytes(root), before));
                expect(core::state().Model_Path_Name == (root / "old" / "demo.qx1").string(), what);
            };
            open(copy);
            refused_once("Open Model");
            // The model open in the test's own process, by its lock file.
            open(root / "old" / "demo.qx1");
            expect(messages_with((root / "old" / "demo.qx1").string() +
                                 " is open in another program (process " + std::to_string(::getppid()) +
                                 " of this machine); close it there first.") == 1,
                   "the model open in another program: " + testing::PrintToString(ui_.messages()));
            expect(tree_bytes(root) == before, "the model open:" + differing(tree_bytes(root), before));
            // The journal it may only read: its lock tested on that open file.
            const RecoveryReport report = recover_model_files(copy);
            expect(report.running == std::vector<fs::path>{journal}, "recovery: the change runs");
            std::string text;
            try {
                replace_files_together({{folder / "copy.per", "by another user"}}, copy);
            } catch (const RuntimeError& e) {
                text = e.text();
            }
            expect(text == refusal, "grouped replace: " + text);
            ui_.calls.clear();
            ui_.answers.clear();
            ui_.answer((folder / "copy").string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_save_model_as");
            refused_once("Save As");
            new_model(copy);
            refused_once("New Model");
            mainwin::Import_Model() = [](const std::string&, const std::string&) { return true; };
            ui_.calls.clear();
            ui_.answers.clear();
            ui_.answer((models / "input.NML").string());
            ui_.answer(copy.string());
            ui_.answer(MsgAnswer::Yes);
            w().click("file_import_model");
            refused_once("Import");
            // A journal he cannot open tells nothing of a change under way, whatever process its
            // name holds: it is named, and the model opens.
            const RecoveryReport hidden_report = recover_model_files(hidden / "demo.qx1");
            expect(hidden_report.running.empty() && hidden_report.left.empty() &&
                       hidden_report.notices.size() == 1 && hidden_report.notices[0].record == unopenable &&
                       !hidden_report.unsettled(),
                   "an unopenable journal named after a running process");
            open(hidden / "demo.qx1");
            expect(core::state().Model_Path_Name == (hidden / "demo.qx1").string(),
                   "the model opens beside it: " + testing::PrintToString(ui_.messages()));
            const std::vector<std::string> said = ui_.messages();
            expect(std::count_if(said.begin(), said.end(),
                                 [&](const std::string& m) {
                                     return m.starts_with("The record " + unopenable.string() +
                                                          " of a change to the files of the model " +
                                                          (hidden / "demo.qx1").string() +
                                                          " cannot be opened");
                                 }) == 1,
                   "the journal named: " + testing::PrintToString(said));
            // The journal not his own is named and never acted on; the model opens as it stands.
            const RecoveryReport other = recover_model_files(others / "demo.qx1");
            expect(other.notices.size() == 1 && other.left.empty() && other.settled.empty() &&
                       !other.unsettled(),
                   "another's journal is read only");
            expect(tree_bytes(root) == before, "another's journal:" + differing(tree_bytes(root), before));
            ::_exit(failed);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the first check that failed (100: no other user)";
        EXPECT_TRUE(tree_bytes(root) == before) << differing(tree_bytes(root), before);
        running.reset();
    }
}

} // namespace
