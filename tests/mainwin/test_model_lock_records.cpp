// The record a program writes in its model's lock file: where the kernel's lock cannot see the
// first program, it refuses a second one of this machine until that program ends, and is taken
// over where its process no longer runs this program; a lock file put at its name as the model
// closes stays.

#include "common/fuse_mount.h"
#include "common/test_support.h"
#include "core/state/state.h"
#include "platform/model_lock.h"
#include "platform/work_names.h"
#include "recovery_journals_fixture.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

using namespace qx;
using qx::test::RecoveryJournals;

namespace fs = std::filesystem;

namespace {

using Tree = std::map<std::string, std::string>;
using test::differing;
using test::lock_record;
using test::OtherProgram;
using test::read_bytes;
using test::tree_bytes;
using test::write_bytes;

// A process that waits until it is killed: a copy of this program (its comm this program's), or
// `sleep`, another program, once it runs it. With `renamed`, the copy names itself so ("a) b (c"
// holds what the start time's reader must step over) once told through `go`.
struct Waiting {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    explicit Waiting(bool sleep_program = false, const char* renamed = nullptr) {
        if (::pipe(go) != 0) throw std::runtime_error("pipe");
        pid = ::fork();
        if (pid == 0) {
            if (sleep_program) {
                ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            char c = 0;
            if (::read(go[0], &c, 1) == 1 && renamed) ::prctl(PR_SET_NAME, renamed);
            for (;;)
                ::pause();
        }
        ::close(go[0]);
        // Until it runs what it is to run.
        for (int i = 0; sleep_program && i < 2000 && program() != "sleep"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string program() const {
        std::string comm = read_bytes("/proc/" + std::to_string(pid) + "/comm");
        if (comm.ends_with('\n')) comm.pop_back();
        return comm;
    }
    void rename() {
        (void)!::write(go[1], "x", 1);
        for (int i = 0; i < 2000 && program().find(')') == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Killed, and left a zombie until it goes.
    void kill_unreaped() {
        ::kill(pid, SIGKILL);
        for (int i = 0; i < 2000 && read_bytes("/proc/" + std::to_string(pid) + "/stat").find(") Z ") ==
                                        std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Waiting() {
        ::close(go[1]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

// Where the kernel's lock cannot see the first program (a FUSE disk that gives each spelling its
// own file, so that both programs "hold" their locks; a file system that refuses locks), the
// record in its lock file refuses a second program of this machine by any spelling, names its
// process and leaves its lock file and its folder as they were; a refused program leaves that
// lock file at its end too, and the first one removes it at its end. The record of a process that
// was killed, that runs another program, that was started at another time (its number used again),
// without a start time (an older program's) or of this very process is taken over. One of another
// machine is asked about; one of this machine's identity and an earlier start is taken over where
// no other machine can hold the model (a disk of this machine, its lock taken), and asked about on
// a network disk, which the passthrough FUSE file system is taken for, or without locks; one of
// this machine and start in another process namespace is asked about.
TEST_F(RecoveryJournals, TheRecordRefusesASecondProgramWhereTheKernelLockCannotSeeTheFirst) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path spelled = models / "alias" / "DEMO.qx1", lock = models / "w" / ".demo.qx1.lock";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    fs::create_directory_symlink("w", models / "alias");
    const auto refusal = [&](const fs::path& model, pid_t pid) {
        return model.string() + " is open in another program (process " + std::to_string(pid) +
               " of this machine); close it there first.";
    };

    // The start time is read past a program name holding blanks and ')'.
    Waiting renamed(false, "a) b (c");
    const std::string started = process_start_time(renamed.pid);
    EXPECT_FALSE(started.empty());
    renamed.rename();
    ASSERT_EQ(renamed.program(), "a) b (c");
    EXPECT_EQ(process_start_time(renamed.pid), started);
    EXPECT_EQ(process_start_time(static_cast<pid_t>(test::dead_pid())), "");

    struct Reset {
        ~Reset() {
            Model_Lock_Kernel = ModelLockKernel::Real;
            Work_Machine_Override.reset();
            Work_Boot_Override.reset();
        }
    } reset;
    // A machine identity and a boot id to tell, where this machine has none.
    if (work_machine().empty()) Work_Machine_Override = std::string("5eed5eed");
    if (this_boot().id.empty()) Work_Boot_Override = ThisBoot{"5eed5eed-0000-4000-8000-000000000001", 0};
    const std::string earlier_boot = "5eed5eed-0000-4000-8000-000000000000";
    ASSERT_NE(this_boot().id, earlier_boot);
    // The folder w through the passthrough FUSE file system, as on a network disk.
    const fs::path net = models / "net" / "demo.qx1";
#ifdef QX_PASSTHROUGH_FS
    std::optional<test::FuseMount> shared;
    if (test::fuse_unavailable().empty()) {
        shared.emplace(wm.parent_path(), net.parent_path());
        EXPECT_EQ(shared->failure, "");
    }
    const bool on_network = shared && shared->failure.empty();
#else
    const bool on_network = false;
#endif
    for (const ModelLockKernel kernel : {ModelLockKernel::Unseen, ModelLockKernel::Refused}) {
        SCOPED_TRACE(kernel == ModelLockKernel::Unseen ? "locks unseen" : "locks refused");
        Model_Lock_Kernel = kernel;
        open(mine);
        ASSERT_EQ(core::state().Model_File, mine.string());
        {
            OtherProgram first(models / "ctl", [&] { open(wm); });
            ASSERT_EQ(first.opened(), wm.string());
            EXPECT_EQ(read_bytes(lock), lock_record(first.pid));
            const Tree w_before = tree_bytes(wm.parent_path());
            open(spelled);
            EXPECT_EQ(messages_with(refusal(spelled, first.pid)), 1)
                << testing::PrintToString(ui_.messages());
            EXPECT_EQ(core::state().Model_File, mine.string());
            EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
                << differing(tree_bytes(wm.parent_path()), w_before);
            // A refused program leaves the first one's lock file at its end.
            OtherProgram second(models / "ctl2", [&] { open(wm); });
            EXPECT_EQ(second.opened(), mine.string()); // refused: the model it had stays
            EXPECT_TRUE(second.end());
            EXPECT_EQ(tree_bytes(wm.parent_path()), w_before)
                << differing(tree_bytes(wm.parent_path()), w_before);
            EXPECT_TRUE(first.end());
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // removed by the first at its end
        }
        // A killed program's record is taken over.
        {
            OtherProgram killed(models / "ctl", [&] { open(wm); });
            ASSERT_EQ(killed.opened(), wm.string());
            killed.kill();
            ASSERT_TRUE(fs::exists(fs::symlink_status(lock)));
            open(spelled);
            EXPECT_EQ(core::state().Model_File, spelled.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
            open(mine);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock))); // its record its own: removed
        }
        // A lock file whose record another program wrote over this one's (one that did not see it
        // either) is that program's: it stays when the model closes here.
        {
            open(wm);
            ASSERT_EQ(read_bytes(lock), lock_record(::getpid()));
            const std::string others = "host " + work_host() + "\nprocess 1\nstarted 1\n";
            std::ofstream(lock, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << others;
            open(mine);
            EXPECT_EQ(read_bytes(lock), others);
            fs::remove(lock);
        }
        // Records left by others, alive or not.
        Waiting copy, sleeping(true), zombie;
        ASSERT_EQ(sleeping.program(), "sleep");
        const std::string zombie_record = lock_record(zombie.pid);
        zombie.kill_unreaped();
        const std::string host = "host " + work_host() + "\nprocess ";
        const std::string this_machine = "host " + work_host() + "\nmachine " + work_machine() + "\nboot ";
        const std::string copy_runs =
            "process " + std::to_string(copy.pid) + "\nstarted " + process_start_time(copy.pid) + "\n";
        // The opening words of the question, and the end of its text.
        const auto on_host = [&](const fs::path& model, const std::string& h) {
            return "The model " + model.string() + " was opened in the program on host " + h + ", ";
        };
        const std::string other_machine_end =
            " and only the program there may go on with what it does. "
            "Has that program ended? Yes opens the model here; No opens nothing.";
        const auto earlier_start = [&](const fs::path& model) {
            return "The model " + model.string() + " was opened in the program on this machine (host " +
                   work_host() +
                   ") before the machine last started, or on a copy of this machine, "
                   "and its record of that, written ";
        };
        const std::string earlier_start_end =
            ", says that it was not closed there. If it ran on this machine, it ended when the machine "
            "stopped; a copy of this machine that shares the folder may still have the model open. "
            "Has that program ended? Yes opens the model here; No opens nothing.";
        const std::string other_namespace =
            "The model " + wm.string() + " was opened in the program on this machine (host " + work_host() +
            ") in another process namespace (a container or a sandbox), whose processes cannot be seen "
            "from here, and its record of that, written ";
        const std::string other_namespace_end =
            ", says that it was not closed there. Has that program ended? Yes opens the model here; "
            "No opens nothing.";
        const bool locks_taken = kernel == ModelLockKernel::Unseen; // the kernel's lock taken here
        enum class Then { TakenOver, Refused, Asked };
        const struct {
            const char* what;
            std::string record;
            Then then;
            fs::path model = {};                    // the model opened (w's demo where none)
            std::string asked = {}, asked_end = {}; // the question's first and last words
        } rows[] = {
            {"a copy of this program that runs", lock_record(copy.pid), Then::Refused},
            {"another program that runs", lock_record(sleeping.pid), Then::TakenOver},
            {"a copy of this program started at another time",
             host + std::to_string(copy.pid) + "\nstarted " +
                 std::to_string(std::stoull(process_start_time(copy.pid)) + 1) + "\n",
             Then::TakenOver},
            {"another machine",
             "host elsewhere\nprocess " + std::to_string(copy.pid) + "\nstarted " +
                 process_start_time(copy.pid) + "\n",
             Then::Asked, wm, on_host(wm, "elsewhere"), other_machine_end},
            {"another machine of this host name (a copy of this program runs here under its number)",
             "host " + work_host() + "\nmachine 0badcafe\n" + copy_runs, Then::Asked, wm,
             on_host(wm, work_host()), other_machine_end},
            {"an older program's, without a start time", host + std::to_string(copy.pid) + "\n",
             Then::TakenOver},
            {"this very process", lock_record(::getpid()), Then::TakenOver},
            {"a copy of this program killed, not yet reaped", zombie_record, Then::TakenOver},
            // After a crash and a restart, the record's process number may be a running copy's now.
            {"this machine's identity and an earlier start, on a disk of this machine "
             "(a copy of this program runs here under its number)",
             this_machine + earlier_boot + "\n" + copy_runs, locks_taken ? Then::TakenOver : Then::Asked, wm,
             earlier_start(wm), earlier_start_end},
            {"this machine's identity and an earlier start, on a network disk "
             "(a copy of this program runs here under its number)",
             this_machine + earlier_boot + "\n" + copy_runs, Then::Asked, net, earlier_start(net),
             earlier_start_end},
            {"this machine and start, another process namespace (its number runs nothing here)",
             this_machine + this_boot().id + "\nprocess " + std::to_string(test::dead_pid()) +
                 "\nstarted 1\nnamespace " + (process_namespace() == "1" ? "2" : "1") + "\n",
             Then::Asked, wm, other_namespace, other_namespace_end},
        };
        const auto asked_with = [&](const std::string& first, const std::string& last) {
            const auto m = ui_.messages();
            return std::count_if(m.begin(), m.end(), [&](const std::string& t) {
                return t.starts_with(first) && t.ends_with(last);
            });
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.what);
            const fs::path model = r.model.empty() ? wm : r.model;
            if (model == net && !on_network) {
                std::cout << "[ SKIPPED  ] " << r.what << ": " << test::fuse_unavailable() << "\n";
                continue;
            }
            write_bytes(lock, r.record);
            if (r.then == Then::Asked) {
                // A program that cannot be seen from here: only the user's word takes the model over.
                // No (the default) opens nothing and leaves its record.
                open(model);
                EXPECT_EQ(asked_with(r.asked, r.asked_end), 1) << testing::PrintToString(ui_.messages());
                EXPECT_EQ(core::state().Model_File, mine.string());
                EXPECT_EQ(read_bytes(lock), r.record);
                ui_.answers.clear();
                ui_.calls.clear();
                ui_.answers.emplace_back(std::in_place_type<std::string>, model.string());
                ui_.answer(MsgAnswer::Yes);
                w().click("file_open_model");
            } else {
                open(model);
            }
            if (r.then == Then::Refused) {
                EXPECT_EQ(messages_with(refusal(model, copy.pid)), 1)
                    << testing::PrintToString(ui_.messages());
                EXPECT_EQ(core::state().Model_File, mine.string());
                EXPECT_EQ(read_bytes(lock), r.record);
                fs::remove(lock);
                continue;
            }
            // Taken over: silently where it was not asked, the lock file's record this program's.
            if (r.then == Then::TakenOver) {
                EXPECT_EQ(ui_.messages(), std::vector<std::string>{});
            }
            EXPECT_EQ(core::state().Model_File, model.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(read_bytes(lock), lock_record(::getpid()));
            open(mine);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
        }
        // Where locks are refused, a lock file with another name too gets no record of this
        // program's: the model opens without a lock, and the file stays as it was.
        if (kernel == ModelLockKernel::Refused) {
            const std::string record = "host " + work_host() + "\n";
            write_bytes(lock, record);
            fs::create_hard_link(lock, models / "w" / "other name");
            open(wm);
            EXPECT_EQ(core::state().Model_File, wm.string()) << testing::PrintToString(ui_.messages());
            EXPECT_EQ(held_model_lock(), fs::path());
            open(mine);
            EXPECT_EQ(read_bytes(lock), record);
            fs::remove(lock);
            fs::remove(models / "w" / "other name");
        }
    }
}

// The lock file goes as the model closes only as the very file held: a lock file another program
// put at its name, before the name is taken away or once it was, stays as it is, and nothing else
// is left beside it.
TEST_F(RecoveryJournals, ALockFilePutAtItsNameAsTheModelClosesStays) {
    const fs::path mine = models / "mine" / "demo.qx1", wm = models / "w" / "demo.qx1";
    const fs::path lock = models / "w" / ".demo.qx1.lock";
    copy_demo(mine.parent_path());
    copy_demo(wm.parent_path());
    const std::string others = "host elsewhere\nprocess 1\nstarted 1\n";
    struct Reset {
        ~Reset() { Model_Lock_Release_Hook = nullptr; }
    } reset;
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "once its name was moved" : "before its name is moved");
        open(wm);
        ASSERT_EQ(read_bytes(lock), lock_record(::getpid()));
        int calls = 0;
        Model_Lock_Release_Hook = [&](bool at) {
            if (at != moved) return;
            ++calls;
            write_bytes(models / "w" / "put", others);
            fs::rename(models / "w" / "put", lock);
        };
        open(mine);
        Model_Lock_Release_Hook = nullptr;
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(core::state().Model_File, mine.string());
        EXPECT_EQ(read_bytes(lock), others);
        for (const auto& e : fs::directory_iterator(wm.parent_path()))
            EXPECT_TRUE(e.path() == lock ||
                        e.path().filename().string().find(".qx1.lock") == std::string::npos)
                << e.path();
        fs::remove(lock);
    }
}

} // namespace

namespace {

// The answers given to the question about another machine's lock are for that opening alone: a
// record of that machine met again at a later opening (the folder put back from a copy, the record
// byte for byte and time for time the same) is asked about anew, never settled by the earlier word.
TEST_F(RecoveryJournals, ALockQuestionsAnswersLastForItsOpeningAlone) {
    const fs::path root = models / "answers";
    make_demo_models(root);
    const fs::path copy = root / "new" / "copy.qx1";
    struct Host {
        Host() { Work_Host_Override = "another_machine"; }
        ~Host() { Work_Host_Override.clear(); }
    };
    {
        // A Save As onto the older copy on another machine of the user's, cut short there, the
        // copy's lock file of that machine left beside it.
        const Host elsewhere;
        kill_save_as_half_way(root);
    }
    ASSERT_FALSE(HasFatalFailure());
    write_bytes(root / "new" / ".copy.qx1.lock", "host another_machine\nprocess 1\nstarted 1\n");
    ASSERT_TRUE(test::copy_folder_keeping_times(root / "new", root / "kept", {".copy.qx1.lock"}));
    const std::string there = " It was not finished there.";
    const auto asked = [&] {
        int n = 0;
        for (const std::string& m : ui_.messages())
            n += m.find(there) != std::string::npos;
        return n;
    };
    // The lock's question, answered: that program has ended.
    ui_.while_asked = [&](const ScriptedUi::Call& call) {
        if (call.text.find(there) != std::string::npos) ui_.answers.push_front(MsgAnswer::Yes);
        else if (call.buttons == MsgButtons::OK) ui_.answers.push_front(MsgAnswer::OK);
    };
    open(copy);
    ASSERT_EQ(core::state().Model_Path_Name, copy.string()) << testing::PrintToString(ui_.messages());
    EXPECT_EQ(asked(), 1) << testing::PrintToString(ui_.messages());
    open(root / "old" / "demo.qx1");
    // The folder as it was, but its lock file: the record is asked about again, and its default
    // changes nothing and opens nothing.
    fs::remove_all(root / "new");
    ASSERT_TRUE(test::copy_folder_keeping_times(root / "kept", root / "new"));
    const Tree before = tree_bytes(root / "new");
    ui_.while_asked = [&](const ScriptedUi::Call& call) {
        if (call.text.find(there) == std::string::npos && call.buttons == MsgButtons::OK)
            ui_.answers.push_front(MsgAnswer::OK);
    };
    open(copy);
    ui_.while_asked = nullptr;
    EXPECT_EQ(asked(), 1) << testing::PrintToString(ui_.messages());
    EXPECT_NE(core::state().Model_Path_Name, copy.string());
    EXPECT_EQ(differing(tree_bytes(root / "new"), before), "");
}

} // namespace
