// Changes of other programs: one on another machine that shares the folder (two mounts of one
// folder through the passthrough FUSE file system share no lock, as two machines on a network
// folder do), another on a model of the same folder that writes a shared file, and another
// program's save of a file of the change made while the change ran or after it stopped.

#include "change_fixture.h"
#include "common/fuse_mount.h"
#include "common/held_change.h"
#include "common/version_census.h"
#include "other_programs.h"
#include "platform/change/disk.h"
#include "platform/change/recovery.h"
#include "platform/change/trust.h"
#include "platform/change/users_word.h"
#include "platform/model_lock.h"
#include "platform/owner_names.h"
#include "platform/runtime_error.h"
#include "platform/scripted_ui.h"
#include "platform/work_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <optional>

using namespace qx;
using namespace qx::test;

namespace {

// A program on another machine ("other") runs its change of the model through one mount and is
// held after one rename; this program opens the model through the other mount, where the other's
// journal lock cannot be seen. Only the user's word takes that change as ended: No opens nothing
// and changes nothing, and the other program's change then ends whole; Yes settles the change
// where the journal is ours (the user's key on both machines), and opens the model as its files
// stand, with a notice, where it is not. Meanwhile a change of the model, and one of another model
// that writes the shared file the journal names, are refused, naming the host.
TEST(OtherPrograms, AChangeOnAnotherMachineEndsOnlyByTheUsersWord) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    struct Row {
        const char* what;
        bool yes;
        bool ours;  // the other machine shares the user's settings (and key)
        Tree after; // the files once the question is answered and the other program let go or stopped
    };
    const std::vector<Row> rows = {
        {"answered No: nothing changes, the other's change ends whole", false, true, kAfter},
        {"answered Yes, the journal ours: settled", true, true, kBefore},
        {"answered Yes, the journal under another key: kept as they stand, no second question",
         true,
         false,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TempDir source, points, other_settings;
        for (const auto& [name, bytes] : kBefore)
            write_bytes(source / name, bytes);
        FuseMount one(source.path(), points / "one"), two(source.path(), points / "two");
        ASSERT_EQ(one.failure + two.failure, "");
        const fs::path there = points / "one", here = points / "two";
        std::optional<HeldChange> other;
        {
            std::optional<SettingsAt> apart;
            if (!row.ours) apart.emplace(other_settings / "config");
            OnHost on("other");
            other.emplace(after_renames(2), [&] { change_m(there); });
        }
        ASSERT_TRUE(other->held());
        const Tree stopped = tree_bytes(source.path());

        // A change of the model, and one of another model writing the shared file, are refused.
        for (const auto& [model, files] :
             {std::pair{here / "m.qx1", std::vector<FileReplacement>{{here / "m.l", "l mine"}}},
              std::pair{here / "b.qx1", std::vector<FileReplacement>{{here / "ghe.ini", "ghe mine"},
                                                                     {here / "b.qx1", "b mine"}}}}) {
            std::string refusal;
            try {
                replace_files_together(files, model);
            } catch (const RuntimeError& e) {
                refusal = e.text();
            }
            EXPECT_NE(refusal.find("other"), std::string::npos) << model << ": " << refusal;
            EXPECT_NE(refusal.find("nothing was changed"), std::string::npos) << refusal;
        }
        EXPECT_EQ(tree_bytes(source.path()), stopped);

        int asked = 0, asked_unkeyed = 0;
        RecoveryQuestions ask;
        ask.other_host_ended = [&](const OtherHostChange& c) {
            ++asked;
            EXPECT_EQ(c.host, "other");
            EXPECT_EQ(c.owner, std::optional<unsigned>(::geteuid()));
            EXPECT_NE(other_host_change_text(c).find("program on host other"), std::string::npos);
            // A put-back is offered where it gives the model whole: of the record of ours; the one
            // under another key binds the shared file as well, and is offered none.
            EXPECT_TRUE(c.read);
            EXPECT_EQ(c.can_put_back, row.ours);
            if (!row.yes) return RecordAnswer::ChangeNothing;
            return c.can_put_back ? RecordAnswer::PutBack : RecordAnswer::KeepAsTheyStand;
        };
        ask.unkeyed = [&](const UnkeyedRecord& q) {
            ++asked_unkeyed;
            // It binds the shared file as well: not put back even on the user's word.
            EXPECT_FALSE(q.can_put_back);
            return RecordAnswer::ChangeNothing;
        };
        const RecoveryReport r = recover_model_files(here / "m.qx1", ask);
        EXPECT_EQ(asked, 1);
        if (!row.yes) {
            ASSERT_TRUE(r.declined.has_value());
            EXPECT_EQ(tree_bytes(source.path()), stopped);
            EXPECT_TRUE(other->let_go());
            EXPECT_EQ(visible(source.path()), row.after);
            continue;
        }
        // Taken as ended: the other program stopped there for good.
        other->kill();
        EXPECT_FALSE(r.declined.has_value());
        if (row.ours) {
            EXPECT_EQ(r.settled.size(), 1u);
            EXPECT_FALSE(r.unsettled());
            EXPECT_EQ(visible(source.path()), row.after);
        } else {
            // The answer to the one question is done: the files stand as they were, the record
            // goes and its hidden files get names of their own; no second question follows.
            EXPECT_EQ(asked_unkeyed, 0);
            EXPECT_TRUE(r.notices.empty());
            EXPECT_FALSE(r.unsettled());
            EXPECT_EQ(visible(source.path()), [&] {
                Tree t;
                for (const auto& [name, bytes] : stopped)
                    if (!name.starts_with(".")) t[name] = bytes;
                for (const auto& [hidden, named] : r.settled.at(0).named)
                    t[named.filename().string()] = stopped.at(hidden.filename().string());
                return t;
            }());
            EXPECT_EQ(r.settled.at(0).how, SettledChange::How::KeptStanding);
        }
    }
#endif
}

// The lock record of a program on another machine, whose kernel lock cannot be seen from here:
// the model is taken over only on the user's Yes.
TEST(OtherPrograms, AModelOpenOnAnotherMachineIsTakenOverOnlyByTheUsersWord) {
    if (const std::string why = fuse_unavailable(); !why.empty()) GTEST_SKIP() << why;
#ifdef QX_PASSTHROUGH_FS
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempDir source, points;
        write_bytes(source / "m.qx1", "model");
        FuseMount one(source.path(), points / "one"), two(source.path(), points / "two");
        ASSERT_EQ(one.failure + two.failure, "");
        // The other machine's program opens the model and keeps it open.
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            Work_Host_Override = "other";
            std::string refusal;
            const ModelLock lock = take_model_lock(points / "one" / "m.qx1", refusal);
            char c = lock.held() ? 1 : 0;
            (void)!::write(ready[1], &c, 1);
            (void)!::read(done[0], &c, 1);
            ::_exit(0);
        }
        char held = 0;
        ASSERT_EQ(::read(ready[0], &held, 1), 1);
        ASSERT_EQ(held, 1);
        const std::string record = read_bytes(source / ".m.qx1.lock");
        ASSERT_TRUE(record.starts_with("host other\n")) << record;

        int asked = 0;
        std::string refusal;
        {
            const ModelLock lock =
                take_model_lock(points / "two" / "m.qx1", refusal, [&](const LockHeldElsewhere& h) {
                    ++asked;
                    EXPECT_EQ(h.host, "other");
                    EXPECT_EQ(h.owner, static_cast<unsigned>(::geteuid()));
                    return yes;
                });
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(lock.declined(), !yes);
            EXPECT_EQ(lock.held(), yes);
            // Taken over: the record is this program's.
            EXPECT_EQ(read_bytes(source / ".m.qx1.lock").starts_with("host " + work_host() + "\n"), yes);
            // No question without a way to ask it: not taken.
            std::string again;
            if (!yes) {
                EXPECT_TRUE(take_model_lock(points / "two" / "m.qx1", again).declined());
            }
        }
        char c = 1;
        (void)!::write(done[1], &c, 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (const int fd : {ready[0], ready[1], done[0], done[1]})
            ::close(fd);
    }
#endif
}

// Two programs on two models of one folder, both writing the shared "ghe.ini": while the first
// one's change runs, the second one's change of "ghe.ini" is refused with nothing changed; once
// the first one's has ended it goes ahead.
TEST(OtherPrograms, ASharedFileIsWrittenByOneChangeAtATime) {
    TempDir dir;
    for (const auto& [name, bytes] : kBefore)
        write_bytes(dir / name, bytes);
    HeldChange first(after_renames(1), [&] { change_m(dir.path()); });
    ASSERT_TRUE(first.held());
    const Tree held = tree_bytes(dir.path());
    const auto second = [&] {
        replace_files_together({{dir / "ghe.ini", "ghe b"}, {dir / "b.qx1", "b new"}}, dir / "b.qx1");
    };
    std::string refusal;
    try {
        second();
    } catch (const RuntimeError& e) {
        refusal = e.text();
    }
    EXPECT_EQ(refusal, "ghe.ini is being written by a change of " + (dir / "m.qx1").string() + " (" +
                           user_text(::geteuid()) + "); nothing was changed; try again when it has ended.");
    EXPECT_EQ(tree_bytes(dir.path()), held);
    EXPECT_TRUE(first.let_go());
    EXPECT_EQ(visible(dir.path()), kAfter);
    second();
    EXPECT_EQ(read_bytes(dir / "ghe.ini"), "ghe b");
    EXPECT_EQ(read_bytes(dir / "b.qx1"), "b new");
}

// The writer's undo of a failed change takes back only what its own steps put at a name: a file
// another program saved there meanwhile stays as saved, and the earlier version it replaced goes
// to a name of its own; the message says so, and not that nothing was changed. Where inode numbers
// bind nothing, a save of the very size and time the change's file had is told by its bytes.
TEST(OtherPrograms, AFailedChangeNeverPutsAnEarlierVersionOverASaveMadeMeanwhile) {
    struct Row {
        const char* what;
        std::string saved;       // the file written by hand once the change put its own there
        bool was_new;            // a file the change made, there was none before
        bool same_looks = false; // written in place with the change's size and time, numbers binding nothing
    };
    for (const Row& row :
         {Row{"a shared file replaced", "ghe.ini", false}, Row{"a new file", "m.pol", true},
          Row{"a shared file replaced, saved with its size and time where numbers bind nothing", "ghe.ini",
              false, true}}) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        for (const auto& [name, bytes] : kBefore)
            write_bytes(dir / name, bytes);
        // The change's renames: m.l, ghe.ini (or m.pol), then m.qx1, which fails.
        static fs::path saved_at;
        static int renames = 0;
        static bool same_looks = false;
        saved_at = dir / row.saved;
        renames = 0;
        same_looks = row.same_looks;
        if (row.same_looks) Disk_Probe_Hook = [] { return EPERM; }; // no links: numbers bind nothing
        Replace_Step_Hook = [](ChangeStep s) {
            if (s != ChangeStep::Rename) return 0;
            ++renames;
            if (renames == 4) { // the journal's naming, m.l, the file saved, then m.qx1
                if (same_looks) {
                    struct stat st {};
                    ::stat(saved_at.c_str(), &st);
                    write_bytes(saved_at, "saved!!");
                    const timespec times[2] = {st.st_atim, st.st_mtim};
                    ::utimensat(AT_FDCWD, saved_at.c_str(), times, 0);
                } else {
                    write_bytes(saved_at, "saved by another program");
                }
                return 5; // EIO
            }
            return 0;
        };
        std::string text;
        try {
            replace_files_together({{dir / "m.l", "l new"},
                                    {dir / row.saved, row.was_new ? "pol new" : "ghe new"},
                                    {dir / "m.qx1", "model new"}},
                                   dir / "m.qx1");
        } catch (const RuntimeError& e) {
            text = e.text();
        }
        Replace_Step_Hook = nullptr;
        Disk_Probe_Hook = nullptr;
        const fs::path kept = dir / (row.saved + ".kept");
        Tree want = kBefore;
        want[row.saved] = row.same_looks ? "saved!!" : "saved by another program";
        if (!row.was_new) want[row.saved + ".kept"] = "ghe old";
        EXPECT_EQ(tree_bytes(dir.path()), want) << text;
        EXPECT_NE(text.find((dir / row.saved).string() +
                            " was saved by another program meanwhile and is kept as it saved it"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find(kept.string()) != std::string::npos, !row.was_new) << text;
        EXPECT_TRUE(text.ends_with("; nothing else was changed.")) << text;
    }
}

} // namespace

namespace {

// A change of another model of the folder made on another machine, cut short there: the opening of
// this model leaves its record and every file of it as they are, whatever its way back would touch
// (only its own work names, here): that machine's program may still run it.
TEST(OtherPrograms, AnotherMachinesChangeOfAnotherModelIsLeftAsItIs) {
    TempDir dir;
    for (const auto& [name, bytes] : kBefore)
        write_bytes(dir / name, bytes);
    {
        OnHost on("other");
        // Killed once its journal is named, before any file of the model moved.
        ASSERT_TRUE(test::killed_at_step(2, [&] {
            replace_files_together({{dir / "b.l", "b l new"}, {dir / "b.qx1", "b new"}}, dir / "b.qx1");
        }));
    }
    const Tree stopped = tree_bytes(dir.path());
    ASSERT_TRUE(std::any_of(stopped.begin(), stopped.end(), [](const auto& e) {
        const auto w = parse_work_name(e.first);
        return w && w->kind == WorkKind::Journal && w->host == "other";
    })) << testing::PrintToString(stopped);
    RecoveryQuestions ask;
    ask.other_host_ended = [](const OtherHostChange& c) {
        ADD_FAILURE() << "asked about " << c.record;
        return RecordAnswer::ChangeNothing;
    };
    const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
    EXPECT_FALSE(r.declined.has_value());
    EXPECT_EQ(tree_bytes(dir.path()), stopped);
}

} // namespace

namespace {

// Two machines that carry one host name (a cloned image, a default name): a change cut short on the
// other one is that machine's, told by the machine identity its names carry. The opening asks
// about it, and without the user's word changes nothing: it neither puts it back nor sweeps its
// hidden files, whatever process runs here under its number.
TEST(OtherPrograms, AMachineOfTheSameHostNameIsAnotherMachine) {
    TempDir dir;
    for (const auto& [name, bytes] : kBefore)
        write_bytes(dir / name, bytes);
    Work_Machine_Override = std::string("0badcafe");
    const bool killed = test::killed_at_step(4, [&] {
        replace_files_together({{dir / "m.l", "l new"}, {dir / "m.qx1", "model new"}}, dir / "m.qx1");
    });
    Work_Machine_Override.reset();
    ASSERT_TRUE(killed);
    const Tree stopped = tree_bytes(dir.path());
    fs::path journal;
    for (const auto& [name, bytes] : stopped)
        if (const auto w = parse_work_name(name); w && w->kind == WorkKind::Journal) {
            journal = dir / name;
            EXPECT_EQ(w->host, work_host());
            EXPECT_EQ(w->machine, "0badcafe");
            EXPECT_FALSE(of_this_machine(*w));
        }
    ASSERT_FALSE(journal.empty()) << testing::PrintToString(stopped);
    int asked = 0;
    RecoveryQuestions ask;
    ask.other_host_ended = [&](const OtherHostChange& c) {
        ++asked;
        EXPECT_EQ(c.record, journal);
        return RecordAnswer::ChangeNothing;
    };
    const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(r.declined.has_value());
    EXPECT_EQ(tree_bytes(dir.path()), stopped);
}

// Backups a user dates by hand beside a model (".demo.hea.old.2024.05.01", every day of a year)
// are no work names: the opening neither names nor touches one of them.
TEST(OtherPrograms, DatedBackupsAreNoWorkNames) {
    TempDir dir;
    for (const auto& [name, bytes] : kBefore)
        write_bytes(dir / name, bytes);
    write_bytes(dir / "m.hea", "heads");
    int days = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            if ((month == 2 && day > 29) ||
                (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)))
                continue;
            char name[64];
            std::snprintf(name, sizeof name, ".m.hea.old.2024.%02d.%02d", month, day);
            EXPECT_FALSE(parse_work_name(name)) << name;
            write_bytes(dir / name, std::string("heads of ") + name);
            ++days;
        }
    ASSERT_EQ(days, 366);
    const Tree before = tree_bytes(dir.path());
    const RecoveryReport r = recover_model_files(dir / "m.qx1");
    EXPECT_TRUE(r.hidden.empty());
    EXPECT_TRUE(r.notices.empty());
    EXPECT_EQ(tree_bytes(dir.path()), before);
}

} // namespace

namespace {

// A change of another model cut short on another machine while it wrote the shared ghe.ini: a
// change here that writes ghe.ini asks, on the spot, whether the program there has ended. No
// refuses it and changes nothing; Yes is the user's word, the change goes ahead, and so does the
// next one, without asking again while that record stands as it stood; once it is written again,
// it is asked about again.
TEST(OtherPrograms, ASharedFileHeldByAnotherMachinesRecordIsFreedByTheUsersWord) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TempDir dir;
        for (const auto& [name, bytes] : kBefore)
            write_bytes(dir / name, bytes);
        {
            OnHost on("other");
            ASSERT_TRUE(test::killed_at_step(3, [&] {
                replace_files_together({{dir / "ghe.ini", "ghe theirs"}, {dir / "b.qx1", "b theirs"}},
                                       dir / "b.qx1");
            }));
        }
        const Tree stopped = tree_bytes(dir.path());
        ScriptedUi ui;
        ScriptedUi::Install installed{ui};
        ui.answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        const auto change = [&](const std::string& ghe) {
            std::string refusal;
            try {
                replace_files_together({{dir / "ghe.ini", ghe}, {dir / "m.qx1", "model " + ghe}},
                                       dir / "m.qx1");
            } catch (const RuntimeError& e) {
                refusal = e.text();
            }
            return refusal;
        };
        const std::string refusal = change("ghe mine");
        const auto asked = ui.of_kind("message");
        ASSERT_EQ(asked.size(), 1u) << refusal;
        EXPECT_TRUE(asked[0].text.starts_with("ghe.ini is named by the record ")) << asked[0].text;
        EXPECT_NE(asked[0].text.find(" made on host other, written "), std::string::npos) << asked[0].text;
        EXPECT_EQ(asked[0].text.find("owner of the record file"), std::string::npos) << asked[0].text;
        EXPECT_EQ(asked[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(asked[0].default_button, 2) << "No changes nothing";
        if (!yes) {
            EXPECT_NE(refusal.find("nothing was changed"), std::string::npos) << refusal;
            EXPECT_EQ(tree_bytes(dir.path()), stopped);
            continue;
        }
        EXPECT_EQ(refusal, "");
        EXPECT_EQ(read_bytes(dir / "ghe.ini"), "ghe mine");
        ui.calls.clear();
        EXPECT_EQ(change("ghe mine again"), "");
        EXPECT_TRUE(ui.of_kind("message").empty());
        EXPECT_EQ(read_bytes(dir / "ghe.ini"), "ghe mine again");
        // The record written again since (its time a minute on): it may be a change begun since, and
        // the word given for it as it stood holds no more. Asked again; No changes nothing.
        fs::path journal;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (const auto w = parse_work_name(e.path().filename().string());
                w && w->kind == WorkKind::Journal)
                journal = e.path();
        ASSERT_FALSE(journal.empty());
        struct stat st {};
        ASSERT_EQ(::stat(journal.c_str(), &st), 0);
        const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 60, st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, journal.c_str(), later, 0), 0);
        ui.calls.clear();
        ui.answer(MsgAnswer::No);
        const std::string again = change("ghe mine a third time");
        EXPECT_EQ(ui.of_kind("message").size(), 1u) << again;
        EXPECT_NE(again.find("nothing was changed"), std::string::npos) << again;
        EXPECT_EQ(read_bytes(dir / "ghe.ini"), "ghe mine again");
    }
    forget_users_words();
}

} // namespace

namespace {

// The change of the issue of a change stopped in its end: the model file, its ".l", the shared
// "ghe.ini" and a new ".pol".
const Tree kBeforeWithPol = kBefore;
const Tree kAfterWithPol = [] {
    Tree t = kAfter;
    t["m.pol"] = "pol new";
    return t;
}();

void change_m_with_pol(const fs::path& dir) {
    replace_files_together({{dir / "m.l", "l new"},
                            {dir / "ghe.ini", "ghe new"},
                            {dir / "m.pol", "pol new"},
                            {dir / "m.qx1", "model new"}},
                           dir / "m.qx1");
}

// The hidden files of `dir` (work names), by name.
Tree hidden_files(const fs::path& dir) {
    Tree t;
    for (const auto& [name, bytes] : tree_bytes(dir))
        if (name.starts_with(".") && !name.ends_with(".qx1.lock")) t[name] = bytes;
    return t;
}

// A change stopped in its end (killed before each of the removals of its asides and of its
// journal, an aside gone and its record standing), or whose end's later removals failed so that
// the writer reported the save as made; then, before the opening: nothing, another party's save
// of the shared ghe.ini or of m.l, the opening under another settings folder (another record key),
// or the record one of another machine; each question answered each way. The change only goes
// forward: every file keeps the change's version or the save made since, no put-back is offered
// and none is taken, every earlier version that stands stays (under a name of its own where the
// change did not end here), no version is lost and a reported save is never taken back.
TEST(OtherPrograms, AChangeStoppedInItsEndOnlyGoesForwardWhicheverRecordTheOpeningMeets) {
    std::vector<ChangeStep> kinds;
    {
        TempDir count;
        for (const auto& [name, bytes] : kBeforeWithPol)
            write_bytes(count / name, bytes);
        kinds = test::change_steps([&] { change_m_with_pol(count.path()); });
    }
    const int first = end_begins(kinds), last = static_cast<int>(kinds.size());
    ASSERT_GT(first, 1);
    ASSERT_EQ(last - first, 3); // three asides, then the journal
    enum class After { Nothing, SharedSaved, OwnSaved, AnotherKey, AnotherMachine };
    struct Party {
        const char* what;
        After after;
        RecordAnswer answer = RecordAnswer::ChangeNothing;
    };
    using A = RecordAnswer;
    const Party parties[] = {
        {"opened as it stands", After::Nothing},
        {"ghe.ini saved by another program", After::SharedSaved},
        {"m.l saved by another program", After::OwnSaved},
        {"under another key, finished", After::AnotherKey, A::Finish},
        {"under another key, kept as they stand (not offered)", After::AnotherKey, A::KeepAsTheyStand},
        {"under another key, nothing changed", After::AnotherKey, A::ChangeNothing},
        {"under another key, put back asked for", After::AnotherKey, A::PutBack},
        {"of another machine, finished", After::AnotherMachine, A::Finish},
        {"of another machine, nothing changed", After::AnotherMachine, A::ChangeNothing},
        {"of another machine, put back asked for (not offered)", After::AnotherMachine, A::PutBack},
    };
    for (int step = first + 1; step <= last; ++step)
        for (const bool failed : {false, true}) {
            // With `failed`, every removal from that step fails: the writer reports the save as made.
            for (const Party& party : parties) {
                SCOPED_TRACE(std::string(failed ? "removals failing from step " : "killed before step ") +
                             std::to_string(step) + ", " + party.what);
                TempDir dir, other_settings;
                for (const auto& [name, bytes] : kBeforeWithPol)
                    write_bytes(dir / name, bytes);
                const auto run = [&] {
                    std::optional<OnHost> on;
                    if (party.after == After::AnotherMachine) on.emplace("other");
                    change_m_with_pol(dir.path());
                };
                if (failed) {
                    test::ChangeStepFaults fail(step, 5, false, true);
                    EXPECT_EQ(error_of(run), 0) << "the save is reported as made";
                } else {
                    ASSERT_TRUE(test::killed_at_step(step, run));
                }
                Tree expected = kAfterWithPol;
                if (party.after == After::SharedSaved) {
                    atomic_write(dir / "ghe.ini", "ghe saved since");
                    expected["ghe.ini"] = "ghe saved since";
                }
                if (party.after == After::OwnSaved) {
                    atomic_write(dir / "m.l", "l saved since");
                    expected["m.l"] = "l saved since";
                }
                const Tree stopped = tree_bytes(dir.path());
                const Tree hidden = hidden_files(dir.path());
                VersionCensus census(dir.path());
                // A record of ours whose change ended with every file its own: its earlier versions go
                // as the writer's end would have removed them. Finished on the word about another
                // machine, they are named as that question's words say.
                const bool finished = party.after == After::Nothing;
                if (finished)
                    for (const auto& [name, bytes] : kBeforeWithPol)
                        census.allow(bytes);
                std::optional<SettingsAt> apart;
                if (party.after == After::AnotherKey) apart.emplace(other_settings / "config");
                int asked = 0;
                RecoveryQuestions ask;
                ask.unkeyed = [&](const UnkeyedRecord& q) {
                    ++asked;
                    EXPECT_FALSE(q.can_put_back) << "a put-back offered once an aside is gone";
                    EXPECT_TRUE(q.can_finish) << "every file holds the change's version";
                    EXPECT_TRUE(q.state.ended);
                    EXPECT_TRUE(q.state.one_state);
                    return party.answer;
                };
                ask.other_host_ended = [&](const OtherHostChange& q) {
                    ++asked;
                    EXPECT_TRUE(q.read);
                    EXPECT_FALSE(q.can_put_back) << "a put-back offered once an aside is gone";
                    EXPECT_TRUE(q.can_finish) << "every file holds the change's version";
                    EXPECT_TRUE(q.state.ended);
                    return party.answer;
                };
                ask.not_whole = [&](const JournalFinding& f) {
                    ADD_FAILURE() << "asked as a change that cannot be put back whole: " << f.journal;
                    return RecordAnswer::ChangeNothing;
                };
                const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
                EXPECT_EQ(asked,
                          party.after == After::AnotherKey || party.after == After::AnotherMachine ? 1 : 0);
                EXPECT_EQ(census.lost(dir.path()), "");
                for (const SettledChange& s : r.settled) {
                    EXPECT_NE(s.how, SettledChange::How::PutBack) << "a change whose end began was put back";
                    EXPECT_TRUE(s.restored.empty());
                }
                if (party.answer == A::ChangeNothing &&
                    (party.after == After::AnotherKey || party.after == After::AnotherMachine)) {
                    EXPECT_EQ(tree_bytes(dir.path()), stopped) << "the default changes nothing";
                    EXPECT_EQ(r.declined.has_value(), party.after == After::AnotherMachine);
                    continue;
                }
                if ((party.answer == A::PutBack && party.after == After::AnotherMachine) ||
                    ((party.answer == A::PutBack || party.answer == A::KeepAsTheyStand) &&
                     party.after == After::AnotherKey)) {
                    // Not offered, so not done: nothing changes, and no second question follows.
                    EXPECT_EQ(tree_bytes(dir.path()), stopped);
                    continue;
                }
                EXPECT_TRUE(r.left.empty());
                EXPECT_FALSE(r.unsettled());
                Tree now = visible(dir.path());
                std::erase_if(now,
                              [](const auto& e) { return e.first.find(".earlier") != std::string::npos; });
                EXPECT_EQ(now, expected) << "not all new";
                // Where every file holds the change's own version and the record is ours, its
                // earlier versions go as the writer's end would; else (and on the word about another
                // machine) each that stood is kept under a name of its own beside its file.
                EXPECT_EQ(hidden_files(dir.path()), Tree{}) << "hidden files left";
                for (const auto& [name, bytes] : hidden) {
                    const auto w = parse_work_name(name);
                    if (!w || w->kind != WorkKind::Aside) continue;
                    const fs::path earlier = dir / (w->base + ".earlier");
                    if (finished)
                        EXPECT_FALSE(fs::exists(earlier)) << earlier;
                    else
                        EXPECT_EQ(read_bytes(earlier), bytes) << earlier;
                }
            }
        }
}

// A change whose first end step fails is undone, the last placed file first; killed once the undo
// put the model file's earlier version back, and the model file then saved by another party: every
// file holds the change's version or that save, as after an end, so the opening takes it forward. It
// removes nothing: each earlier version still hidden is kept under a name of its own.
TEST(OtherPrograms, AnUndoStoppedAfterOneFileWentBackThenThatFileSavedLosesNoVersion) {
    std::vector<ChangeStep> kinds;
    {
        TempDir count;
        for (const auto& [name, bytes] : kBeforeWithPol)
            write_bytes(count / name, bytes);
        kinds = test::change_steps([&] { change_m_with_pol(count.path()); });
    }
    const int first = end_begins(kinds);
    ASSERT_GT(first, 1);
    TempDir dir;
    for (const auto& [name, bytes] : kBeforeWithPol)
        write_bytes(dir / name, bytes);
    static int counted = 0, fail_at = 0;
    static fs::path model;
    counted = 0;
    fail_at = first;
    model = dir / "m.qx1";
    ASSERT_TRUE(test::killed_in_child([&] {
        Replace_Step_Hook = [](ChangeStep) {
            ++counted;
            // The step after the undo's first: the model file holds its earlier version again.
            if (counted > fail_at + 1) {
                EXPECT_EQ(read_bytes(model), "model old");
                ::kill(::getpid(), SIGKILL);
            }
            return counted == fail_at ? 5 : 0; // EIO: nothing of the end was made
        };
        change_m_with_pol(dir.path());
    }));
    ASSERT_EQ(read_bytes(dir / "m.qx1"), "model old");
    atomic_write(dir / "m.qx1", "model saved by the other member");
    const Tree hidden = hidden_files(dir.path());
    VersionCensus census(dir.path());
    census.allow("model new"); // the failed change's own, taken back by its undo before the save
    RecoveryQuestions ask;
    ask.not_whole = [&](const JournalFinding& f) {
        ADD_FAILURE() << "asked about " << f.journal;
        return RecordAnswer::ChangeNothing;
    };
    const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
    EXPECT_EQ(census.lost(dir.path()), "");
    for (const SettledChange& s : r.settled)
        EXPECT_NE(s.how, SettledChange::How::PutBack);
    Tree want = kAfterWithPol;
    want["m.qx1"] = "model saved by the other member";
    want["m.l.earlier"] = "l old";
    want["ghe.ini.earlier"] = "ghe old";
    EXPECT_EQ(visible(dir.path()), want);
    EXPECT_EQ(hidden_files(dir.path()), Tree{});
    // Nothing the stop left was removed: every earlier version hidden is beside its file now.
    int asides = 0;
    for (const auto& [name, bytes] : hidden) {
        const auto w = parse_work_name(name);
        if (!w || w->kind != WorkKind::Aside) continue;
        ++asides;
        EXPECT_EQ(read_bytes(dir / (w->base + ".earlier")), bytes) << name;
    }
    EXPECT_EQ(asides, 2);
}

// The user's own record of a change of another machine that cannot be read whole (cut short by a
// copy, a damaged first line, or another record moved to its name): its question offers what can be
// done, and the user's word binds the record as it was read. Its files are kept as they stand, its
// hidden files get names of their own, the record goes, no version is lost, and the next opening
// asks nothing.
TEST(OtherPrograms, ARecordOfAnotherMachineThatCannotBeReadWholeEndsByTheUsersWord) {
    enum class Spoil { CutShort, FirstLine, AnotherRecord };
    for (const Spoil spoil : {Spoil::CutShort, Spoil::FirstLine, Spoil::AnotherRecord}) {
        SCOPED_TRACE(spoil == Spoil::CutShort    ? "cut short"
                     : spoil == Spoil::FirstLine ? "its first line damaged"
                                                 : "another record moved to its name");
        TempDir dir, spare;
        for (const auto& [name, bytes] : kBefore) {
            write_bytes(dir / name, bytes);
            write_bytes(spare / name, bytes);
        }
        const auto journal_in = [](const fs::path& folder) {
            for (const auto& e : fs::directory_iterator(folder))
                if (const auto w = parse_work_name(e.path().filename().string());
                    w && w->kind == WorkKind::Journal)
                    return e.path();
            return fs::path();
        };
        {
            OnHost on("other");
            HeldChange stopped(after_renames(2), [&] { change_m(dir.path()); });
            ASSERT_TRUE(stopped.held());
            stopped.kill();
            HeldChange another(after_renames(2), [&] { change_m(spare.path()); });
            ASSERT_TRUE(another.held());
            another.kill();
        }
        const fs::path journal = journal_in(dir.path());
        ASSERT_FALSE(journal.empty());
        std::string bytes = read_bytes(journal);
        if (spoil == Spoil::CutShort) bytes.resize(bytes.size() / 2);
        if (spoil == Spoil::FirstLine) bytes[2] = bytes[2] == 'x' ? 'y' : 'x';
        if (spoil == Spoil::AnotherRecord) bytes = read_bytes(journal_in(spare.path()));
        write_bytes(journal, bytes);
        VersionCensus census(dir.path());
        int asked = 0;
        RecoveryQuestions ask;
        ask.other_host_ended = [&](const OtherHostChange& q) {
            ++asked;
            EXPECT_FALSE(q.read);
            EXPECT_TRUE(q.bytes_read);
            EXPECT_FALSE(q.can_put_back);
            EXPECT_FALSE(q.can_finish);
            return RecordAnswer::KeepAsTheyStand;
        };
        ask.unkeyed = [&](const UnkeyedRecord& q) {
            ADD_FAILURE() << "a second question about " << q.record;
            return RecordAnswer::ChangeNothing;
        };
        const Tree stopped = visible(dir.path());
        const RecoveryReport r = recover_model_files(dir / "m.qx1", ask);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(r.unsettled());
        ASSERT_EQ(r.settled.size(), 1u);
        EXPECT_EQ(r.settled[0].how, SettledChange::How::KeptStanding);
        EXPECT_EQ(r.settled[0].failure, "");
        EXPECT_FALSE(fs::exists(journal)) << "the record stays";
        EXPECT_EQ(hidden_files(dir.path()), Tree{}) << "hidden files left";
        Tree now = visible(dir.path());
        std::erase_if(now, [](const auto& e) {
            return e.first.ends_with(".earlier") || e.first.ends_with(".newer") ||
                   e.first.ends_with(".moved");
        });
        EXPECT_EQ(now, stopped) << "not as they stood";
        EXPECT_EQ(census.lost(dir.path()), "");
        // Nothing is left to ask about.
        asked = 0;
        const RecoveryReport again = recover_model_files(dir / "m.qx1", ask);
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(again.unsettled());
    }
}

} // namespace
