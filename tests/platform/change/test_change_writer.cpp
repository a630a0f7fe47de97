// The writer of a change: a stop at any of its steps leaves the old or the new files for the next
// opening, a failed step undoes exactly the steps made, and what the change may not do it refuses
// before anything moves.

#include "change_fixture.h"
#include "common/call_recorder.h"
#include "common/kill_loop.h"
#include "common/two_changes.h"
#include "common/version_census.h"
#include "platform/change/disk.h"
#include "platform/change/journal_file.h"
#include "platform/change_names.h"
#include "platform/files.h"
#include "platform/runtime_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <optional>

using namespace qx;
using namespace qx::test;

namespace {

TEST(ReplaceTogether, AKillAtAnyStepGivesTheOldOrTheNewFilesAtTheNextOpening) {
    for (const Change& c : kChanges)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(c.name) + ", " + disk.name);
            const OnDisk on(disk);
            const bool links = disk.links;
            const Tree& kOld = c.old_files;
            const Tree& kNew = c.new_files;
            const KillCounts n = kill_at_every_step(kOld, kNew, {}, [&](int step, KillRun<Tree>& r) {
                TempDir dir;
                make(dir.path(), c);
                r.killed = test::killed_at_step(
                    step, [&] { c.run(dir.path()); }, !links);
                if (links) {
                    // With hard links no file is ever missing, not even before the recovery.
                    for (const char* name : {"m.qx1", "m.l", "m.xy"}) {
                        const std::string bytes = read_bytes(dir / name);
                        EXPECT_TRUE(bytes == kOld.at(name) || bytes == kNew.at(name))
                            << name << " at step " << step;
                    }
                }
                const RecoveryReport report = recover_model_files(dir / "m.qx1");
                r.files = tree_bytes(dir.path());
                EXPECT_TRUE(report.left.empty());
            });
            // Kills before the journal went give the old files, the later ones and a full run the new.
            EXPECT_GE(n.old_seen, 5) << links;
            EXPECT_GE(n.new_seen, 2) << links;
        }
}

// A step of the change's end that fails: at its first removal nothing of the end is made, and the
// change is undone as at any failed step; once an aside is gone, the change is done, the writer
// says so, and its record stays with what it could not remove, for the next opening to finish.
TEST(ReplaceTogether, AFailureInTheChangesEndLeavesItDoneForTheNextOpeningToFinish) {
    std::vector<ChangeStep> kinds;
    {
        TempDir count;
        make_old(count.path());
        kinds = test::change_steps([&] { replace_model(count.path()); });
    }
    const int first = end_begins(kinds), last = static_cast<int>(kinds.size());
    ASSERT_GT(first, 1);
    ASSERT_EQ(last - first, 4); // four asides, then the journal
    for (int step = first; step <= last; ++step) {
        SCOPED_TRACE(step);
        TempDir dir;
        make_old(dir.path());
        int error = 0;
        {
            test::ChangeStepFaults fail(step);
            error = error_of([&] { replace_model(dir.path()); });
        }
        if (step == first) {
            EXPECT_EQ(error, 57);
            EXPECT_EQ(tree_bytes(dir.path()), kOld);
            continue;
        }
        EXPECT_EQ(error, 0);
        Tree visible = tree_bytes(dir.path());
        std::erase_if(visible, [](const auto& e) { return e.first.starts_with("."); });
        EXPECT_EQ(visible, kNew);
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        EXPECT_TRUE(report.left.empty());
        EXPECT_TRUE(report.settled.empty());
        EXPECT_EQ(tree_bytes(dir.path()), kNew);
    }
}

TEST(ReplaceTogether, AFailedStepPutsEveryFileBack) {
    for (const Change& c : kChanges)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(c.name) + ", " + disk.name);
            const OnDisk on(disk);
            const bool links = disk.links;
            const Tree& kOld = c.old_files;
            const Tree& kNew = c.new_files;
            for (int step = 1;; ++step) {
                ASSERT_LT(step, 150);
                TempDir dir;
                make(dir.path(), c);
                int error = 0;
                std::string text;
                bool reached = false;
                {
                    test::ChangeStepFaults faults(step, EIO, !links);
                    try {
                        c.run(dir.path());
                    } catch (const RuntimeError& e) {
                        error = e.number();
                        text = e.text();
                    }
                    reached = faults.steps() >= step;
                }
                // After the journal, the next steps give the old files their second names (a link,
                // or where the file system takes none a copy): a failure there says so, with the
                // system's own error.
                const bool aside = links && step >= 2 && step < 2 + static_cast<int>(c.kept.size());
                if (aside) {
                    const std::string file = (dir / c.kept[static_cast<std::size_t>(step - 2)]).string();
                    EXPECT_EQ(text.rfind("Could not keep the old file " + file + " aside as ", 0), 0U)
                        << text;
                }
                if (error) {
                    // A failed link or rename says what failed (EIO: 57 Device I/O error); only a
                    // journal that could not be named or go is named with 75. Every file is as
                    // it was, and it says so.
                    const bool journal = text.find(".journal.") != std::string::npos && !aside && step > 1;
                    EXPECT_EQ(error, journal ? 75 : 57) << step << " " << text;
                    EXPECT_TRUE(text.ends_with("nothing was changed.")) << text;
                    // The journal's naming names the model, never the hidden journal.
                    if (step == 1) {
                        EXPECT_EQ(text,
                                  "Device I/O error: " + (dir / "m.qx1").string() + "; nothing was changed.");
                    }
                    EXPECT_EQ(tree_bytes(dir.path()), kOld) << "links " << links << ", step " << step;
                } else {
                    // Done; an aside copy that could not be removed goes at the next opening.
                    recover_model_files(dir / "m.qx1");
                    EXPECT_EQ(tree_bytes(dir.path()), kNew) << "links " << links << ", step " << step;
                }
                if (!reached) break;
            }
        }
}

// A name the change takes for free (the temporary name a moved file waits under, the aside of a
// file that goes or of one that steps aside where no links are taken, a new file's name) is never
// taken from a file put there once the change has looked: that step fails, the file stays as it is
// and every file of the model is the old one.
fs::path planted;

TEST(ReplaceTogether, AFileAtANameTheChangeTakesForFreeIsNeverReplaced) {
    const struct {
        const char* name;
        fs::path (*at)(const fs::path& dir, const std::string& id);
    } names[] = {
        {"the name a moved file waits under",
         [](const fs::path& dir, const std::string& id) { return waiting_name(dir / "m.2m", id); }},
        {"the aside of a file that goes",
         [](const fs::path& dir, const std::string& id) {
             return work_path(dir / "m.6m", WorkKind::Aside, id);
         }},
        {"the aside of a file kept",
         [](const fs::path& dir, const std::string& id) {
             return work_path(dir / "m.xy", WorkKind::Aside, id);
         }},
        {"a new file's name", [](const fs::path& dir, const std::string&) { return dir / "m.pol"; }},
    };
    for (const auto& n : names)
        for (const Disk& disk : kDisks) {
            SCOPED_TRACE(std::string(n.name) + ", " + disk.name);
            const OnDisk on(disk);
            TempDir dir;
            make(dir.path(), kChanges[1]);
            const std::string id = new_work_id();
            planted = n.at(dir.path(), id);
            // Put there before the first step after the journal's: the first old file's aside.
            int error = 0;
            {
                test::ChangeStepFaults faults(0, 0, !disk.links); // links refused as the disk refuses them
                static int (*disk_steps)(ChangeStep) = nullptr;
                static int count = 0;
                disk_steps = Replace_Step_Hook;
                count = 0;
                Replace_Step_Hook = [](ChangeStep step) {
                    const int e = disk_steps(step);
                    if (e == 0 && ++count == 2) write_bytes(planted, "put there meanwhile");
                    return e;
                };
                error = error_of([&] { replace_moving_as(dir.path(), id); });
            }
            EXPECT_NE(error, 0);
            EXPECT_EQ(read_bytes(planted), "put there meanwhile");
            for (const auto& [name, bytes] : kOldMoving) {
                if (name != planted.filename()) {
                    EXPECT_EQ(read_bytes(dir / name), bytes) << name;
                }
            }
        }
    planted.clear();
}

TEST(ReplaceTogether, OldFilesThatCannotBePutBackWaitWithTheJournalForTheNextOpening) {
    for (const bool links : {true, false}) {
        TempDir dir;
        make_old(dir.path());
        std::string text;
        {
            test::ChangeStepFaults faults(links ? 8 : 16, EIO, !links, true); // that step and every later one
            try {
                replace_model(dir.path());
            } catch (const RuntimeError& e) {
                text = e.text();
            }
        }
        // It names each file not in place with where its earlier version waits, and the journal
        // that stays for the next opening.
        EXPECT_NE(text.find("these files are not in place: " + (dir / "m.l").string() +
                            " (its earlier version waits in "),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("nothing was changed"), std::string::npos) << text;
        EXPECT_NE(tree_bytes(dir.path()), kOld);
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        EXPECT_FALSE(restored(report).empty());
        EXPECT_TRUE(report.left.empty()); // what never moved is not missing
        EXPECT_EQ(tree_bytes(dir.path()), kOld) << links;
    }
}

// Renames that fail from some point on while removals still work (a disk whose renames an
// administrator's quota refuses, a network disk gone read-only for renames): the second name of an
// old file that could not be put back is its only copy and stays.
int renames_fail_after = 0, renames_seen = 0;
int fail_later_renames(ChangeStep step) {
    if (step != ChangeStep::Rename) return 0;
    return ++renames_seen > renames_fail_after ? EIO : 0;
}

TEST(ReplaceTogether, AnOldFileWhoseNameCannotBeGivenBackKeepsItsSecondName) {
    for (const Change& c : kChanges)
        for (int k = 0;; ++k) {
            SCOPED_TRACE(std::string(c.name) + ", renames made " + std::to_string(k));
            ASSERT_LT(k, 40);
            TempDir dir;
            make(dir.path(), c);
            renames_fail_after = k;
            renames_seen = 0;
            bool failed = false;
            Replace_Step_Hook = fail_later_renames;
            try {
                c.run(dir.path());
            } catch (const RuntimeError&) {
                failed = true;
            }
            Replace_Step_Hook = nullptr;
            if (!failed) break;
            recover_model_files(dir / "m.qx1");
            EXPECT_EQ(tree_bytes(dir.path()), c.old_files);
        }
}

TEST(ReplaceTogether, AFileNamedTwiceIsRefusedAndNothingIsTouched) {
    TempDir dir;
    write_bytes(dir / "m.one", "one");
    write_bytes(dir / "m.two", "two");
    fs::create_directory(dir / "sub");
    fs::create_symlink("m.one", dir / "m.lone");
    fs::create_hard_link(dir / "m.one", dir / "m.hone");
    const Tree before = tree_bytes(dir.path());
    const struct {
        std::vector<std::string> names;
    } cases[] = {
        {{"m.one", "m.two", "m.one"}}, {{"m.one", "./m.one"}},          {{"m.one", "m.lone"}},
        {{"m.hone", "m.one"}},         {{"m.new", "m.two", "./m.new"}}, {{"sub/../m.one", "m.two", "m.one"}},
        {{"sub/../m.new", "m.new"}},
    };
    for (const auto& c : cases) {
        std::vector<FileReplacement> files;
        for (std::size_t i = 0; i < c.names.size(); ++i)
            files.push_back({dir / c.names[i], "new " + std::to_string(i)});
        EXPECT_EQ(error_of([&] { replace_files_together(files, dir / "m.qx1"); }), 75) << c.names.back();
        EXPECT_EQ(tree_bytes(dir.path()), before) << c.names.back();
    }
    // A file moved or gone: it leaves its name once, is no target as well, and is moved as the
    // regular file it is (never what a link names, never a file that is not there).
    const struct {
        const char* name;
        std::vector<std::string> written;
        std::vector<std::pair<std::string, std::string>> moved;
        std::vector<std::string> gone;
    } leaving[] = {
        {"moved twice", {}, {{"m.one", "m.a"}, {"m.one", "m.b"}}, {}},
        {"moved twice, another spelling", {}, {{"m.one", "m.a"}, {"M.ONE", "m.b"}}, {}},
        {"onto itself", {}, {{"m.one", "m.one"}}, {}},
        {"onto a file written", {"m.two"}, {{"m.one", "m.two"}}, {}},
        {"two onto one", {}, {{"m.one", "m.a"}, {"m.two", "m.a"}}, {}},
        {"a link", {}, {{"m.lone", "m.a"}}, {}},
        {"a second name of a file written", {"m.one"}, {{"m.hone", "m.a"}}, {}},
        {"not there", {}, {{"m.none", "m.a"}}, {}},
        {"a folder", {}, {{"sub", "m.a"}}, {}},
        {"moved and gone", {}, {{"m.one", "m.a"}}, {"m.one"}},
        {"written and gone", {"m.two"}, {}, {"m.two"}},
        {"a new name that goes", {}, {{"m.one", "m.a"}}, {"m.a"}},
        {"gone in a subfolder", {}, {}, {"sub/m.x"}},
    };
    write_bytes(dir / "sub" / "m.x", "x");
    write_bytes(dir / "m.a", "a");
    const Tree with_sub = tree_bytes(dir.path());
    for (const auto& c : leaving) {
        std::vector<FileReplacement> files;
        for (const std::string& n : c.written)
            files.push_back({dir / n, "new"});
        std::vector<FileMove> moves;
        for (const auto& [from, to] : c.moved)
            moves.push_back({dir / from, dir / to});
        std::vector<fs::path> gone;
        for (const std::string& n : c.gone)
            gone.push_back(dir / n);
        EXPECT_EQ(error_of([&] { replace_files_together(files, {}, dir / "m.qx1", {}, moves, gone); }), 75)
            << c.name;
        EXPECT_EQ(tree_bytes(dir.path()), with_sub) << c.name;
    }
    fs::remove(dir / "sub" / "m.x");
    fs::remove(dir / "m.a");
    replace_files_together({{dir / "m.one", "new one"}, {dir / "m.two", "new two"}, {dir / "m.new", "n"}},
                           dir / "m.qx1");
    EXPECT_EQ(read_bytes(dir / "m.one"), "new one");
    EXPECT_EQ(read_bytes(dir / "m.new"), "n");
}

// On a disk that tells case apart a name differing from a file's in case only is another file:
// the change that moves "x.1M" to "x.2m" and "x.2m" to "x.1m" binds "x.1M" in its journal, so a
// failed step or a kill at any step gives every file back, and a full run the new names.
TEST(ReplaceTogether, ANameDifferingInCaseOnlyIsAnotherFileWhereTheDiskTellsCaseApart) {
    {
        TempDir probe;
        write_bytes(probe / "a", "a");
        if (fs::exists(probe / "A")) GTEST_SKIP() << "the temporary folder ignores case";
    }
    const Tree old_files = {{"x.qx1", "model"}, {"x.1M", "one"}, {"x.2m", "two"}};
    const Tree new_files = {{"x.qx1", "model"}, {"x.2m", "one"}, {"x.1m", "two"}};
    const auto run = [](const fs::path& dir) {
        replace_files_together({}, {}, dir / "x.qx1", {},
                               {{dir / "x.1M", dir / "x.2m"}, {dir / "x.2m", dir / "x.1m"}});
    };
    const auto make_old = [&](const fs::path& dir) {
        for (const auto& [name, bytes] : old_files)
            write_bytes(dir / name, bytes);
    };
    for (const bool kill : {false, true})
        for (int step = 1;; ++step) {
            ASSERT_LT(step, 30);
            SCOPED_TRACE((kill ? "killed before step " : "failed step ") + std::to_string(step));
            TempDir dir;
            make_old(dir.path());
            bool reached = false;
            int error = 0;
            if (kill) {
                reached = test::killed_at_step(step, [&] { run(dir.path()); });
            } else {
                test::ChangeStepFaults faults(step, EIO);
                error = error_of([&] { run(dir.path()); });
                reached = faults.steps() >= step;
            }
            if (error) {
                // EIO as the failed move met it (57), or the journal's naming or removal (75).
                EXPECT_TRUE(error == 57 || error == 75) << error;
                EXPECT_EQ(tree_bytes(dir.path()), old_files);
            } else {
                recover_model_files(dir / "x.qx1");
                const Tree got = tree_bytes(dir.path());
                EXPECT_TRUE(got == new_files || (kill && reached && got == old_files))
                    << testing::PrintToString(got);
            }
            if (!reached) break;
        }
}

// A file built beforehand goes in place as it stands (the very file, never a copy), with only the
// permission bits of the file it replaces; one that is not its change's own regular file of one
// name, under the name the change gives it, is refused with nothing touched and nothing left.
TEST(ReplaceTogether, ABuiltFileGoesInPlaceAsItStandsWithItsTargetsPermissionBits) {
    TempDir dir;
    make_old(dir.path());
    ASSERT_EQ(::chmod((dir / "m.per").c_str(), 06751), 0); // set-user-ID and set-group-ID too
    std::string id = new_work_id();
    fs::path built = create_built_file(dir / "m.per", id);
    EXPECT_EQ(built, built_path(dir / "m.per", id));
    EXPECT_EQ(built.parent_path(), dir.path());
    EXPECT_NE(error_of([&] { create_built_file(dir / "m.per", id); }), 0); // never over a file
    write_bytes(built, "per new");
    const std::uint64_t inode = file_id_of(built).ino;
    replace_files_together({}, {{dir / "m.per", built}}, dir / "m.qx1", id);
    EXPECT_EQ(file_id_of(dir / "m.per").ino, inode);
    EXPECT_EQ(read_bytes(dir / "m.per"), "per new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "m.per").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(tree_bytes(dir.path()).size(), kOld.size()); // no work file left

    enum class Fault { OtherName, TwoNames, Link, NoId };
    for (const Fault fault : {Fault::OtherName, Fault::TwoNames, Fault::Link, Fault::NoId}) {
        id = new_work_id();
        built = create_built_file(dir / "m.per", id);
        write_bytes(built, "per newer");
        fs::path given = built;
        if (fault == Fault::OtherName) {
            given = dir / ".m.per.built";
            fs::rename(built, given);
        } else if (fault == Fault::TwoNames) {
            fs::create_hard_link(built, dir / "m.per2");
        } else if (fault == Fault::Link) {
            fs::rename(built, dir / "m.per2");
            fs::create_symlink("m.per2", built);
        }
        const Tree before = tree_bytes(dir.path());
        EXPECT_EQ(error_of([&] {
                      replace_files_together({{dir / "m.xy", "xy newer"}}, {{dir / "m.per", given}},
                                             dir / "m.qx1", fault == Fault::NoId ? std::string() : id);
                  }),
                  fault == Fault::NoId ? 5 : 75);
        Tree after = before;
        after.erase(given.filename().string()); // the change's own from the call on
        EXPECT_EQ(tree_bytes(dir.path()), after) << static_cast<int>(fault);
        fs::remove(dir / "m.per2");
    }
}

// Only the files that a change of the model writes: its model file, the files of its stem, its
// kept observation file and the folder's shared files, directly in its folder.
TEST(ReplaceTogether, AFileThatIsNotTheModelsIsRefusedAndNothingIsTouched) {
    TempDir dir, outside;
    fs::create_directory(dir / "sub");
    write_bytes(dir / "M.XY", "xy");
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"m.qx1", true},      {"M.XY", true},        {"m.pol.bak", true}, {"ghe.ini", true},
        {"PITZER.DAT", true}, {"other.per", false},  {"m.x.per", false},  {"m.per.bak", false},
        {"m", false},         {"sub/m.per", false},  {"../m.per", false}, {"mm.per", false},
        {"error.log", false}, {".m.per.tmp", false},
    };
    for (const auto& c : cases) {
        const Tree before = tree_bytes(dir.path()), outside_before = tree_bytes(outside.path());
        const int error = error_of([&] {
            replace_files_together({{dir / c.name, "new " + c.name}}, dir / "m.qx1");
        });
        EXPECT_EQ(error, c.taken ? 0 : 75) << c.name;
        if (c.taken)
            EXPECT_EQ(read_bytes(dir / c.name), "new " + c.name);
        else
            EXPECT_EQ(tree_bytes(dir.path()), before) << c.name;
        EXPECT_EQ(tree_bytes(outside.path()), outside_before) << c.name;
    }
    // An absolute path into another folder, though its name is the model's.
    EXPECT_EQ(error_of([&] { replace_files_together({{outside / "m.per", "x"}}, dir / "m.qx1"); }), 75);
    EXPECT_FALSE(fs::exists(outside / "m.per"));

    // A name of the model linked to a file inside makes only that file one the change writes.
    write_bytes(dir / "sub" / "real.wal", "wal");
    write_bytes(dir / "sub" / "other.per", "other");
    fs::create_symlink("sub/real.wal", dir / "m.wal");
    const Tree before = tree_bytes(dir.path());
    EXPECT_EQ(error_of([&] {
                  replace_files_together({{dir / "sub" / "other.per", "x"}}, dir / "m.qx1");
              }),
              75);
    EXPECT_EQ(tree_bytes(dir.path()), before);
    EXPECT_TRUE(change_target(dir / "sub" / "real.wal", dir / "m.qx1"));
    EXPECT_FALSE(change_target(dir / "sub" / "other.per", dir / "m.qx1"));
    replace_files_together({{dir / "m.wal", "new wal"}}, dir / "m.qx1");
    EXPECT_EQ(read_bytes(dir / "sub" / "real.wal"), "new wal");
    EXPECT_TRUE(fs::is_symlink(dir / "m.wal"));
}

} // namespace

using qx::test::call_at;
using qx::test::flushed_between;
using qx::test::recording;

namespace {

// A change is on the disk before its journal goes, and a whole-file write before it returns. The
// asides are on the disk before the first rename; a failed change's put-backs before its journal
// goes; recovery's put-backs, in the folder a link leads to as well, before the journal goes.
TEST(ReplaceTogether, EveryFolderIsFlushedAfterTheLastRenameAndBeforeTheJournalGoes) {
    TempDir dir;
    make_old(dir.path());
    std::vector<std::string> calls;
    recording = &calls;
    replace_model(dir.path());
    recording = nullptr;
    const std::ptrdiff_t last_rename = call_at(calls, "rename m.qx1", true),
                         removal = call_at(calls, "unlink .m.qx1.journal.");
    ASSERT_GE(last_rename, 0) << testing::PrintToString(calls);
    ASSERT_GT(removal, last_rename) << testing::PrintToString(calls);
    EXPECT_TRUE(flushed_between(calls, last_rename, removal)) << testing::PrintToString(calls);
    // The end: every aside goes while the journal stands, after the last rename, and the folder is
    // flushed after the last of them, before the journal goes.
    const std::ptrdiff_t first_aside = call_at(calls, "unlink .m.l.old."),
                         last_aside = call_at(calls, "unlink .m.per.old.", true);
    ASSERT_GT(first_aside, last_rename) << testing::PrintToString(calls);
    ASSERT_GT(removal, last_aside) << testing::PrintToString(calls);
    EXPECT_TRUE(flushed_between(calls, last_aside, removal)) << testing::PrintToString(calls);
    // Every aside is made, then flushed, before the first file is replaced.
    const std::ptrdiff_t last_link = call_at(calls, "link ", true),
                         first_rename = call_at(calls, "rename m.");
    ASSERT_GE(last_link, 0) << testing::PrintToString(calls);
    EXPECT_LT(last_link, first_rename) << testing::PrintToString(calls);
    EXPECT_TRUE(flushed_between(calls, last_link, first_rename)) << testing::PrintToString(calls);

    // A step that fails once some files are replaced: the put-backs are flushed before the
    // journal goes.
    for (const int step : {7, 8}) {
        TempDir failing;
        make_old(failing.path());
        calls.clear();
        {
            test::ChangeStepFaults fail(step);
            recording = &calls;
            EXPECT_EQ(error_of([&] { replace_model(failing.path()); }), 57); // EIO
            recording = nullptr;
        }
        EXPECT_EQ(tree_bytes(failing.path()), kOld) << step;
        const std::ptrdiff_t put_back = call_at(calls, "rename m.l", true),
                             gone = call_at(calls, "unlink .m.qx1.journal.");
        ASSERT_GT(put_back, call_at(calls, "rename m.l")) << step << testing::PrintToString(calls);
        EXPECT_TRUE(flushed_between(calls, put_back, gone)) << step << testing::PrintToString(calls);
    }

    // Recovery's undo of a file reached through a link into a subfolder flushes that subfolder.
    TempDir linked;
    fs::create_directory(linked / "sub");
    write_bytes(linked / "m.qx1", "model");
    write_bytes(linked / "sub" / "real.xy", "xy new");
    fs::create_symlink("sub/real.xy", linked / "m.xy");
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const fs::path aside = work_path(linked / "m.xy", WorkKind::Aside, id);
    write_bytes(aside, "xy older");
    {
        ReplaceJournal journal(linked / "m.qx1",
                               test::recorded_journal(linked / "m.qx1", id,
                                                      {test::recorded_entry(linked / "m.xy", aside, aside,
                                                                            linked / "sub" / "real.xy")}));
    }
    calls.clear();
    recording = &calls;
    const RecoveryReport report = recover_model_files(linked / "m.qx1");
    recording = nullptr;
    EXPECT_EQ(read_bytes(linked / "sub" / "real.xy"), "xy older");
    EXPECT_EQ(restored(report), std::vector<fs::path>{linked / "m.xy"});
    EXPECT_TRUE(flushed_between(calls, call_at(calls, "rename real.xy"),
                                call_at(calls, "unlink .m.qx1.journal."), "sub"))
        << testing::PrintToString(calls);

    for (const Writer& w : kWriters) {
        calls.clear();
        recording = &calls;
        w.write(dir / "m.l", std::string("by ") + w.name);
        recording = nullptr;
        const auto renamed = std::find(calls.begin(), calls.end(), "rename m.l");
        ASSERT_NE(renamed, calls.end()) << w.name;
        EXPECT_NE(std::find_if(renamed, calls.end(),
                               [](const std::string& c) { return c.starts_with("flush folder"); }),
                  calls.end())
            << w.name << ": " << testing::PrintToString(calls);
    }
}

// One change of a model runs at a time: while another change's journal is locked, a grouped
// replace refuses before anything moves; two started together never both go ahead.
TEST(ReplaceTogether, AChangeRefusesWhileAnotherChangeOfTheModelIsUnderWay) {
    TempDir dir;
    make_old(dir.path());
    const std::string id = work_host() + "." + std::to_string(test::dead_pid()) + ".1";
    const fs::path aside = work_path(dir / "m.xy", WorkKind::Aside, id);
    {
        ReplaceJournal journal(
            dir / "m.qx1",
            test::recorded_journal(dir / "m.qx1", id,
                                   {test::recorded_entry(dir / "m.xy", aside, dir / "m.xy", dir / "m.xy")}));
    }
    const fs::path journal = work_path(dir / "m.qx1", WorkKind::Journal, id);
    const int fd = ::open(journal.c_str(), O_RDWR | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    const Tree before = tree_bytes(dir.path());
    std::string text;
    try {
        replace_model(dir.path());
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 75);
        text = e.text();
    }
    EXPECT_EQ(text, "Another program is changing the files of this model: " + journal.string() + ".");
    EXPECT_EQ(tree_bytes(dir.path()), before);
    EXPECT_EQ(changes_under_way(dir / "m.qx1"), std::vector<fs::path>{journal});
    ::close(fd);
    EXPECT_TRUE(changes_under_way(dir / "m.qx1").empty());
    fs::remove(journal);

    // Two changes: this process passes its first look, then a second process names its journal,
    // looks, finds none and stops before its first move; this one names its own, looks again and
    // refuses. The second then ends its change.
    const auto r = test::run_two_changes_together(
        dir.path(),
        [&] {
            replace_files_together({{dir / "m.l", "l other"}}, dir / "m.qx1");
        },
        [&] { replace_model(dir.path()); });
    EXPECT_TRUE(r.first_error.starts_with("Another program is changing the files of this model: "))
        << r.first_error;
    EXPECT_TRUE(r.second_done);
    EXPECT_EQ(tree_bytes(dir.path()), kNew);
}

} // namespace

namespace {

// A step that was made but answers a failure (as a rename of a network or FUSE disk may) is told
// by its names and undone as made: every file is as it was, and it says so.
TEST(ReplaceTogether, AStepMadeThatAnswersAFailureIsUndoneAsMade) {
    static int made_count = 0, fail_at = 0;
    for (const Change& c : kChanges)
        for (const bool links : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (links ? ", links" : ", no links"));
            int failures = 0;
            for (fail_at = 1;; ++fail_at) {
                ASSERT_LT(fail_at, 150);
                TempDir dir;
                make(dir.path(), c);
                made_count = 0;
                std::string text;
                {
                    ChangeStepFaults refuse(0, 0, !links);
                    Replace_Step_Made_Hook = [](ChangeStep) { return ++made_count == fail_at ? EIO : 0; };
                    try {
                        c.run(dir.path());
                    } catch (const RuntimeError& e) {
                        text = e.text();
                    }
                    Replace_Step_Made_Hook = nullptr;
                }
                const bool reached = made_count >= fail_at;
                if (!text.empty()) {
                    ++failures;
                    EXPECT_EQ(tree_bytes(dir.path()), c.old_files) << "step " << fail_at << ": " << text;
                    EXPECT_TRUE(text.ends_with("nothing was changed.") || fail_at == 1) << text;
                } else {
                    recover_model_files(dir / "m.qx1");
                    EXPECT_EQ(tree_bytes(dir.path()), c.new_files) << "step " << fail_at;
                }
                if (!reached) break;
            }
            EXPECT_GE(failures, 8);
        }
}

// The file copied aside where the disk takes no links is the one the journal recorded: one put in
// its place meanwhile, of the same size, fails the copy, and nothing is changed.
TEST(ReplaceTogether, AnAsideCopyOfAnotherFileThanTheRecordedOneFailsTheChange) {
    static fs::path target;
    TempDir dir;
    make_old(dir.path());
    target = dir / "m.xy";
    std::string text;
    {
        ChangeStepFaults refuse(0, 0, true);
        static int (*refusing)(ChangeStep) = nullptr;
        refusing = Replace_Step_Hook;
        Replace_Step_Hook = [](ChangeStep step) {
            // The copy of ".xy" begins: another file of its size takes its name.
            if (step == ChangeStep::Copy && read_bytes(target) == "xy old") {
                write_bytes(target.parent_path() / "xy.other", "xy odd");
                fs::rename(target.parent_path() / "xy.other", target);
            }
            return refusing(step);
        };
        try {
            replace_model(dir.path());
        } catch (const RuntimeError& e) {
            text = e.text();
        }
    }
    EXPECT_TRUE(text.starts_with("Could not keep the old file " + target.string() + " aside as ")) << text;
    EXPECT_TRUE(text.ends_with("; nothing was changed.")) << text;
    Tree expected = kOld;
    expected["m.xy"] = "xy odd";
    EXPECT_EQ(tree_bytes(dir.path()), expected);
}

} // namespace

namespace {

// A change of a model's file and of a file the folder's models share, stopped at any step: at a
// step of its end (its asides removed while its journal stands) the next opening finishes it, all
// new, and leaves no work file; before, it is all old.
TEST(ReplaceTogether, AStopInTheCleanupLeavesNoWorkFileAfterTheNextOpening) {
    const Tree old_files = {{"m.qx1", "model old"}, {"m.l", "l old"}, {"pitzer.dat", "pitzer old"}};
    const Tree new_files = {{"m.qx1", "model new"}, {"m.l", "l new"}, {"pitzer.dat", "pitzer new"}};
    const KillCounts n =
        kill_at_every_step(old_files, new_files, {.most = 100}, [&](int step, KillRun<Tree>& r) {
            TempDir dir;
            for (const auto& [name, bytes] : old_files)
                write_bytes(dir / name, bytes);
            r.killed = killed_at_step(step, [&] {
                replace_files_together({{dir / "m.l", "l new"},
                                        {dir / "pitzer.dat", "pitzer new"},
                                        {dir / "m.qx1", "model new"}},
                                       dir / "m.qx1");
            });
            VersionCensus census(dir.path());
            for (const auto& [name, bytes] : new_files)
                census.add(bytes, name + " as the change writes it");
            const bool killed = r.killed;
            recover_model_files(dir / "m.qx1");
            r.files = tree_bytes(dir.path());
            // Old or new, and no hidden file left: the versions of the other state may go by right,
            // a change of ours taken back or one that provably ended; nothing else.
            const Tree& other = *r.files == new_files ? old_files : new_files;
            for (const auto& [name, bytes] : other)
                census.allow(bytes);
            EXPECT_EQ(census.lost(dir.path()), "") << "killed at step " << step << " " << killed;
        });
    EXPECT_GE(n.new_killed, 3); // in the change's end, after its journal the last
}

} // namespace

namespace {

// A disk that makes inode numbers up and hands out a new one once the kernel has forgotten a file
// (a FUSE mount on a machine short of memory): until the journal of the change has its name, every
// look at a file of `renumbered.folder` finds it under a new number with its bytes and times.
struct Renumbered {
    fs::path folder, journal;
} renumbered;
int renumber_until_journal(const fs::path& p) {
    struct stat st {};
    if (p.parent_path() != renumbered.folder || ::lstat(renumbered.journal.c_str(), &st) == 0 ||
        ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return 0;
    const fs::path again = p.parent_path() / "renumbered";
    fs::copy_file(p, again);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, again.c_str(), times, 0);
    ::rename(again.c_str(), p.c_str());
    return 0;
}

// Files that trade names, each looked at under a new number each time: the journal names each moved
// file by one look, so that the opening after a kill at any step finds the change its own and puts
// the old files back or keeps the new, leaving no record.
TEST(ReplaceTogether, AMovedFileNumberedAnewBetweenTheWritersLooksIsOneFileInTheJournal) {
    const Change& c = kChanges[1];
    int notices = 0;
    const KillCounts n = kill_at_every_step(c.old_files, c.new_files, {}, [&](int step, KillRun<Tree>& r) {
        TempDir dir;
        make(dir.path(), c);
        r.killed = killed_at_step(step, [&] {
            // The probe's second link shows another number, as such a disk shows it.
            Disk_Probe_Hook = [] { return EPERM; };
            const std::string id = new_work_id();
            renumbered = {dir.path(), work_path(dir / "m.qx1", WorkKind::Journal, id)};
            File_Look_Hook = renumber_until_journal;
            replace_moving_as(dir.path(), id);
        });
        const RecoveryReport report = recover_model_files(dir / "m.qx1");
        r.files = tree_bytes(dir.path());
        EXPECT_TRUE(report.left.empty()) << "killed at step " << step;
        notices += static_cast<int>(report.notices.size());
    });
    EXPECT_EQ(notices, 0);
    EXPECT_GE(n.old_killed, 5);
    EXPECT_GE(n.new_seen, 2);
}

} // namespace
